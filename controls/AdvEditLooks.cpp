// The typed edit: colour states, flat look, painting, label, lookup list, persistence, and the
// message handling that ties keys, clipboard, focus and mouse to them.
#include <algorithm>

#include "controls/AdvEdit.h"
#include "controls/AdvEditChars.h"
#include "controls/AdvEdDD.h"
#include "platform/core/ComponentWatch.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/core/SysUtils.h"
#include "platform/core/SystemFacts.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Shell.h"

using namespace AdvEdit;
using AdvEditChars::ULen;
using AdvEditChars::USub;

// ---------------------------------------------------------------------------------------------
// Lookup settings and popup

TLookupSettings::TLookupSettings()
    : DisplayList_(std::make_unique<TStringList>()), ValueList_(std::make_unique<TStringList>()) {}
TLookupSettings::~TLookupSettings() = default;

// Copies the settings by value. A source of another type, or null, is ignored without an error.
// The two lists take over the entries of the source's lists, so each settings object goes on
// owning its own list objects.
void TLookupSettings::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TLookupSettings*>(Source);
  if (!S) return;
  CaseSensitive_ = S->CaseSensitive_;
  Color_ = S->Color_;
  DisplayCount_ = S->DisplayCount_;
  DisplayList_->Assign(S->DisplayList_.get());
  Enabled_ = S->Enabled_;
  History_ = S->History_;
  NumChars_ = S->NumChars_;
  ValueList_->Assign(S->ValueList_.get());
  Multi_ = S->Multi_;
  Separator_ = S->Separator_;
}

TListHintWindow::TListHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

// The style is replaced rather than added to: as a popup window the list is not clipped to the
// form and may reach beyond its edge. The topmost bit is added to whatever the base class has set.
void TListHintWindow::CreateParams(TCreateParams& P) {
  THintWindow::CreateParams(P);
  P.Style = WS_POPUP | WS_BORDER;
  P.ExStyle |= WS_EX_TOPMOST;
  if (IsWinXPOrLater()) P.WindowClass.style |= CS_DROPSHADOW;
}

void TListHintWindow::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_NCHITTEST: {
      TPoint P = ScreenToClient(LParamToPoint(M.LParam));
      // The lower right corner answers as a sizing corner, so Windows itself lets the user drag
      // the popup larger. In a popup of 100 by 60 pixels that is where x is above 90 and y is
      // above 50. ShowLookup keeps a width set this way while the popup stays visible.
      M.Result = (P.X > GetWidth() - 10 && P.Y > GetHeight() - 10) ? HTBOTTOMRIGHT : HTNOWHERE;
      return;
    }
    case WM_ACTIVATE:
      if (LoWord(M.WParam) != WA_INACTIVE) {
        // The popup does not keep the activation for itself but hands the focus to its list. When
        // the activation moves elsewhere, the branch below drops the window.
        if (ListControl_ && ListControl_->CanFocus()) ListControl_->SetFocus();
      } else {
        ReleaseHandle();
      }
      break;
    default: break;
  }
  THintWindow::WndProc(M);
}

// ---------------------------------------------------------------------------------------------
// Window style and margins

void TAdvEdit::UpdateStyleBits() {
  ExtraStyle_ = 0;
  // Both alignment bits start out as removed, and the one in use is then moved over to the extra
  // bits. Left alignment therefore needs no case of its own: it is what remains when neither right
  // nor centre is set.
  RemovedStyle_ = ES_RIGHT | ES_CENTER;
  // Formatting rectangles apply to multi-line edit windows only; a masked text needs a one-line
  // window, as a multi-line one shows its text.
  if (EditType_ != etPassword && !IsPassword()) ExtraStyle_ |= ES_MULTILINE;
  else RemovedStyle_ |= ES_MULTILINE;
  if (EditAlign_ == eaRight) {
    ExtraStyle_ |= ES_RIGHT;
    RemovedStyle_ &= ~static_cast<DWORD>(ES_RIGHT);
  } else if (EditAlign_ == eaCenter) {
    ExtraStyle_ |= ES_CENTER;
    RemovedStyle_ &= ~static_cast<DWORD>(ES_CENTER);
  }
}

void TAdvEdit::CreateParams(TCreateParams& P) {
  // The bits are worked out anew for each window that is created and before the base class builds
  // its parameters, so the edit type and alignment of that moment count.
  UpdateStyleBits();
  TCustomEdit::CreateParams(P);
}

void TAdvEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // The formatting rectangle and the drop registration belong to the window handle, not to the
  // object. A window made anew has neither, so both are set up again here.
  ApplyTextMargins();
  if (OleDropTarget_) RegisterDropTarget();
}

void TAdvEdit::DestroyWnd() {
  // The window goes whatever the store says: a form being freed, or a window made anew, must
  // not stop halfway. The text is then not kept.
  if (!InDesign()) {
    try {
      SavePersistence();
    } catch (const Exception&) {
    }
  }
  // Revoking needs the handle, so it comes before the base class destroys the window. Clearing the
  // flag lets CreateWnd register the next window.
  if (DropTargetRegistered_) {
    RevokeDragDrop(Handle_);
    DropTargetRegistered_ = false;
  }
  TCustomEdit::DestroyWnd();
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

void TAdvEdit::RegisterDropTarget() {
  // May be called at any time: without a handle nothing happens and CreateWnd calls again later,
  // and a second call for the same window is stopped by the flag.
  if (InDesign() || !HandleAllocated() || DropTargetRegistered_) return;
  // The target object is made once and used again for later windows of this edit; only its
  // registration follows the handle.
  if (!DropTarget_) DropTarget_ = std::make_unique<TEditDropTarget>(this);
  DropTargetRegistered_ = RegisterDragDrop(Handle_, DropTarget_.get());
}

void TAdvEdit::SetOleDropTarget(bool V) {
  OleDropTarget_ = V;
  if (InDesign()) return;
  if (V) {
    RegisterDropTarget();
  } else if (DropTargetRegistered_) {
    RevokeDragDrop(Handle_);
    DropTargetRegistered_ = false;
  }
}

// The message answers with the character index in the low word and the line in the high word. The
// index counts in the whole window text, prefix included, and the low word limits it to 65535.
int TAdvEdit::CharAt(TPoint P) {
  LRESULT R = Perform(EM_CHARFROMPOS, 0, MakeLParam(P.X, P.Y));
  return LoWord(static_cast<uintptr_t>(R));
}

// Gives the client position of the gap in front of character C. The control has a position for
// existing characters only, so the gap after the last one is computed from that character's
// position and width. An empty text gives the origin.
TPoint TAdvEdit::CharPosition(int C) {
  if (C < GetTextLen()) return PosFromChar(C);
  std::string W = TControl::GetText();
  if (W.empty()) return {0, 0};
  TPoint P = PosFromChar(GetTextLen() - 1);
  TCanvas Measure;
  Measure.GetFont()->Assign(Font_.get());
  std::string Last = USub(W, GetTextLen() - 1, 1);
  // The last character is measured together with a following w, and the w is then taken off. With
  // 16 pixels for both and 9 for the w alone, the caret moves 7 pixels to the right.
  P.X += Measure.TextWidth(Last + "w") - Measure.TextWidth("w");
  return P;
}

// Snaps the drop caret to the gap between characters nearest the mouse, as the control reports it.
// While the mouse stays over the same gap nothing is repainted; PaintOverlays draws the caret.
void TAdvEdit::MoveDropCaret(TPoint ClientPt) {
  TPoint P = CharPosition(CharAt(ClientPt));
  if (P == DropCaret_) return;
  DropCaret_ = P;
  Invalidate();
}

void TAdvEdit::HideDropCaret() {
  // The point (-1, -1) stands for no drop caret; PaintOverlays makes the same test.
  if (DropCaret_.X == -1 && DropCaret_.Y == -1) return;
  DropCaret_ = {-1, -1};
  Invalidate();
}

// Puts dropped text, cut at its first line break, into the value and reports whether it was taken.
// A move within the edit is done completely here: the text is removed, then inserted at the
// corrected position, and put back if the insertion is refused.
bool TAdvEdit::DropTextAt(TPoint ClientPt, const std::string& Dropped) {
  std::string T = Dropped;
  size_t Brk = T.find_first_of("\r\n");
  if (Brk != std::string::npos) T.resize(Brk);
  int C = CharAt(ClientPt);
  int SelS = GetSelStart(), SelL = GetSelLength();
  if (DragFromSelf_ && C >= SelS && C <= SelS + SelL) {
    // Onto its own selection: nothing moves, so the source must not delete it either.
    DroppedOntoSelection_ = true;
    HideDropCaret();
    return true;
  }
  HideDropCaret();
  if (GetReadOnly()) return false;
  // A drop is typed input: the same checks as a paste, and only into the value.
  const std::string Before = TControl::GetText();
  // GetKeyState is negative while the key is held down, so Ctrl makes the drop a copy. Only a drag
  // that began in this edit and has a selection is a move.
  const bool Move = DragFromSelf_ && GetKeyState(VK_CONTROL) >= 0 && SelL > 0;
  if (Move) {
    ClearSelection();
    // The drop position was taken before the selection went. With "bc" of "abcdef" dropped at 5,
    // the removal leaves "adef", and 5 - 2 = 3 gives "adebcf". A position before the selection
    // stays as it is.
    if (C > SelS) C -= SelL;
  }
  // The selection length is 0 because a drop inserts and replaces nothing. The last argument keeps
  // OnClipboardPaste from firing for a drop.
  const bool Taken = InsertChecked(T, C, 0, false);
  if (!Taken && Move) {
    // Refused where it was dropped: the moved text stays where it was.
    SetWindowText(Before);
    SetSelStart(SelS);
    SetSelLength(SelL);
    DroppedOntoSelection_ = true;
  }
  Invalidate();
  return Taken;
}

// Hands the text area to the window as its formatting rectangle. It depends on the client size,
// the font's line height, the margins and the flat look, so a change to one of these calls for it
// again.
void TAdvEdit::ApplyTextMargins() {
  if (!HandleAllocated()) return;
  TRect C = GetClientRect();
  TRect R;
  if (Flat_) {
    // The flat inset of 4 pixels, less where the font's line would not fit in between.
    int Inset = std::clamp((C.Height() - LineHeight()) / 2, 0, 4);
    // With a client height of 21 and a line height of 15 the inset is 3 and the text lies between
    // 3 and 18. A height of 30 gives 7, cut to 4, and a height of 12 gives -1, raised to 0.
    R = Rect(LeftMargin_Adv_ + 2, Inset, C.Right - 2 - RightMargin_Adv_, C.Bottom - Inset);
  }
  else R = Rect(LeftMargin_Adv_, 0, C.Right - RightMargin_Adv_, C.Bottom);
  // This variant of the message does not redraw the text, so a caller that changes the look
  // invalidates the edit as well.
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
}

// ---------------------------------------------------------------------------------------------
// Colours, flat look, URL look

void TAdvEdit::SetColor(TColor V) {
  TControl::SetColor(V);
  // NormalColor_ is the colour to which the edit returns after a focus, error or disabled colour.
  // Code that shows one of those states calls TControl::SetColor directly, so that this line does
  // not overwrite it.
  NormalColor_ = V;
}

void TAdvEdit::SetEnabled(bool V) {
  // The old state is read before the base class changes it, since colours are switched only on a
  // real change. While loading nothing is coloured here; Loaded applies the disabled colour
  // itself.
  bool Was = GetEnabled();
  TCustomEdit::SetEnabled(V);
  if (!InLoading() && !InDesign() && Was != V) {
    if (V) {
      SetColor(NormalColor_);
    } else {
      TColor Keep = NormalColor_;
      TControl::SetColor(DisabledColor_);
      NormalColor_ = Keep;
    }
  }
  if (Label_ && !LabelAlwaysEnabled_) Label_->SetEnabled(V);
}

void TAdvEdit::SetVisible(bool V) {
  TCustomEdit::SetVisible(V);
  if (Label_) Label_->SetVisible(V);
}

void TAdvEdit::SetHeight(int V) {
  // The height from the form file is remembered because the border and flat look set up in Loaded
  // come later; Loaded applies the height again after them.
  if (InLoading()) LoadedHeight_ = V;
  TControl::SetHeight(V);
}

void TAdvEdit::SetParent(TWinControl* AParent) {
  TCustomEdit::SetParent(AParent);
  if (Label_) {
    // The label is a sibling of the edit, not its child, so it has to move to the new parent
    // explicitly and be placed there.
    Label_->SetParent(AParent);
    UpdateLabelPos();
  }
}

void TAdvEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The label is positioned from the edit's bounds and the formatting rectangle from its client
  // size, so both follow each move or resize.
  if (Label_ && Label_->GetParent()) UpdateLabelPos();
  if (HandleAllocated()) ApplyTextMargins();
}

void TAdvEdit::SetFlat(bool V) {
  // While loading, the value is only stored, as the colours and border it works on may not have
  // been read yet. Loaded runs the setter again to apply it.
  if (InLoading()) {
    Flat_ = V;
    return;
  }
  if (V == Flat_) return;
  Flat_ = V;
  if (V) {
    // The colour shown before the change is kept in NormalColor_, which is what switching the flat
    // look off restores. With FlatParentColor_ the parent's colour also replaces FocusColor_, so
    // gaining the focus does not change the background.
    TColor C = GetColor();
    if (FlatParentColor_ && GetParent()) {
      TControl::SetColor(GetParent()->GetColor());
      FocusColor_ = GetParent()->GetColor();
    } else {
      TControl::SetColor(NormalColor_);
    }
    NormalColor_ = C;
    SetBorderStyle(bsNone);
  } else {
    TControl::SetColor(NormalColor_);
    // SavedBorderStyle_ is taken in Loaded, before the flat look removes the border.
    SetBorderStyle(SavedBorderStyle_);
  }
  // The flat look insets the text differently from the plain one, so the rectangle is computed
  // again after the flag has changed.
  ApplyTextMargins();
  Invalidate();
}

void TAdvEdit::SetFlatLineColor(TColor V) { FlatLineColor_ = V; Invalidate(); }
void TAdvEdit::SetFlatParentColor(bool V) { FlatParentColor_ = V; Invalidate(); }
void TAdvEdit::SetDisabledColor(TColor V) { DisabledColor_ = V; Invalidate(); }
void TAdvEdit::SetDisabledBorder(bool V) { DisabledBorder_ = V; Invalidate(); }
void TAdvEdit::SetFocusBorder(bool V) { FocusBorder_ = V; Invalidate(); }
void TAdvEdit::SetEmptyText(const std::string& V) { EmptyText_ = V; Invalidate(); }
void TAdvEdit::SetErrorMarkerPos(int V) { ErrorMarkerPos_ = V; Invalidate(); }
void TAdvEdit::SetErrorMarkerLen(int V) { ErrorMarkerLen_ = V; Invalidate(); }
void TAdvEdit::SetSoftBorder(bool V) {
  if (V == SoftBorder_) return;
  SoftBorder_ = V;
  Invalidate();
}
void TAdvEdit::SetTransparent(bool V) {
  if (V == Transparent_) return;
  Transparent_ = V;
  Invalidate();
}

void TAdvEdit::SetShowURL(bool V) {
  ShowURL_ = V;
  SetURLLook(ShowsURL());
}

bool TAdvEdit::IsURL(const std::string& V) const {
  if (V.find("://") != std::string::npos) return true;
  size_t At = V.find('@');
  if (At != std::string::npos && At > 0) return true;
  return AnsiUpperCase(V.substr(0, 4)) == "WWW.";
}

// A password is never taken for a link: its look would tell of it and a click would send it out.
bool TAdvEdit::ShowsURL() const { return ShowURL_ && !IsPassword() && IsURL(GetText()); }

void TAdvEdit::SetURLLook(bool On) {
  // The flag is kept with the look because others ask for it: a click opens the link only while it
  // is set, and FocusGained does not take the link colour for the normal font colour.
  URLLook_ = On;
  if (On) {
    Font_->SetStyle(TFontStyles(Font_->GetStyle()).Include(fsUnderline));
    FontColor(URLColor_);
    SetCursor(crHandPoint);
    Invalidate();
  } else {
    if (Font_->GetStyle().Contains(fsUnderline)) Font_->SetStyle(TFontStyles(Font_->GetStyle()).Exclude(fsUnderline));
    FontColor(NormalFontColor_);
    SetCursor(crDefault);
  }
}

// Records the error state and, if errors are shown, switches the colours. The state is recorded
// with ShowError_ off too. Leaving the error state has two targets: the focus colours while the
// edit has the focus, the normal ones otherwise.
void TAdvEdit::SetErrorState(bool Flag) {
  if (InDesign() || InLoading() || Flag == ErrorState_) return;
  ErrorState_ = Flag;
  if (!ShowError_) return;
  if (Flag) {
    TColor Keep = NormalColor_;
    TControl::SetColor(ErrorColor_);
    NormalColor_ = Keep;
    FontColor(ErrorFontColor_);
  } else if (Focused()) {
    if (FocusColor_ != clNone) TControl::SetColor(FocusColor_);
    if (FocusFontColor_ != clNone) FontColor(FocusFontColor_);
  } else {
    TControl::SetColor(NormalColor_);
    FontColor(NormalFontColor_);
  }
}

void TAdvEdit::Change() {
  TCustomEdit::Change();
  bool Skipped = SkipNextChange_;
  // The skip request holds for one change and is used up even when loading ends the method early,
  // so it cannot suppress the link look of a later change.
  SkipNextChange_ = false;
  if (InLoading()) return;
  if (ShowURL_ && !Skipped) SetURLLook(ShowsURL());
  if (ShowError_) SetErrorState(!ValidateValue(GetText()));
}

void TAdvEdit::Loaded() {
  TCustomEdit::Loaded();
  if (!InDesign()) {
    // The colours and border as loaded are taken as the normal ones. This has to come before
    // SetFlat, which replaces the background colour and the border style.
    NormalColor_ = GetColor();
    NormalFontColor_ = Font_->GetColor();
    SavedBorderStyle_ = GetBorderStyle();
    // SetFlat returns early when the value is unchanged, so the member is inverted first and the
    // setter then called with the original value. With Flat_ true it becomes false here and
    // SetFlat(true) does the full switch.
    Flat_ = !Flat_;
    SetFlat(!Flat_);
    UpdateLabelPos();
    if (!GetEnabled()) {
      // This comes after SetFlat, which sets a background colour of its own and would cover the
      // disabled one.
      TControl::SetColor(DisabledColor_);
    }
  }
  // A negative value means that no height was set while loading. The bounds are then set once more
  // so that the label and the formatting rectangle follow the final height.
  if (LoadedHeight_ >= 0) {
    TControl::SetHeight(LoadedHeight_);
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
  }
  // A stored text replaces the one from the form file, so it is read after loading; in the
  // designer the store is left alone.
  if (!InDesign()) LoadPersistence();
  if (Label_) {
    if (!LabelAlwaysEnabled_) Label_->SetEnabled(GetEnabled());
    if (GetParentFont()) Label_->GetFont()->Assign(Font_.get());
  }
}

// ---------------------------------------------------------------------------------------------
// Label

std::string TAdvEdit::GetLabelCaption() const { return Label_ ? Label_->GetCaption() : std::string(); }

// The label is made on the first call, even for an empty caption. An edit whose caption was never
// set has none, which is why the other methods test Label_ first.
void TAdvEdit::SetLabelCaption(const std::string& V) {
  if (!Label_) {
    Label_ = new TLabel(nullptr);
    Label_->SetFocusControl(this);
    Label_->GetFont()->Assign(LabelFont_.get());
    Label_->SetParentFont(GetParentFont());
    // The handler is looked up at the time of the click, so one assigned after the label was made
    // still works. It receives the edit as the sender, not the label.
    Label_->OnClick = [this](TObject*) {
      if (OnLabelClick) OnLabelClick(this);
    };
    Label_->OnDblClick = [this](TObject*) {
      if (OnLabelDblClick) OnLabelDblClick(this);
    };
    if (GetParent()) Label_->SetParent(GetParent());
  }
  // The caption goes first because the position is computed from the label's width and height.
  Label_->SetCaption(V);
  UpdateLabelPos();
}

void TAdvEdit::SetLabelPosition(TLabelPosition V) { LabelPosition_ = V; UpdateLabelPos(); }
void TAdvEdit::SetLabelMargin(int V) { LabelMargin_ = V; UpdateLabelPos(); }
void TAdvEdit::SetLabelTransparent(bool V) { LabelTransparent_ = V; UpdateLabelPos(); }
void TAdvEdit::SetLabelFont(TFont* V) { LabelFont_->Assign(V); }
void TAdvEdit::SetLabelAlwaysEnabled(bool V) {
  LabelAlwaysEnabled_ = V;
  if (Label_ && V) Label_->SetEnabled(true);
}

// Places the label relative to the edit from the position kind and the margin. It does nothing
// without a label or a parent; SetParent calls it again once there is one.
void TAdvEdit::UpdateLabelPos() {
  if (!Label_ || !Label_->GetParent()) return;
  Label_->SetTransparent(LabelTransparent_);
  // The font goes first so that the size the position is computed from is the one shown.
  if (!GetParentFont()) Label_->GetFont()->Assign(LabelFont_.get());
  int W = Label_->GetWidth(), H = Label_->GetHeight();
  int M = LabelMargin_;
  int EL = GetLeft(), ET = GetTop(), EW = GetWidth(), EH = GetHeight();
  int Top = ET, Left = EL;
  // Both branches centre the label over the edit, also when it is the wider one. For an edit at
  // 100 that is 120 wide, a label of 40 starts at 140 and a label of 200 at 60.
  int CenterLeft = EW > W ? EL + (EW - W) / 2 : EL - (W - EW) / 2;
  switch (LabelPosition_) {
    case lpLeftTop: Top = ET; Left = EL - W - M; break;
    case lpLeftCenter: Top = ET + (EH - H) / 2; Left = EL - W - M; break;
    case lpLeftBottom: Top = ET + EH - H; Left = EL - W - M; break;
    case lpTopLeft: Top = ET - H - M; Left = EL; break;
    case lpBottomLeft: Top = ET + EH + M; Left = EL; break;
    // The three positions with a second Left measure the margin to the label's left edge and leave
    // its width out, so labels of different widths line up. With the edit at 100 and a margin of
    // 60, each starts at 40.
    case lpLeftTopLeft: Top = ET; Left = EL - M; break;
    case lpLeftCenterLeft: Top = ET + (EH - H) / 2; Left = EL - M; break;
    case lpLeftBottomLeft: Top = ET + EH - H; Left = EL - M; break;
    case lpTopCenter: Top = ET - H - M; Left = CenterLeft; break;
    case lpBottomCenter: Top = ET + EH + M; Left = CenterLeft; break;
  }
  Label_->SetBounds(Left, Top, W, H);
  Label_->SetVisible(GetVisible());
}

// ---------------------------------------------------------------------------------------------
// Painting

void TAdvEdit::PaintWindow(HDC DC) {
  if (Transparent_ && GetParent()) {
    // The parent's colour shows through; the text is drawn over it.
    TColor Own = Color_;
    // The member is swapped directly, not through SetColor, which would touch NormalColor_. The
    // edit's own colour is put back as soon as the text has been painted.
    Color_ = GetParent()->GetColor();
    TCustomEdit::PaintWindow(DC);
    Color_ = Own;
  } else {
    TCustomEdit::PaintWindow(DC);
  }
  PaintOverlays(DC);
}

// Draws what the control itself does not know of, on top of the painted text: flat lines, drop
// caret, hint text for an empty value, error marker and, last, the border. The order matters where
// they overlap, as the later one covers the earlier.
void TAdvEdit::PaintOverlays(HDC DC) {
  int W = GetWidth(), H = GetHeight();
  bool Enabled = GetEnabled();
  if (Flat_) {
    if (FocusBorder_) {
      DrawBorder();
    } else {
      TRect R = GetFormatRect();
      DC->GetPen()->SetStyle(psSolid);
      DC->GetPen()->SetWidth(1);
      DC->GetPen()->SetColor(Enabled ? FlatLineColor_ : TColor(0x808080));
      int X0 = R.Left - 2 + LeftMargin_Adv_;
      if (X0 < 0) X0 = 0;
      if (SoftBorder_) {
        DC->MoveTo(X0, H - 1);
        DC->LineTo(W - 1, H - 1);
        // Subtracting 4 undoes the flat inset, so the upper line lies at the top edge. A short
        // edit has a smaller inset, and 2 would give -2; the maximum keeps the line inside the
        // window.
        DC->LineTo(W - 1, std::max(0, R.Top - 4));
        DC->LineTo(X0, std::max(0, R.Top - 4));
        DC->LineTo(X0, H - 1);
      } else {
        DC->MoveTo(X0, H - 1);
        DC->LineTo(W - RightMargin_Adv_, H - 1);
      }
    }
  }
  if (DropCaret_.X != -1 || DropCaret_.Y != -1) {
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(Font_->GetColor());
    DC->FillRect(Rect(DropCaret_.X, DropCaret_.Y, DropCaret_.X + 1, DropCaret_.Y + LineHeight()));
  }
  // GetText gives the value without prefix and suffix, so the hint text also appears in an edit
  // that shows nothing but those. It disappears with the focus, which is why the focus methods
  // invalidate an empty edit.
  if (GetText().empty() && !Focused() && !EmptyText_.empty()) {
    TFont Default;
    DC->GetFont()->Assign(&Default);
    DC->GetFont()->SetColor(TColor(0x808080));
    DC->GetBrush()->SetStyle(bsClear);
    DC->TextOut(2, 2, EmptyText_);
  }
  if (!Focused() && ErrorMarkerLen_ > 0) DrawErrorMarker(DC);
  // Border: disabled frame, focus border or a focus border colour.
  if (InDesign()) return;
  TRect R = Rect(0, 0, W, H);
  DC->GetBrush()->SetStyle(bsSolid);
  // One kind of border at most is drawn. A disabled edit comes first; then, without a
  // FocusBorderColor_, the sunken focus border; with one, a plain frame in that colour while
  // focused.
  if (!Enabled) {
    if (ComCtl6_ && DisabledBorder_) {
      DC->GetBrush()->SetColor(clSilver);
      DC->FrameRect(R);
    }
  } else if (FocusBorderColor_ == clNone) {
    if (FocusBorder_) {
      bool Active = MouseInside_ || (Screen && Screen->GetActiveControl() == this) || Focused();
      if (Active) {
        TRect E = R;
        // BF_ADJUST shrinks the rectangle by the edge just drawn, so the following frame lies one
        // pixel further in instead of over it. E is a copy, which leaves R whole.
        DrawEdge(DC, E, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        DC->GetBrush()->SetColor(clBtnFace);
        DC->FrameRect(E);
      } else {
        TColor PC = GetParent() ? GetParent()->GetColor() : clBtnFace;
        DC->GetBrush()->SetColor(PC);
        // The inactive state paints the two outer pixels in the parent's colour, the same two that
        // the active border uses. The border thus seems to vanish without the text moving.
        DC->FrameRect(R);
        DC->FrameRect(Rect(1, 1, W - 1, H - 1));
      }
    }
  } else if (Focused()) {
    DC->GetBrush()->SetColor(FocusBorderColor_);
    DC->FrameRect(R);
  }
}

void TAdvEdit::DrawBorder() { Invalidate(); }

// Draws a red zigzag under the characters from ErrorMarkerPos_ on. The position counts within the
// value, so the prefix length is added to reach a position in the window text.
void TAdvEdit::DrawErrorMarker(HDC DC) {
  int Len = GetTextLen();
  // The control gives positions for existing characters only. An index at or past the end yields a
  // point 4 pixels behind the last character, and an empty text one 4 pixels inside the formatting
  // rectangle.
  auto PosOf = [&](int I) {
    if (I < Len) return PosFromChar(I);
    TPoint P = Len > 0 ? PosFromChar(Len - 1) : TPoint{GetFormatRect().Left, GetFormatRect().Top};
    // The end of the text plus 4 pixels.
    if (Len > 0) {
      TCanvas Measure;
      Measure.GetFont()->Assign(Font_.get());
      P.X += Measure.TextWidth(USub(TControl::GetText(), Len - 1, 1));
    }
    P.X += 4;
    return P;
  };
  int Lp = PrefixLen();
  TPoint S = PosOf(Lp + ErrorMarkerPos_), E = PosOf(Lp + ErrorMarkerPos_ + ErrorMarkerLen_);
  E.Y = S.Y;
  DC->GetFont()->Assign(Font_.get());
  int H = DC->TextHeight("gh") - 1;
  DC->GetPen()->SetColor(clRed);
  DC->GetPen()->SetWidth(2);
  DC->GetPen()->SetStyle(psSolid);
  int X = S.X, Base = E.Y + H;
  bool Down = true;
  DC->MoveTo(X, S.Y + H + 3);
  // Each step goes 3 pixels to the right and switches between two heights 3 pixels apart. From 10
  // to 16 the points are 13, 16 and 19, and the line after the loop adds 22, so the marker reaches
  // a little past the end.
  while (X <= E.X) {
    X += 3;
    DC->LineTo(X, Down ? Base : Base + 3);
    Down = !Down;
  }
  X += 3;
  DC->LineTo(X, Down ? Base : Base + 3);
  DC->GetPen()->SetWidth(1);
}

// ---------------------------------------------------------------------------------------------
// Lookup

void TAdvEdit::ShowLookup() {
  if (!Lookup_->GetEnabled() || !LookupPopup_) return;
  // Items that begin as a password does would show what was typed.
  if (IsPassword()) {
    LookupPopup_->ReleaseHandle();
    return;
  }
  std::string T = GetText();
  int K = 0;
  if (Lookup_->GetMulti()) {
    size_t P = T.rfind(Lookup_->GetSeparator());
    if (P != std::string::npos) {
      // With several values only the part behind the last separator is looked up. For "ann;bo" the
      // part is "bo" and K is 4, its character offset, which later puts the popup under that part.
      K = ULen(T.substr(0, P + 1));
      T = T.substr(P + 1);
    }
  }
  if (ULen(T) < Lookup_->GetNumChars()) {
    LookupPopup_->ReleaseHandle();
    return;
  }
  LookupPopup_->SetColor(Lookup_->GetColor());
  LookupList_->SetColor(Lookup_->GetColor());
  LookupList_->GetFont()->SetName("Arial");
  LookupList_->GetFont()->SetSize(8);
  int Count = Lookup_->GetDisplayCount();
  int Height = Count * 12 + 4;
  TPoint Org = ClientToScreen({0, 0});
  int Top = Org.Y + GetHeight() - 6;
  LRESULT PP = Perform(EM_POSFROMCHAR, static_cast<WPARAM>(PrefixLen() + K));
  // The answer is -1 where the control has no position, such as behind the last character; the
  // popup then starts at the left. The cast keeps the sign, since text scrolled out to the left
  // has a negative x.
  int CharX = PP == -1 ? 0 : static_cast<short>(LoWord(static_cast<uintptr_t>(PP)));
  int Left = Org.X + 8 + CharX;
  LookupList_->GetItems()->BeginUpdate();
  LookupList_->GetItems()->Clear();
  TStringList* DL = Lookup_->GetDisplayList();
  int N = 0;
  std::string UT = Lookup_->GetCaseSensitive() ? T : AnsiUpperCase(T);
  for (int i = 0; i < DL->GetCount(); ++i) {
    std::string E = Lookup_->GetCaseSensitive() ? DL->GetStrings(i) : AnsiUpperCase(DL->GetStrings(i));
    // Both sides are in upper case here unless case counts. An entry shorter than the typed text
    // does not match, while an empty text matches every entry.
    if (E.compare(0, UT.size(), UT) == 0) {
      // The entry's index in the display list is stored with the row because the list is sorted
      // afterwards and the row number then says nothing. SelectLookupItem uses the index to find
      // the value.
      LookupList_->GetItems()->AddObject(DL->GetStrings(i), reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));
      ++N;
    }
  }
  LookupList_->GetItems()->EndUpdate();
  LookupList_->SetSorted(true);
  if (DL->GetCount() > 0 && N > 0) LookupList_->SetItemIndex(0);
  // Twelve pixels for each row and 4 for the frame: with room for 8 rows but only 3 matches the
  // height drops from 100 to 40.
  if (N < Count) Height = N * 12 + 4;
  int W = 50;
  TCanvas Measure;
  Measure.GetFont()->Assign(LookupList_->GetFont());
  for (int i = 0; i < LookupList_->GetCount(); ++i) W = std::max(W, Measure.TextWidth(LookupList_->GetItems()->GetStrings(i)));
  if (N > Count) W += GetSystemMetrics(SM_CXVSCROLL);
  // A popup that is already visible keeps its width, so it neither jumps while typing nor loses a
  // size the user has dragged. Its height follows the number of matches.
  int PW = LookupPopup_->GetVisible() ? LookupPopup_->GetWidth() : W + 10;
  if (N > 0) LookupPopup_->ActivateHint(Rect(Left, Top, Left + PW, Top + Height), "  ");
  else LookupPopup_->ReleaseHandle();
  LookupPopup_->SetColor(clWindow);
}

// Closes the popup and puts the chosen row into the edit. Both handlers are called before the text
// changes. Without a valid row the popup just closes.
void TAdvEdit::SelectLookupItem() {
  if (!LookupPopup_) return;
  if (CanFocus() && !Focused()) SetFocus();
  LookupPopup_->ReleaseHandle();
  int Row = LookupList_->GetItemIndex();
  if (Row < 0 || Row >= LookupList_->GetCount()) return;
  int I = static_cast<int>(reinterpret_cast<intptr_t>(LookupList_->GetItems()->GetObject(Row)));
  // The value list may be shorter than the display list. An entry without a value of its own
  // stands for itself, and its display text is used.
  std::string V = (I >= 0 && I < Lookup_->GetValueList()->GetCount()) ? Lookup_->GetValueList()->GetStrings(I)
                                                                       : LookupList_->GetItems()->GetStrings(Row);
  if (OnLookupSelect) OnLookupSelect(this, V);
  if (OnLookupIndexSelect) OnLookupIndexSelect(this, I, V);
  if (Lookup_->GetMulti()) {
    V += Lookup_->GetSeparator();
    std::string Cur = GetText();
    size_t P = Cur.rfind(Lookup_->GetSeparator());
    // What follows the last separator is the part being typed and is replaced. "ann;bo" with the
    // choice "bob" becomes "ann;bob;", with the caret at the end of the value and before the
    // suffix, ready for the next one.
    SetText((P == std::string::npos ? std::string() : Cur.substr(0, P + 1)) + V);
    SetSelStart(PrefixLen() + ULen(GetText()));
    SetSelLength(0);
  } else {
    SetText(V);
    SelectValue();
  }
}

// ---------------------------------------------------------------------------------------------
// Persistence

namespace {
// Opens the store named by the settings and returns the section through Section. For an INI file
// an empty key becomes the program's path with the extension .INI and an empty section the
// control's name; both are written back into the settings. The registry gets no such defaults.
std::unique_ptr<TCustomIniFile> OpenStore(TPersistence* P, const std::string& Name, std::string& Section) {
  if (P->GetLocation() == plInifile) {
    if (P->GetKey().empty()) P->SetKey(ChangeFileExt(ParamStr(0), ".INI"));
    if (P->GetSection().empty()) P->SetSection(Name);
    Section = P->GetSection();
    return std::make_unique<TIniFile>(P->GetKey());
  }
  Section = P->GetSection();
  return std::make_unique<TRegIniFile>(P->GetKey());
}
}  // namespace

void TAdvEdit::LoadPersistence() {
  if (!Persistence_->GetEnable()) return;
  std::string Sec;
  auto Ini = OpenStore(Persistence_.get(), GetName(), Sec);
  if (Lookup_->GetEnabled() && Lookup_->GetHistory() && Ini->ValueExists(Sec, "LOOKUPCOUNT")) {
    // The saved lists were saved from these lists: they replace them (appending would grow
    // them at every run), and entries stay in pairs.
    // Each entry is a key of the section: a count beyond them is damage, not entries to
    // look for one by one.
    TStringList Keys;
    Ini->ReadSection(Sec, &Keys);
    int N = std::min(Ini->ReadInteger(Sec, "LOOKUPCOUNT", 0), Keys.GetCount());
    std::vector<std::pair<std::string, std::string>> Saved;
    // Counts the entries up to the last one that has a value. For the values "1", "", "3", "" it
    // is 3: the gap in the middle is kept so that the indexes match, while the last entry gets no
    // value and stands for itself.
    size_t LastValue = 0;
    for (int i = 1; i <= N; ++i) {
      std::string D = Ini->ReadString(Sec, "LOOKUPDISPL" + IntToStr(i), "");
      std::string V = Ini->ReadString(Sec, "LOOKUPVAL" + IntToStr(i), "");
      // An entry without display text is dropped together with its value, so the two lists stay in
      // step.
      if (D.empty()) continue;
      Saved.emplace_back(D, V);
      if (!V.empty()) LastValue = Saved.size();
    }
    TStringList* Display = Lookup_->GetDisplayList();
    TStringList* Values = Lookup_->GetValueList();
    Display->Clear();
    Values->Clear();
    for (size_t i = 0; i < Saved.size(); ++i) {
      Display->Add(Saved[i].first);
      if (i < LastValue) Values->Add(Saved[i].second);
    }
  }
  std::string S = Ini->ReadString(Sec, GetName(), "@");
  // The stored text is the whole window text with prefix and suffix, as SavePersistence writes it,
  // so it goes into the window directly. The default "@" tells a missing entry from a stored empty
  // text.
  if (S != "@") SetWindowText(S);
}

void TAdvEdit::SavePersistence() {
  if (!Persistence_->GetEnable()) return;
  std::string Sec;
  auto Ini = OpenStore(Persistence_.get(), GetName(), Sec);
  Ini->BeginUpdate();  // the text and the whole history in one write
  Ini->WriteString(Sec, GetName(), TControl::GetText());
  if (Lookup_->GetEnabled() && Lookup_->GetHistory()) {
    TStringList* D = Lookup_->GetDisplayList();
    TStringList* V = Lookup_->GetValueList();
    // The count decides how many entries are read back. Entries of a longer earlier list are not
    // deleted here, and LoadPersistence stops before them.
    Ini->WriteInteger(Sec, "LOOKUPCOUNT", D->GetCount());
    for (int n = 1; n <= D->GetCount(); ++n) {
      Ini->WriteString(Sec, "LOOKUPDISPL" + IntToStr(n), D->GetStrings(n - 1));
      if (n - 1 < V->GetCount()) Ini->WriteString(Sec, "LOOKUPVAL" + IntToStr(n), V->GetStrings(n - 1));
    }
  }
  Ini->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Selection helpers, validation

void TAdvEdit::SelectValue() {
  SetSelStart(PrefixLen());
  SetSelLength(ULen(GetText()));
}

void TAdvEdit::CaretToDecimal() {
  std::string V = GetText();
  size_t D = V.find(FormatSettings.DecimalSeparator);
  if (D == std::string::npos) return;
  // The caret goes in front of the decimal separator. With a prefix of 2 characters and the value
  // "12.50" it lands at 4. A value without a separator leaves the caret where it is.
  SetSelStart(PrefixLen() + ULen(V.substr(0, D)));
  SetSelLength(0);
}

bool TAdvEdit::ValidateValue(const std::string& Value) {
  // A handler that sets the text leads through Change back to here. The nested call answers valid
  // at once, which stops the recursion.
  if (Validating_) return true;
  Validating_ = true;
  bool Valid = true;
  try {
    DoValueValidate(Value, Valid);
  } catch (...) {
    // The flag is cleared before the exception goes on; if it stayed set, each later value would
    // pass without a check.
    Validating_ = false;
    throw;
  }
  Validating_ = false;
  return Valid;
}

void TAdvEdit::DoValueValidate(const std::string& Value, bool& IsValid) {
  if (OnValueValidate) OnValueValidate(this, Value, IsValid);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TAdvEdit::HandleKeyDown(TMessage& M) {
  auto Key = static_cast<Word>(M.WParam);
  bool Shift = GetKeyState(VK_SHIFT) < 0, Ctrl = GetKeyState(VK_CONTROL) < 0;
  auto Consume = [&M] {
    M.WParam = 0;
    M.Result = 0;
    return true;
  };
  // The value occupies the positions from Lp to Lp + Lv of the window text. SelS and SelE are
  // positions in that same text, so the tests below compare like with like.
  int Lp = PrefixLen();
  std::string V = GetText();
  int Lv = ULen(V);
  int SelS = GetSelStart(), SelL = GetSelLength(), SelE = SelS + SelL;
  if (LookupPopup_ && LookupPopup_->GetVisible()) {
    int Row = LookupList_->GetItemIndex(), Cnt = LookupList_->GetCount(), DC = Lookup_->GetDisplayCount();
    switch (Key) {
      case VK_RETURN: SelectLookupItem(); return Consume();
      case VK_HOME: LookupList_->SetItemIndex(0); return Consume();
      case VK_END: LookupList_->SetItemIndex(Cnt - 1); return Consume();
      case VK_NEXT: LookupList_->SetItemIndex(std::min(Row + DC, Cnt - 1)); return Consume();
      // Page up moves by the number of visible rows: from row 10 with 4 visible rows it goes to 6,
      // and from row 3 to 0.
      case VK_PRIOR: LookupList_->SetItemIndex(Row > DC ? Row - DC : 0); return Consume();
      case VK_UP:
        if (Row > 0) LookupList_->SetItemIndex(Row - 1);
        // The message still goes on to the base class, but with key 0, so the arrow moves the row
        // in the list and not the caret in the edit.
        M.WParam = 0;
        return false;
      case VK_DOWN:
        if (Row + 1 < Cnt) LookupList_->SetItemIndex(Row + 1);
        M.WParam = 0;
        return false;
      default: break;
    }
  }
  if ((Key == VK_TAB || Key == VK_RETURN) && Ctrl) return false;
  // Ctrl+Delete takes the word after the caret, but never the suffix behind it: the word's part
  // in the value is selected, and the steps below delete a selection.
  if (Key == VK_DELETE && Ctrl && !Shift && SelL == 0 && !Suffix_.empty()) {
    const int WordEnds = std::min(WordEnd(SelS), Lp + Lv);
    if (WordEnds > SelS) {
      // The local copies are updated along with the window's selection, since the delete steps
      // further down work with them and not with a fresh reading.
      Perform(EM_SETSEL, static_cast<WPARAM>(SelS), WordEnds);
      SelL = WordEnds - SelS;
      SelE = WordEnds;
    }
  }
  if (Key == VK_RETURN && ReturnIsTab_) {
    // The message in hand becomes a Tab for the base class. A second Tab is posted because moving
    // the focus is done where messages are fetched from the queue, and this one is already past
    // that point.
    M.WParam = VK_TAB;
    if (HandleAllocated() && IsWindowVisible(Handle_)) PostMessage(Handle_, WM_KEYDOWN, VK_TAB, 0);
    return false;
  }
  // At the end of the value the key is swallowed, so the caret cannot walk into the suffix. The
  // left arrow has the matching test for the prefix.
  if (Key == VK_RIGHT && !Suffix_.empty() && SelE >= Lp + Lv) return Consume();
  if (Key == VK_DELETE && !Suffix_.empty()) {
    if (SelE >= Lp + Lv && SelL == 0) return Consume();
    SetModifiedState(true);
  }
  if (Key == VK_LEFT && !Prefix_.empty() && SelE <= Lp) return Consume();
  if (Key == VK_END && !Suffix_.empty()) {
    if (!Shift) {
      SetSelStart(Lp + Lv);
      SetSelLength(0);
    } else {
      Perform(EM_SETSEL, static_cast<WPARAM>(GetCaretPos()), Lp + Lv);
    }
    return Consume();
  }
  if (Key == VK_HOME && !Prefix_.empty()) {
    if (!Shift) {
      SetSelStart(Lp);
      SetSelLength(0);
    } else {
      Perform(EM_SETSEL, static_cast<WPARAM>(Lp + Lv), Lp);
    }
    return Consume();
  }
  if (Key == VK_BACK && !Prefix_.empty()) {
    if (SelS <= Lp + 1) return Consume();
    SetModifiedState(true);
  }
  if (Key == VK_DELETE && SelS >= Lp) {
    std::string W = TControl::GetText();
    // Works out the text that Delete would leave, before anything is deleted. Removing the decimal
    // separator joins the digits, so "123.45" becomes "12345" and the integer part may grow beyond
    // the limit; the key is then swallowed.
    std::string Pred = SelL > 0 ? USub(W, 0, SelS) + USub(W, SelE) : USub(W, 0, SelS) + USub(W, SelS + 1);
    if (!Prefix_.empty() && Pred.compare(0, Prefix_.size(), Prefix_) == 0) Pred = Pred.substr(Prefix_.size());
    if (LengthLimit_ > 0 && IntegerPartLength(Pred) - 1 > LengthLimit_) return Consume();
    SetModifiedState(true);
  }
  return false;
}

// Replaces the standard paste. The clipboard text goes through InsertChecked, the lookup is
// brought up to date, and a value that is now exactly as long as the limit moves the focus to the
// next control.
void TAdvEdit::HandlePaste() {
  if (GetReadOnly() || !EditClipboardReady(this)) return;
  if (EditClipboardHasText()) InsertChecked(EditClipboardGetText(), GetSelStart(), GetSelLength(), true);
  ShowLookup();
  if (TabOnFullLength_ && LengthLimit_ > 0 && ULen(GetText()) == LengthLimit_) {
    if (TCustomForm* F = GetParentForm(this)) F->SelectNext(this, true, true);
  }
}

// The common way in for pasted and dropped text: it builds the value that would result, checks it
// against the handler, the length and the edit type, and sets it whole or not at all. The result
// tells whether it was set.
bool TAdvEdit::InsertChecked(std::string Clip, int SelS, int SelL, bool Pasting) {
  int Lp = PrefixLen();
  std::string V = GetText();
  int Lv = ULen(V);
  // A value is one line.
  size_t Brk = Clip.find_first_of("\r\n");
  if (Brk != std::string::npos) Clip.resize(Brk);
  // Never inside the prefix or the suffix.
  int At = std::clamp(SelS - Lp, 0, Lv);
  SelL = std::clamp(SelL, 0, Lv - At);
  // With a one-character prefix, the value "12345", a selection start of 3 and a length of 2, At
  // is 2. Inserting "9" gives "12" + "9" + "5".
  std::string Result = USub(V, 0, At) + Clip + USub(V, At + SelL);
  // Text that replaces a selection is selected in its turn; text inserted at the caret leaves the
  // caret behind it. In the example above the new selection starts at 3 and is 1 long.
  int NewSelS = Lp + At, NewSelL = SelL > 0 ? ULen(Clip) : 0;
  if (SelL == 0) NewSelS += ULen(Clip);
  bool Allow = true;
  // The handler is shown the whole value that would result, not just the pasted piece, and can
  // refuse it before anything has changed.
  if (Pasting && OnClipboardPaste) OnClipboardPaste(this, Result, Allow);
  if (!Allow) return false;
  // The limit counts the value without prefix and suffix. With a limit of 5, a value of 4 and a
  // piece of 3 characters, replacing 2 fits exactly; replacing 1 would give 6, and the piece is
  // refused, not shortened.
  if (GetMaxLength() > 0 && ULen(Clip) + Lv - SelL > GetMaxLength()) return false;
  auto All = [&](auto Pred) {
    for (unsigned char C : Result)
      if (!Pred(C)) return false;
    return true;
  };
  bool Taken = false;
  // The one place where the new value is set and counted as taken. A type whose check fails does
  // not get here, and its old text stays.
  auto Put = [&](const std::string& T, bool Modified) {
    SetText(T);
    if (Modified) SetModifiedState(true);
    Taken = true;
  };
  switch (EditType_) {
    case etString:
    case etPassword: Put(Result, false); break;
    case etNumeric:
      // A minus only in front: "0-5" classifies as integer but is no number.
      if (ClassifyValue(Result) == vtInteger && (Signed_ || Result.find('-') == std::string::npos) &&
          Result.find('-', 1) == std::string::npos)
        Put(Result, true);
      break;
    case etFloat:
    case etMoney: {
      TValueType T = ClassifyValue(Result);
      // Taken as the same digits typed would give, never through a double (which holds about 15
      // of them): a number shape only (a minus in front, digits, one decimal separator), and no
      // more decimals than typing lets in; anything else is refused whole.
      const size_t Dec = Result.find(FormatSettings.DecimalSeparator);
      // With a precision of 2, "1.234" has 3 decimals and is too long. A negative precision sets
      // no limit.
      const bool LongFraction = Precision_ >= 0 && Dec != std::string::npos &&
                                Result.size() - Dec - 1 > static_cast<size_t>(Precision_);
      std::string Fixed;
      // Only the verdict on the shape is used. The text that goes in is Result itself, so no digit
      // is added or rounded here.
      const bool Number = FixedDecimalText(Result, std::max<int>(Precision_, 0), false, Fixed);
      bool Refuse = T == vtOther || T == vtHex || LongFraction || !Number ||
                    (Precision_ == 0 && Clip.find(FormatSettings.DecimalSeparator) != std::string::npos) ||
                    (!Signed_ && Result.find('-') != std::string::npos);
      if (!Refuse) {
        Put(Result, false);
        if (EditType_ == etMoney) FormatMoneyLive();
        SetModifiedState(true);
      }
      break;
    }
    // The case types convert what is inserted instead of refusing it. The whole value is
    // converted, not just the new piece.
    case etUppercase: Put(AnsiUpperCase(Result), false); break;
    case etLowerCase: Put(AnsiLowerCase(Result), false); break;
    case etMixedCase: Put(CapitalizeName(Result), false); break;
    case etAlphaNumeric:
      if (All([](unsigned char C) { return IsAsciiAlnum(static_cast<char>(C)); })) Put(Result, true);
      break;
    case etValidChars: {
      bool Ok = true;
      // The test goes by code points, so a character of several bytes is looked up as a whole and
      // not byte by byte.
      for (char32_t U : Utf8ToCodePoints(Result))
        if (ValidChars_.find(Utf8FromCodePoint(U)) == std::string::npos) Ok = false;
      if (Ok) Put(Result, true);
      break;
    }
    case etRange:
    case etHex: break;
  }
  // The money format may change the length of the text, and the positions computed earlier then no
  // longer fit. A longer amount is therefore selected as a whole.
  if (EditType_ == etMoney && ULen(GetText()) > 3) {
    SelectValue();
  } else {
    Perform(EM_SETSEL, static_cast<WPARAM>(NewSelS), NewSelS + NewSelL);
  }
  if (EditType_ == etString || EditType_ == etUppercase || EditType_ == etMixedCase ||
      EditType_ == etLowerCase || EditType_ == etPassword)
    SetModifiedState(true);
  return Taken;
}

// ---------------------------------------------------------------------------------------------
// Focus

void TAdvEdit::FocusGained() {
  // Kept for Escape, which puts this text back.
  FocusText_ = GetText();
  if (FocusColor_ != clNone) {
    TColor Keep = NormalColor_;
    TControl::SetColor(FocusColor_);
    NormalColor_ = Keep;
  }
  if (!(ErrorState_ && ShowError_) && !ShowModified_) {
    // A font colour set while the edit had no focus is taken over as the normal one. The link
    // colour is left out, as it would otherwise remain after the link look has gone.
    if (NormalFontColor_ != Font_->GetColor() && !URLLook_) NormalFontColor_ = Font_->GetColor();
    if (!ShowsURL() && FocusFontColor_ != clNone) FontColor(FocusFontColor_);
  }
  if (GetAutoSelect()) SelectValue();
  else if (EditType_ == etFloat || EditType_ == etMoney) CaretToDecimal();
  if (FocusLabel_ && Label_) Label_->GetFont()->SetStyle(TFontStyles(Label_->GetFont()->GetStyle()).Include(fsBold));
  // The widening is taken back when the focus goes. The flag keeps a window made anew for the
  // alignment from widening the edit a second time.
  if (FocusWidthInc_ > 0 && !FocusAlignChanging_) SetWidth(GetWidth() + FocusWidthInc_);
  SavedEditAlign_ = EditAlign_;
  if (FocusAlign_ != eaDefault && FocusAlign_ != EditAlign_) {
    // Changing the alignment may make the window anew, which moves the focus away and back. While
    // the flag is set, WndProc leaves out the focus handling for those messages.
    FocusAlignChanging_ = true;
    SetEditAlign(FocusAlign_);
    FocusAlignChanging_ = false;
  }
  if ((!EmptyText_.empty() && GetText().empty()) || FocusBorder_ || FocusBorderColor_ != clNone) {
    if (GetBorderStyle() == bsNone) ApplyTextMargins();
    Invalidate();
  }
}

void TAdvEdit::FocusLost(HWND NewFocus) {
  // The popup closes with the focus unless the focus goes to the popup or to its list. Without
  // this exception a click on an entry would close the list before the entry is chosen.
  if (LookupPopup_ && LookupPopup_->GetVisible() &&
      !(LookupPopup_->HandleAllocated() && (NewFocus == LookupPopup_->GetHandle() ||
                                            (LookupList_->HandleAllocated() && NewFocus == LookupList_->GetHandle()))))
    LookupPopup_->ReleaseHandle();
  if (!ErrorState_ && GetColor() != NormalColor_) TControl::SetColor(NormalColor_);
  if (!(ErrorState_ && ShowError_) && !ShowModified_ && !ShowsURL()) FontColor(NormalFontColor_);
  if (FocusLabel_ && Label_) Label_->GetFont()->SetStyle(TFontStyles(Label_->GetFont()->GetStyle()).Exclude(fsBold));
  if ((EditType_ == etFloat || EditType_ == etMoney) && Precision_ > 0 &&
      !(GetText().empty() && AllowNumericNullValue_)) {
    // Bringing the number into its fixed form is not an edit by the user, so the modified state
    // from before is put back afterwards.
    bool Was = ModifiedState_;
    // The typed digits stay: a double holds only about 15 of them.
    std::string Fixed;
    if (FixedDecimalText(GetText(), Precision_, false, Fixed)) {
      SetText(Fixed);
      if (EditType_ == etMoney) FormatMoneyLive();
    } else {
      SetValueAsFloat(GetValueAsFloat());
    }
    SetModifiedState(Was);
  }
  // An empty number becomes zero unless an empty one is allowed. This comes before the validation,
  // so the handler sees the value that stays.
  if (EditType_ == etNumeric && GetText().empty() && !AllowNumericNullValue_) SetText("0");
  if ((EditType_ == etFloat || EditType_ == etMoney) && GetText().empty() && !AllowNumericNullValue_) SetValueAsFloat(0);
  ValidateValue(GetText());
}

// Both ends of the selection inside the value, the caret keeping its end: a caret in the prefix
// goes to the value's start, one in the suffix to its end, and a selection is cut where it leaves
// the value (one wholly in the suffix, as a double click there makes, becomes the value's end).
void TAdvEdit::KeepSelectionInValue() {
  if (Prefix_.empty() && Suffix_.empty()) return;
  const int Lp = PrefixLen(), Last = Lp + ULen(GetText());
  const int Caret = GetCaretPos(), SelS = GetSelStart();
  // The anchor is the end of the selection opposite the caret. With a prefix of 2, a value of 5
  // and a selection from 0 to 4 whose caret is at 0, the anchor is 4 and the result runs from 4
  // back to 2.
  const int Anchor = Caret == SelS ? SelS + GetSelLength() : SelS;
  const int A = std::clamp(Anchor, Lp, Last), C = std::clamp(Caret, Lp, Last);
  if (A != Anchor || C != Caret) Perform(EM_SETSEL, static_cast<WPARAM>(A), C);
}

void TAdvEdit::HintShow(TMessage& M) {
  auto* HI = reinterpret_cast<THintInfo*>(M.LParam);
  if (!HI || !HintShowLargeText_ || IsPassword()) return;
  TCanvas Measure;
  Measure.GetFont()->Assign(Font_.get());
  // A value wider than the edit is shown in full as its hint, placed over the edit's own upper
  // left corner. A value that fits leaves the hint as the base class prepared it.
  if (Measure.TextWidth(GetText()) > GetWidth()) {
    HI->HintStr = GetText();
    HI->HintPos = ClientToScreen({0, 0});
  }
}

// ---------------------------------------------------------------------------------------------
// Messages

void TAdvEdit::WndProc(TMessage& M) {
  // A press inside the selection waits for a move (a drag) or a release; it holds the mouse
  // until then.
  const auto EndDragWait = [this] {
    DragPending_ = false;
    // The mouse is released only if this window holds it, so another control's capture is left
    // alone.
    if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  };
  switch (M.Msg) {
    case WM_CHAR:
      // What a key edits is the value: a selection that a drag left reaching into the prefix or
      // the suffix (its release missed) loses that part first.
      KeepSelectionInValue();
      HandleChar(M);
      return;
    case WM_KEYDOWN: {
      KeepSelectionInValue();
      if (HandleKeyDown(M)) return;
      // Read again after HandleKeyDown, which may have changed the key to 0 or to Tab.
      auto Key = static_cast<Word>(M.WParam);
      // The version, size and caret from before the deletion are kept, because the rule for names
      // needs to know afterwards what the base class has changed.
      const unsigned Before = GetTextVersion();
      const size_t Size = TControl::GetText().size();
      const int SelS = GetSelStart();
      // OnKeyDown may free the edit (an in-place edit done with Return or Escape).
      TComponentWatch Watch(this);
      TCustomEdit::WndProc(M);
      if (Watch.Gone()) return;
      if (Key == VK_DELETE && EditType_ == etMoney) FormatMoneyLive();
      if (Key == VK_DELETE && EditType_ == etMixedCase) NameRuleAfterEdit(SelS, Size, Before, false);
      // A word move (Ctrl+Left, Ctrl+Right, with Shift too) stops at the value's ends.
      KeepSelectionInValue();
      return;
    }
    case WM_GETDLGCODE:
      TCustomEdit::WndProc(M);
      // The window is multi-line only for its formatting rectangle: Tab and Enter navigate.
      M.Result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
      return;
    case CM_WANTSPECIALKEY: {
      auto Key = static_cast<Word>(M.WParam);
      TCustomForm* F = GetParentForm(this);
      bool Preview = F && F->GetKeyPreview();
      // Escape puts back the text from when the focus came and passes the key on to the parent. A
      // form with key preview sees the key itself, so nothing is undone here then.
      if (Key == VK_ESCAPE && CanUndo_Adv_ && !Preview) {
        SetText(FocusText_);
        FontColor(FocusFontColor_);
        SelectValue();
        SetModifiedState(false);
        if (GetParent() && GetParent()->HandleAllocated()) {
          PostMessage(GetParent()->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
          PostMessage(GetParent()->GetHandle(), WM_KEYUP, VK_ESCAPE, 0);
        }
      } else if (Key == VK_RETURN && !Preview && GetParent() && GetParent()->Focused()) {
        PostMessage(GetParent()->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
        PostMessage(GetParent()->GetHandle(), WM_KEYUP, VK_RETURN, 0);
      }
      break;
    }
    case WM_CLEAR:
      KeepSelectionInValue();
      break;
    case WM_COPY:
    case WM_CUT: {
      KeepSelectionInValue();
      auto& Ev = M.Msg == WM_COPY ? OnClipboardCopy : OnClipboardCut;
      if (Ev) {
        bool Allow = true;
        // The handler receives the selected part of the value. The selection start counts in the
        // window text, so the prefix length is taken off. A refusal ends the message here, and
        // nothing is copied or cut.
        Ev(this, USub(GetText(), GetSelStart() - PrefixLen(), GetSelLength()), Allow);
        if (!Allow) return;
      }
      break;
    }
    case WM_PASTE:
      HandlePaste();
      return;
    case WM_SETFOCUS: {
      // Re-creating the window for a focus alignment moves the focus away and back: no looks change.
      if (InLoading() || FocusAlignChanging_) break;
      TComponentWatch Watch(this);
      TCustomEdit::WndProc(M);
      if (!Watch.Gone()) FocusGained();
      return;
    }
    case WM_KILLFOCUS: {
      if (InLoading() || FocusAlignChanging_) break;
      // The number format and the validation are done before the base class handles the message,
      // so OnExit already finds the final value.
      FocusLost(reinterpret_cast<HWND>(M.WParam));
      // OnExit may free the edit.
      TComponentWatch Watch(this);
      TCustomEdit::WndProc(M);
      if (Watch.Gone()) return;
      if (FocusBorder_) Invalidate();
      if (!FocusAlignChanging_) {
        // Takes back the width that FocusGained added, and below it the alignment.
        if (FocusWidthInc_ > 0) SetWidth(GetWidth() - FocusWidthInc_);
        if (SavedEditAlign_ != EditAlign_ && FocusAlign_ != eaDefault) {
          FocusAlignChanging_ = true;
          SetEditAlign(SavedEditAlign_);
          FocusAlignChanging_ = false;
        }
        if (!EmptyText_.empty() && GetText().empty()) Invalidate();
        if (Lookup_->GetEnabled() && Lookup_->GetHistory() && !IsPassword()) {
          std::string T = Trim(GetText());
          // The history takes each new text once, without outer spaces. It adds nothing to the
          // value list.
          if (!T.empty() && Lookup_->GetDisplayList()->IndexOf(T) < 0) Lookup_->GetDisplayList()->Add(T);
        }
        if (ErrorMarkerLen_ > 0) Invalidate();
      }
      return;
    }
    case WM_LBUTTONDOWN: {
      // The first click only brings the focus; a link opens on a click in an edit that already has
      // it. The handler can forbid the opening, and the click is then treated like any other.
      if (Focused() && URLLook_ && ShowURL_) {
        bool Show = true;
        if (OnURLClick) OnURLClick(this, GetText(), Show);
        if (Show) ShellOpenLink(GetText());
      }
      int C = CharAt(LParamToPoint(M.LParam));
      int SelS = GetSelStart(), SelL = GetSelLength();
      if (SelL > 0 && C >= SelS && C <= SelS + SelL && Focused()) {
        // A press inside the selection keeps it: a drag may follow. The release ends the wait
        // wherever it comes.
        DragPending_ = true;
        // The press is not passed on, as the control would drop the selection at once. With the
        // mouse captured, the release arrives here even outside the edit.
        SetCapture(GetHandle());
        return;
      }
      break;
    }
    case WM_MOUSEMOVE: {
      TCustomEdit::WndProc(M);
      // The release went elsewhere: a move with the button up drags nothing.
      if (DragPending_ && !(M.WParam & MK_LBUTTON)) EndDragWait();
      if (GetSelLength() > 0 && DragPending_ && OleDropSource_ && !IsPassword()) {
        std::string Sel = GetSelText();
        // The drag runs until the drop and calls the drop target from within. The flag lets
        // DropTextAt recognise a drop from this same edit while that happens.
        DragFromSelf_ = true;
        DroppedOntoSelection_ = false;
        int Effect = DROPEFFECT_NONE;
        int R = AdvEdDD::StartTextDrag(Sel, "", DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect);
        DragFromSelf_ = false;
        // Only a drop that took the text as a move takes it away from here.
        if (GetKeyState(VK_CONTROL) >= 0 && R == DRAGDROP_S_DROP && (Effect & DROPEFFECT_MOVE) &&
            !DroppedOntoSelection_) {
          ClearSelection();
          HideDropCaret();
          Invalidate();
        }
        EndDragWait();
        DroppedOntoSelection_ = false;
      }
      return;
    }
    case WM_LBUTTONUP:
      if (DragPending_) {
        EndDragWait();
        // Released without a drag, the press was a plain click: the caret goes to that place and
        // the selection, kept until now, is dropped.
        SetSelStart(CharAt(LParamToPoint(M.LParam)));
        SetSelLength(0);
      }
      {
        // A click's handler may free the edit.
        TComponentWatch Watch(this);
        TCustomEdit::WndProc(M);
        if (!Watch.Gone()) KeepSelectionInValue();
      }
      return;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the release will not come here.
      DragPending_ = false;
      break;
    case CM_MOUSEENTER:
      if (GetEnabled()) {
        MouseInside_ = true;
        if (FocusBorder_) Invalidate();
      }
      if (AutoFocus_ && !InDesign() && CanFocus()) {
        // The focus fires OnEnter, which may free the edit.
        TComponentWatch Watch(this);
        SetFocus();
        if (Watch.Gone()) return;
      }
      TCustomEdit::WndProc(M);
      return;
    case CM_MOUSELEAVE:
      if (MouseInside_) {
        MouseInside_ = false;
        if (FocusBorder_) Invalidate();
      }
      TCustomEdit::WndProc(M);
      return;
    case CM_CANCELMODE:
      // Something else takes over the input, so a waiting drag ends and the popup closes.
      EndDragWait();
      if (LookupPopup_) LookupPopup_->ReleaseHandle();
      break;
    case CM_HINTSHOW: {
      TComponentWatch Watch(this);
      TCustomEdit::WndProc(M);
      // The base class fills in the hint first; the long text then replaces it.
      if (!Watch.Gone()) HintShow(M);
      return;
    }
    case CM_FONTCHANGED:
      TCustomEdit::WndProc(M);
      if (Label_ && (InDesign() || InLoading())) Label_->GetFont()->Assign(Font_.get());
      // The flat inset depends on the height of the font's line, so a new font needs a new
      // rectangle.
      ApplyTextMargins();
      return;
    case CM_PARENTFONTCHANGED:
      TCustomEdit::WndProc(M);
      if (Label_ && GetParentFont()) Label_->GetFont()->Assign(Font_.get());
      return;
    case WM_SIZE:
      // A size change resets the formatting rectangle: put ours back.
      TCustomEdit::WndProc(M);
      ApplyTextMargins();
      return;
    case CM_VISIBLECHANGED:
      TCustomEdit::WndProc(M);
      if (Label_) Label_->SetVisible(GetVisible());
      return;
    default: break;
  }
  TCustomEdit::WndProc(M);
}
