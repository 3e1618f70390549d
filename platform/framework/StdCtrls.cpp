// Shared pieces of the standard controls, the buttons (push, check, radio), the label and the
// scroll bar.
#include "platform/framework/StdCtrls.h"

#include <algorithm>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Clipbrd.h"

// ---- Clipboard of the edits ----
// The edits share the application's clipboard, so text copied in one is there for other
// programs and text copied elsewhere pastes.

namespace {

// What a paste was asked over; a late answer is applied only where all of it still holds.
struct TPasteMoment {
  HWND Focus;
  // The full text is compared, so an edit made while the answer was pending cancels the paste.
  std::string Text;
  // The packed start and end that EM_GETSEL returns, so a moved caret counts as a change too.
  LRESULT Sel;
  // One CM_EDITSESSION answer per parent, innermost first. Moving the edit to a different depth
  // changes the length and so breaks the match.
  std::vector<LRESULT> Sessions;
  bool operator==(const TPasteMoment&) const = default;
};

TPasteMoment MomentOf(TControl* Edit) {
  TPasteMoment M{GetFocus(), Edit->GetText(), Edit->Perform(EM_GETSEL, 0, 0), {}};
  for (TWinControl* P = Edit->GetParent(); P; P = P->GetParent()) M.Sessions.push_back(P->Perform(CM_EDITSESSION, 0, 0));
  return M;
}

}  // namespace

// The moment is captured when the paste is asked for, and the callback takes a second one to
// compare. WM_PASTE is sent only if focus, text, selection and parent sessions are all unchanged.
bool EditClipboardReady(TControl* Edit) {
  return Clipboard()->ReadyFor(Edit, [Edit, Asked = MomentOf(Edit)] {
    if (MomentOf(Edit) == Asked) Edit->Perform(WM_PASTE);
  });
}
bool EditClipboardHasText() { return Clipboard()->HasFormat(CF_TEXT); }
std::string EditClipboardGetText() { return Clipboard()->GetAsText(); }
void EditClipboardSetText(const std::string& Text) { Clipboard()->SetAsText(Text); }

// A child window tells its parent with WM_COMMAND, carrying its id and handle. A control without a
// window, or whose window is no child, gets CN_COMMAND directly, the message the buttons' own
// WndProc turns into a click.
void SendCommandNotify(TWinControl* Control, UINT Code) {
  HWND H = Control->HandleAllocated() ? Control->GetHandle() : nullptr;
  HWND P = H ? ::GetParent(H) : nullptr;
  if (H && P && (GetWindowLongPtr(H, GWL_STYLE) & WS_CHILD)) {
    auto Id = static_cast<int>(GetWindowLongPtr(H, GWL_ID));
    SendMessage(P, WM_COMMAND, MakeWParam(Id, static_cast<int>(Code)), reinterpret_cast<LPARAM>(H));
  } else {
    Control->Perform(CN_COMMAND, MakeWParam(0, static_cast<int>(Code)), reinterpret_cast<LPARAM>(H));
  }
}

// Several flags may be set together: ODS_SELECTED with ODS_FOCUS gives odSelected and odFocused.
// Bits not listed here are dropped.
TOwnerDrawState OwnerDrawStateFromODS(UINT S) {
  TOwnerDrawState R;
  if (S & ODS_SELECTED) R.Include(odSelected);
  if (S & ODS_GRAYED) R.Include(odGrayed);
  if (S & ODS_DISABLED) R.Include(odDisabled);
  if (S & ODS_CHECKED) R.Include(odChecked);
  if (S & ODS_FOCUS) R.Include(odFocused);
  if (S & ODS_DEFAULT) R.Include(odDefault);
  if (S & ODS_HOTLIGHT) R.Include(odHotLight);
  if (S & ODS_NOACCEL) R.Include(odNoAccel);
  if (S & ODS_NOFOCUSRECT) R.Include(odNoFocusRect);
  if (S & ODS_COMBOBOXEDIT) R.Include(odComboBoxEdit);
  return R;
}

namespace StdCtrlsDetail {

// Draws the face and returns the area left for the contents, so callers need not know the border
// widths. R is a copy and the caller's rectangle stays as it was.
TRect DrawButtonFace(TCanvas* C, TRect R, bool Pushed, bool IsDefault, bool Flat) {
  if (IsDefault) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clWindowFrame);
    C->FrameRect(R);
    // The default frame takes one pixel from every side, and the rest of the face is drawn inside
    // it.
    R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  }
  if (Flat) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(R);
    TRect E = R;
    if (Pushed) DrawEdge(C, E, BDR_SUNKENOUTER, BF_RECT);
    return Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  }
  if (Pushed && IsDefault) {
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(R);
    C->GetBrush()->SetColor(clBtnShadow);
    C->FrameRect(R);
    // Left and top lose two pixels but right and bottom one, which moves the contents towards the
    // lower right. A pushed 75 by 25 default button has 1,1,74,24 left after its frame and returns
    // 3,3,73,23.
    return Rect(R.Left + 2, R.Top + 2, R.Right - 1, R.Bottom - 1);
  }
  TRect F = R;
  // DFCS_ADJUSTRECT makes the call shrink F to the inside of the border, and that is what gets
  // returned.
  DrawFrameControl(C, F, DFC_BUTTON, DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0) | DFCS_ADJUSTRECT);
  return F;
}

// Gives the caption as it is read: "&File" becomes "File" and "A && B" becomes "A & B". A single
// ampersand at the end is dropped.
std::string StripAccel(const std::string& S) {
  std::string R;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '&') {
      // The extra step skips the second ampersand, which would otherwise be taken as the start of
      // another mark.
      if (i + 1 < S.size() && S[i + 1] == '&') R += '&', ++i;
      continue;
    }
    R += S[i];
  }
  return R;
}

}  // namespace StdCtrlsDetail

using namespace StdCtrlsDetail;

// ---- TButtonControl ----

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  // csCaptureMouse matters to the click: WndProc accepts a release only while this window holds
  // the mouse capture.
  ControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse};
  TabStop_ = true;
  Color_ = clBtnFace;
  ParentColor_ = false;
}

namespace {

// Checked reaches a check box or radio button that shows the action's state.
class TButtonControlActionLink : public TControlActionLink {
 public:
  explicit TButtonControlActionLink(TButtonControl* AClient) : TControlActionLink(AClient), Button_(AClient) {}
  std::string ClassName() const override { return "TButtonControlActionLink"; }
  // The link holds while button and action show the same state. A button that was switched on its
  // own no longer matches, so the action leaves it alone.
  bool IsCheckedLinked() override {
    auto* A = dynamic_cast<TCustomAction*>(Action_);
    return A && Button_->GetActionChecked() == A->GetChecked();
  }
  void SetChecked(bool V) override {
    // The test compares against the action's current value, so this has to be called before the
    // action stores V. Afterwards the two would differ and the change would not reach the button.
    if (IsCheckedLinked()) Button_->SetActionChecked(V);
  }

 private:
  TButtonControl* Button_;
};

}  // namespace

TControlActionLink* TButtonControl::CreateActionLink() { return new TButtonControlActionLink(this); }

// Shows the action's state without raising a click: SetState and SetChecked skip Click while
// ClicksDisabled_ is set. The earlier value is restored instead of false, so nested calls keep the
// outer block in force.
void TButtonControl::SetActionChecked(bool V) {
  const bool was = ClicksDisabled_;
  ClicksDisabled_ = true;
  TComponentWatch Watch(this);
  try {
    SetCheckedState(V);
  } catch (...) {
    // Handlers may have freed the button, and then the flag must not be written. The exception
    // goes on to the caller either way.
    if (!Watch.Gone()) ClicksDisabled_ = was;
    throw;
  }
  if (!Watch.Gone()) ClicksDisabled_ = was;
}

void TButtonControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  TComponentWatch Watch(this);
  TWinControl::ActionChange(Sender, CheckDefaults);
  if (Watch.Gone()) return;
  // With CheckDefaults, a button that is already checked keeps its state; otherwise the action's
  // value is taken.
  if (auto* A = dynamic_cast<TCustomAction*>(Sender); A && (!CheckDefaults || !GetActionChecked()))
    SetActionChecked(A->GetChecked());
}

void TButtonControl::SetWordWrap(bool V) {
  WordWrap_ = V;
  Invalidate();
}

// A disabled caption is drawn twice, in the highlight colour one pixel down and right and then in
// the shadow colour on top, which looks engraved. The clear brush keeps the second pass from
// painting over the first.
void TButtonControl::DrawCaption(TCanvas* C, TRect R, Cardinal Flags, bool Enabled) {
  C->GetFont()->Assign(Font_.get());
  C->GetBrush()->SetStyle(bsClear);
  if (!Enabled) {
    TRect R1 = Rect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
    C->GetFont()->SetColor(clBtnHighlight);
    DrawText(C, Text_, R1, Flags);
    C->GetFont()->SetColor(clBtnShadow);
  }
  DrawText(C, Text_, R, Flags);
}

void TButtonControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    // Space presses the button; its release clicks (a key repeat changes nothing).
    case WM_KEYDOWN:
      // Bit 30 of LParam is set when the key was already down, so holding Space presses once.
      if (M.WParam == VK_SPACE && !(M.LParam & 0x40000000)) {
        SpaceDown_ = true;
        Pressed_ = true;
        Invalidate();
      }
      break;
    case WM_KEYUP:
      // SpaceDown_ ties the release to a press seen here. Space pressed in another control and
      // released in this one does not click, and WM_KILLFOCUS clears the flag when focus leaves in
      // between.
      if (M.WParam == VK_SPACE && SpaceDown_) {
        SpaceDown_ = false;
        Pressed_ = false;
        Invalidate();
        // OnKeyUp may free the button: then there is no click.
        TComponentWatch Watch(this);
        // The base class runs first, so OnKeyUp comes before the click.
        TWinControl::WndProc(M);
        if (!Watch.Gone()) SendCommandNotify(this, BN_CLICKED);
        return;
      }
      break;
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as this message, so without it every other fast
    // click would be lost.
    case WM_LBUTTONDBLCLK:
      if (CanFocus() && !Focused()) {
        // OnEnter, or the old control's OnExit, may free the button.
        TComponentWatch Watch(this);
        SetFocus();
        if (Watch.Gone()) return;
      }
      Pressed_ = true;
      Invalidate();
      break;
    case WM_MOUSEMOVE:
      // While the button holds the capture, the pressed look follows the pointer out and back in.
      // The far edges are exclusive: X runs from 0 to 74 on a 75 wide button.
      if ((M.WParam & MK_LBUTTON) && GetCapture() == Handle_ && Handle_) {
        TPoint P = LParamToPoint(M.LParam);
        bool In = P.X >= 0 && P.Y >= 0 && P.X < Width_ && P.Y < Height_;
        if (In != Pressed_) {
          Pressed_ = In;
          Invalidate();
        }
      }
      break;
    case WM_LBUTTONUP: {
      TPoint P = LParamToPoint(M.LParam);
      bool In = P.X >= 0 && P.Y >= 0 && P.X < Width_ && P.Y < Height_;
      // The press is remembered and cleared before the click goes out, so a handler that opens a
      // dialog does not leave the button drawn as pressed. The click also precedes the base
      // class's handling of the release, while the capture is still held.
      bool Was = Pressed_;
      Pressed_ = false;
      Invalidate();
      // The window tells its parent it was clicked: released inside after a press. The click
      // may free the button.
      if (Was && In && GetCapture() == Handle_) {
        TComponentWatch Watch(this);
        SendCommandNotify(this, BN_CLICKED);
        if (Watch.Gone()) return;
      }
      break;
    }
    // Losing the capture cancels the mouse press; a later release then finds Pressed_ false and
    // sends no click.
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      if (Pressed_) {
        Pressed_ = false;
        Invalidate();
      }
      break;
    case WM_KILLFOCUS:
      SpaceDown_ = false;
      Pressed_ = false;
      Invalidate();
      break;
    case WM_SETFOCUS:
      Invalidate();
      break;
    default: break;
  }
  TWinControl::WndProc(M);
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  Width_ = 75;
  Height_ = 25;
}

void TButton::CreateParams(TCreateParams& P) { TButtonControl::CreateParams(P); }

// Default_ is the lasting setting, while Active_ marks the button that Enter presses now. A
// focused TButton takes that role, so Active_ follows V only while focus is elsewhere.
void TButton::SetDefault(bool V) {
  Default_ = V;
  TWinControl* Focus = nullptr;
  if (TCustomForm* F = GetParentForm(this)) Focus = F->GetActiveControl();
  if (!dynamic_cast<TButton*>(Focus)) Active_ = V;
  Invalidate();
}

void TButton::Click() {
  // Set before the inherited Click, so an OnClick handler can still replace the form's result.
  if (TCustomForm* F = GetParentForm(this)) F->SetModalResult(ModalResult_);
  TButtonControl::Click();
}

void TButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      if (HiWord(M.WParam) == BN_CLICKED) Click();
      return;
    case WM_GETDLGCODE:
      M.Result = DLGC_BUTTON | (Active_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    // Enter goes to the active button and Escape to a cancel button, unless Alt or Ctrl is held.
    // Result 1 marks the key as used. After Click only the message is touched, since the handler
    // may have freed the button.
    case CM_DIALOGKEY: {
      auto Key = static_cast<Word>(M.WParam);
      TShiftState S = KeyDataToShiftState(M.LParam);
      if (((Key == VK_RETURN && Active_) || (Key == VK_ESCAPE && Cancel_)) && !S.Contains(ssAlt) && !S.Contains(ssCtrl) &&
          CanFocus()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<Word>(M.WParam), Text_) && CanFocus()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_FOCUSCHANGED: {
      auto* C = reinterpret_cast<TWinControl*>(M.LParam);
      // If the newly focused control is a TButton, that one alone is active; otherwise the default
      // button is. With OK as default, focusing Cancel turns OK off and Cancel on, and moving on
      // to an edit reverses both.
      bool A = dynamic_cast<TButton*>(C) ? C == this : Default_;
      if (A != Active_) {
        Active_ = A;
        Invalidate();
      }
      M.Result = 0;
      return;
    }
    default: break;
  }
  TButtonControl::WndProc(M);
}

void TButton::PaintWindow(HDC DC) {
  TRect R = GetClientRect();
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(Color_);
  DC->FillRect(R);
  TRect F = DrawButtonFace(DC, R, Pressed_, Active_, false);
  // The caption moves one pixel down and right with the pressed face.
  if (Pressed_) F = Rect(F.Left + 1, F.Top + 1, F.Right + 1, F.Bottom + 1);
  Cardinal Flags = DT_CENTER | DT_VCENTER | (WordWrap_ ? DT_WORDBREAK : DT_SINGLELINE);
  // DT_VCENTER works for a single line only, so wrapped text is measured and moved down by half
  // the spare height. Text 13 high in a 21 high area starts 4 lower; text that is too tall starts
  // at the top.
  if (WordWrap_) {
    TRect M = F;
    DrawText(DC, Text_, M, Flags | DT_CALCRECT);
    int Off = (F.Height() - M.Height()) / 2;
    F.Top += std::max(0, Off);
  }
  DrawCaption(DC, F, Flags, IsEnabledAll());
  if (Focused()) {
    TRect FR = Rect(R.Left + 4, R.Top + 4, R.Right - 4, R.Bottom - 4);
    DC->GetBrush()->SetColor(clBtnFace);
    DC->GetFont()->SetColor(clBlack);
    DC->DrawFocusRect(FR);
  }
}

// ---- Check box ----

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  Width_ = 97;
  Height_ = 17;
}

// Assigning the current state does nothing. A real change raises Click even when it comes from
// code, unless ClicksDisabled_ is set, and it does so last, so OnClick sees the new state.
void TCustomCheckBox::SetState(TCheckBoxState V) {
  if (State_ == V) return;
  State_ = V;
  Invalidate();
  if (!ClicksDisabled_) Click();
}

void TCustomCheckBox::SetAlignment(TAlignment V) {
  Alignment_ = V;
  Invalidate();
}

// With AllowGrayed_ the order is unchecked, grayed, checked, unchecked; without it the first step
// goes straight to checked. A grayed box always goes to checked, also when code set it gray.
void TCustomCheckBox::Toggle() {
  switch (State_) {
    case cbUnchecked: SetState(AllowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      // Click is not called here: Toggle changes the state and SetState raises it.
      if (HiWord(M.WParam) == BN_CLICKED) Toggle();
      return;
    case WM_GETDLGCODE: M.Result = DLGC_BUTTON; return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<Word>(M.WParam), Text_) && CanFocus()) {
        SetFocus();
        // A focus handler may have sent the focus elsewhere; then the accelerator leaves the state
        // alone.
        if (Focused()) Toggle();
        M.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TButtonControl::WndProc(M);
}

namespace {
// Box or circle beside a caption, the caption left or right of it.
void PaintCheckLike(TButtonControl* Self, HDC DC, TRect R, TColor Back, Cardinal BoxState, bool RightBox,
                    const std::string& Caption, TFont* Font, bool Enabled, bool Focused) {
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(Back);
  DC->FillRect(R);
  int Box = 13;
  // The 13 pixel box is centred vertically: in a 17 high control it starts at 2. The caption
  // starts 4 pixels past the box, at 17.
  int Y = R.Top + (R.Height() - Box) / 2;
  TRect B = RightBox ? Rect(R.Right - Box, Y, R.Right, Y + Box) : Rect(R.Left, Y, R.Left + Box, Y + Box);
  DrawFrameControl(DC, B, DFC_BUTTON, BoxState | (Enabled ? 0 : DFCS_INACTIVE));
  DC->GetFont()->Assign(Font);
  TRect T = RightBox ? Rect(R.Left, R.Top, R.Right - Box - 4, R.Bottom) : Rect(R.Left + Box + 4, R.Top, R.Right, R.Bottom);
  // Measured apart from T, so that the focus rectangle can hug the text while the caption keeps
  // the full width.
  TRect Calc = T;
  DrawText(DC, Caption, Calc, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
  DC->GetBrush()->SetStyle(bsClear);
  if (!Enabled) {
    TRect T1 = Rect(T.Left + 1, T.Top + 1, T.Right + 1, T.Bottom + 1);
    DC->GetFont()->SetColor(clBtnHighlight);
    DrawText(DC, Caption, T1, DT_SINGLELINE | DT_VCENTER);
    DC->GetFont()->SetColor(clBtnShadow);
  }
  DrawText(DC, Caption, T, DT_SINGLELINE | DT_VCENTER);
  if (Focused && !Caption.empty()) {
    int H = Calc.Height();
    int Top = T.Top + (T.Height() - H) / 2;
    // One pixel of air around the text, but never past the caption area's right edge, so a long
    // caption is not framed outside the control.
    TRect F = Rect(T.Left - 1, Top - 1, std::min(T.Right, T.Left + Calc.Width() + 1), Top + H + 1);
    DC->GetBrush()->SetColor(Back);
    DC->GetFont()->SetColor(clBlack);
    DC->DrawFocusRect(F);
  }
  (void)Self;
}
}  // namespace

void TCustomCheckBox::PaintWindow(HDC DC) {
  Cardinal S = DFCS_BUTTONCHECK;
  if (State_ == cbChecked) S |= DFCS_CHECKED;
  // Replaces the flags rather than adding to them, because the three-state box is a different
  // frame type. The pressed flag must therefore come after it.
  if (State_ == cbGrayed) S = DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (Pressed_) S |= DFCS_PUSHED;
  // Alignment_ places the caption: taLeftJustify puts the text on the left and so the box on the
  // right.
  PaintCheckLike(this, DC, GetClientRect(), Color_, S, Alignment_ == taLeftJustify, Text_, Font_.get(), IsEnabledAll(), Focused());
}

// ---- Radio button ----

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  Width_ = 113;
  Height_ = 17;
}

// Checking one button unchecks the other radio buttons with the same parent, so a parent holds one
// group. The siblings change before Click, and the handler finds a single button checked. Setting
// the value it already has raises nothing.
void TRadioButton::SetChecked(bool V) {
  if (Checked_ == V) return;
  Checked_ = V;
  // Tab stops at the checked button only, which makes the group one stop in the tab order.
  SetTabStop(V);
  Invalidate();
  if (V) {
    if (Parent_) {
      for (int i = 0; i < Parent_->GetControlCount(); ++i) {
        auto* R = dynamic_cast<TRadioButton*>(Parent_->GetControls(i));
        if (R && R != this && R->Checked_) {
          R->ClicksDisabled_ = true;
          // This call does not spread further: with false, SetChecked neither visits siblings nor
          // clicks.
          R->SetChecked(false);
          R->ClicksDisabled_ = false;
        }
      }
    }
    if (!ClicksDisabled_) Click();
  }
}

void TRadioButton::SetAlignment(TAlignment V) {
  Alignment_ = V;
  Invalidate();
}

void TRadioButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      // A click can only switch the button on, and one on a checked button has no effect, OnClick
      // included.
      if (HiWord(M.WParam) == BN_CLICKED) SetChecked(true);
      return;
    case WM_GETDLGCODE: M.Result = DLGC_BUTTON | DLGC_RADIOBUTTON; return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<Word>(M.WParam), Text_) && CanFocus()) {
        SetFocus();
        SetChecked(true);
        M.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TButtonControl::WndProc(M);
}

void TRadioButton::PaintWindow(HDC DC) {
  Cardinal S = DFCS_BUTTONRADIO | (Checked_ ? DFCS_CHECKED : 0) | (Pressed_ ? DFCS_PUSHED : 0);
  PaintCheckLike(this, DC, GetClientRect(), Color_, S, Alignment_ == taLeftJustify, Text_, Font_.get(), IsEnabledAll(), Focused());
}

// ---- Label ----

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // csOpaque also serves as the storage of the transparency setting, which SetTransparent switches
  // through this flag.
  ControlStyle.Include(csOpaque);
  ControlStyle.Include(csReplicatable);
  Width_ = 65;
  Height_ = 17;
  AutoSize_ = true;
  ParentColor_ = true;
  Color_ = clBtnFace;
}

// Painting and measuring both start from these flags, so wrapping and accelerator marks count the
// same in the size and in the drawing.
Cardinal TCustomLabel::DrawFlags() const {
  Cardinal F = DT_EXPANDTABS;
  if (WordWrap_) F |= DT_WORDBREAK;
  if (Alignment_ == taRightJustify) F |= DT_RIGHT;
  if (Alignment_ == taCenter) F |= DT_CENTER;
  if (!ShowAccelChar_) F |= DT_NOPREFIX;
  return F;
}

// With DT_CALCRECT the text is only measured and R receives its extent; otherwise it is drawn in
// R.
void TCustomLabel::DoDrawText(TRect& R, Cardinal Flags) {
  TCanvas* C = GetCanvas();
  std::string T = Text_;
  // Empty text would measure no height, so a space stands in for it. A lone ampersand shows
  // nothing when it marks an accelerator and is treated alike.
  if ((Flags & DT_CALCRECT) && (T.empty() || (ShowAccelChar_ && T == "&"))) T += " ";
  C->GetFont()->Assign(Font_.get());
  C->GetBrush()->SetStyle(bsClear);
  if (!IsEnabledAll() && !(Flags & DT_CALCRECT)) {
    TRect R1 = Rect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
    C->GetFont()->SetColor(clBtnHighlight);
    DrawText(C, T, R1, Flags);
    C->GetFont()->SetColor(clBtnShadow);
  }
  DrawText(C, T, R, Flags);
}

void TCustomLabel::Paint() {
  TCanvas* C = GetCanvas();
  TRect R = GetClientRect();
  if (!GetTransparent()) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Color_);
    C->FillRect(R);
  }
  Cardinal F = DrawFlags();
  if (Layout_ != tlTop) {
    // Starts as the full client area, so the text wraps at the same width as in the drawing below.
    TRect Calc = R;
    DoDrawText(Calc, F | DT_CALCRECT);
    // In a 50 high label, text 13 high moves down by 37 at the bottom and by 18 when centred. Text
    // taller than the label gives a negative offset and starts above it.
    int Off = R.Height() - Calc.Height();
    if (Layout_ == tlCenter) Off /= 2;
    R.Top += Off;
  }
  DoDrawText(R, F);
}

void TCustomLabel::AdjustSize() {
  // While loading, text, font and bounds may still be arriving, so nothing is fitted yet.
  if (!AutoSize_ || InState(csLoading)) return;
  // Measure on a canvas of our own: the control's canvas has no surface outside painting.
  TCanvas Measure;
  Measure.GetFont()->Assign(Font_.get());
  // Wrapped text keeps the present width and only finds its height. Without wrapping, 100000
  // stands for unlimited width.
  TRect R = Rect(0, 0, WordWrap_ ? Width_ : 100000, 0);
  std::string T = Text_;
  if (T.empty() || (ShowAccelChar_ && T == "&")) T += " ";
  DrawText(&Measure, T, R, (DrawFlags() & ~static_cast<Cardinal>(DT_RIGHT | DT_CENTER)) | DT_CALCRECT);
  // The edge or centre that the text is aligned to stays put. A label at 100, 65 wide, whose text
  // needs 40 moves to 125 when right-aligned and to 112 when centred.
  int X = Left_;
  if (Alignment_ == taRightJustify) X = Left_ + Width_ - R.Width();
  else if (Alignment_ == taCenter) X = Left_ + (Width_ - R.Width()) / 2;
  SetBounds(X, Top_, R.Width(), R.Height());
}

void TCustomLabel::SetAutoSize(bool V) {
  TGraphicControl::SetAutoSize(V);
}

void TCustomLabel::SetAlignment(TAlignment V) {
  Alignment_ = V;
  Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout V) {
  Layout_ = V;
  Invalidate();
}
void TCustomLabel::SetTransparent(bool V) {
  if (V) ControlStyle.Exclude(csOpaque);
  else ControlStyle.Include(csOpaque);
  Invalidate();
}
void TCustomLabel::SetWordWrap(bool V) {
  WordWrap_ = V;
  AdjustSize();
  Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool V) {
  ShowAccelChar_ = V;
  AdjustSize();
  Invalidate();
}
void TCustomLabel::SetFocusControl(TWinControl* V) {
  FocusControl_ = V;
  // Asks V to announce its destruction; Notification then clears FocusControl_ before it can
  // dangle.
  if (V) V->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FocusControl_) FocusControl_ = nullptr;
}

void TCustomLabel::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // The base class handles the change first, and the label is then fitted to the result.
      TGraphicControl::WndProc(M);
      AdjustSize();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      // A label takes no focus itself; its accelerator passes the focus to the linked control.
      // With ShowAccelChar_ off the ampersand is plain text and the key is left to others.
      if (FocusControl_ && IsEnabledAll() && ShowAccelChar_ && IsAccel(static_cast<Word>(M.WParam), Text_) &&
          FocusControl_->CanFocus()) {
        FocusControl_->SetFocus();
        M.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TGraphicControl::WndProc(M);
}

// ---- Scroll bar ----

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  Width_ = 121;
  Height_ = GetSystemMetrics(SM_CYHSCROLL);
  TabStop_ = true;
  ControlStyle = {csFramed, csDoubleClicks, csOpaque, csCaptureMouse};
  Color_ = clBtnFace;
}

void TScrollBar::CreateParams(TCreateParams& P) { TWinControl::CreateParams(P); }

void TScrollBar::SetKind(TScrollBarKind V) {
  if (Kind_ == V) return;
  Kind_ = V;
  // Turning the bar swaps width and height, so 121 by 17 becomes 17 by 121. During loading the
  // bounds are left as they are read.
  if (!InState(csLoading)) SetBounds(Left_, Top_, Height_, Width_);
  Invalidate();
}

// The other setters of range and position end here. A bad range throws before anything is stored,
// so the bar keeps its old values.
void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  if (AMax < AMin) throw EInvalidOperation("Scroll bar property out of range");
  // The position is that of the page's first unit, so the page has to fit below AMax: 0 to 100
  // with a page of 10 stops at 91, and with a page of 0 at 100. The inner max covers a page larger
  // than the range.
  APosition = std::clamp(APosition, AMin, std::max(AMin, AMax - std::max(PageSize_ - 1, 0)));
  bool Changed = APosition != Position_;
  Min_ = AMin;
  Max_ = AMax;
  Position_ = APosition;
  Invalidate();
  // Called after the fields are stored, so OnChange reads the new range and position.
  if (Changed) Change();
}

void TScrollBar::SetPosition(int V) { SetParams(V, Min_, Max_); }

void TScrollBar::SetPageSize(int V) {
  PageSize_ = std::max(0, V);
  // A larger page lowers the highest position, so the present one is limited again and OnChange
  // may fire.
  SetParams(Position_, Min_, Max_);
}

void TScrollBar::Change() {
  TControl::Changed();
  if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode Code, int& Pos) {
  if (OnScroll) OnScroll(this, Code, Pos);
}

// Arrows, track clicks and keys come through here. The step is limited first, then OnScroll may
// alter Pos, and SetPosition limits it again. With a range of 0 to 100, a page of 10 and
// LargeChange_ 10, paging down from 88 stops at 91.
void TScrollBar::DoScroll(int Code) {
  int Pos = Position_;
  int MaxPos = std::max(Min_, Max_ - std::max(PageSize_ - 1, 0));
  switch (Code) {
    case SB_LINEUP: Pos -= SmallChange_; break;
    case SB_LINEDOWN: Pos += SmallChange_; break;
    case SB_PAGEUP: Pos -= LargeChange_; break;
    case SB_PAGEDOWN: Pos += LargeChange_; break;
    case SB_TOP: Pos = Min_; break;
    case SB_BOTTOM: Pos = MaxPos; break;
    default: break;
  }
  Pos = std::clamp(Pos, Min_, MaxPos);
  // OnScroll may free the bar.
  TComponentWatch Watch(this);
  // The cast needs TScrollCode to use the same numbers as the SB_ codes.
  Scroll(static_cast<TScrollCode>(Code), Pos);
  if (!Watch.Gone()) SetPosition(Pos);
}

TRect TScrollBar::ArrowRect(bool First) const {
  bool H = Kind_ == sbHorizontal;
  // Arrows are square until the bar gets too short, then each takes half: a 121 by 17 bar has 17
  // pixel arrows, a 20 by 17 one 10 pixel arrows that meet in the middle.
  int S = H ? std::min(Height_, Width_ / 2) : std::min(Width_, Height_ / 2);
  if (H) return First ? Rect(0, 0, S, Height_) : Rect(Width_ - S, 0, Width_, Height_);
  return First ? Rect(0, 0, Width_, S) : Rect(0, Height_ - S, Width_, Height_);
}

int TScrollBar::TrackLength() const {
  bool H = Kind_ == sbHorizontal;
  return (H ? Width_ : Height_) - 2 * (H ? ArrowRect(true).Width() : ArrowRect(true).Height());
}

// An empty rectangle means no thumb, and painting and mouse handling test for that. It is returned
// for a disabled bar, a single-value range or a track of 8 pixels or less.
TRect TScrollBar::ThumbRect() const {
  bool H = Kind_ == sbHorizontal;
  int Track = TrackLength();
  int Range = Max_ - Min_ + 1;
  if (Track <= 8 || Range <= 1 || !IsEnabledAll()) return Rect(0, 0, 0, 0);
  int Thick = H ? Height_ : Width_;
  // With a page, the thumb's share of the track is the page's share of the range, but at least 8
  // pixels; without one it is as long as the bar is thick.
  int Size = PageSize_ > 0 ? std::max(8, Track * PageSize_ / Range) : std::min(Thick, Track);
  int Span = std::max(1, Range - std::max(PageSize_, 1));
  // On a 121 by 17 bar with 0 to 100, a page of 10 and position 91, the track is 87, the thumb 8
  // and Span 91. Off is 79 * 91 / 91 = 79, so the thumb runs from 96 to 104, right up to the
  // second arrow.
  int Off = (Track - Size) * (Position_ - Min_) / Span;
  int A = (H ? ArrowRect(true).Width() : ArrowRect(true).Height()) + Off;
  return H ? Rect(A, 0, A + Size, Height_) : Rect(0, A, Width_, A + Size);
}

void TScrollBar::PaintWindow(HDC DC) {
  bool H = Kind_ == sbHorizontal;
  bool En = IsEnabledAll();
  TRect All = GetClientRect();
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(BlendColor(clBtnFace, clWhite, 50));
  DC->FillRect(All);
  TRect A1 = ArrowRect(true), A2 = ArrowRect(false);
  Cardinal Dis = En ? 0 : DFCS_INACTIVE;
  DrawFrameControl(DC, A1, DFC_SCROLL, (H ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | Dis | (Pressed_ == 0 ? DFCS_PUSHED : 0));
  DrawFrameControl(DC, A2, DFC_SCROLL, (H ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | Dis | (Pressed_ == 1 ? DFCS_PUSHED : 0));
  TRect T = ThumbRect();
  if (T.Width() > 0 && T.Height() > 0) {
    DC->GetBrush()->SetColor(clBtnFace);
    DC->FillRect(T);
    TRect E = T;
    DrawEdge(DC, E, EDGE_RAISED, BF_RECT);
  }
  if (Focused() && T.Width() > 0) {
    TRect F = Rect(T.Left + 3, T.Top + 3, T.Right - 3, T.Bottom - 3);
    DC->GetFont()->SetColor(clBlack);
    DC->DrawFocusRect(F);
  }
}

void TScrollBar::WndProc(TMessage& M) {
  bool H = Kind_ == sbHorizontal;
  // OnScroll, OnChange and the focus change's handlers may free the bar or its form.
  TComponentWatch Watch(this);
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (CanFocus() && TabStop_ && !Focused()) SetFocus();
      if (Watch.Gone()) return;
      TPoint P = LParamToPoint(M.LParam);
      auto In = [&](const TRect& R) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; };
      // Pressed_ records the part hit: 0 and 1 the arrows, 2 and 3 the track before and after the
      // thumb, 4 the thumb, -1 none. It is set ahead of DoScroll, whose handlers may free the bar.
      // DragOffset_ keeps the grabbed point of the thumb under the pointer.
      TRect T = ThumbRect();
      if (In(ArrowRect(true))) Pressed_ = 0, DoScroll(SB_LINEUP);
      else if (In(ArrowRect(false))) Pressed_ = 1, DoScroll(SB_LINEDOWN);
      else if (T.Width() > 0 && In(T)) Pressed_ = 4, DragOffset_ = H ? P.X - T.Left : P.Y - T.Top;
      else if (T.Width() > 0 && (H ? P.X < T.Left : P.Y < T.Top)) Pressed_ = 2, DoScroll(SB_PAGEUP);
      else if (T.Width() > 0) Pressed_ = 3, DoScroll(SB_PAGEDOWN);
      if (Watch.Gone()) return;
      Invalidate();
      break;
    }
    case WM_MOUSEMOVE:
      if (Pressed_ == 4 && (M.WParam & MK_LBUTTON)) {
        TPoint P = LParamToPoint(M.LParam);
        TRect T = ThumbRect();
        int Size = H ? T.Width() : T.Height();
        int A = H ? ArrowRect(true).Width() : ArrowRect(true).Height();
        int Track = TrackLength() - Size;
        int Off = (H ? P.X : P.Y) - DragOffset_ - A;
        int Range = Max_ - Min_ + 1;
        int Span = std::max(1, Range - std::max(PageSize_, 1));
        // The reverse of ThumbRect, with half the track added to round to the nearest position.
        // With 79 pixels of travel and Span 91, an offset of 40 gives (3640 + 39) / 79 = 46. The
        // product is taken in 64 bits because a large range could overflow an int.
        int Pos = Track > 0 ? Min_ + static_cast<int>((static_cast<long long>(Off) * Span + Track / 2) / Track) : Min_;
        // The pointer may be dragged past either end, which gives offsets outside the track.
        Pos = std::clamp(Pos, Min_, std::max(Min_, Max_ - std::max(PageSize_ - 1, 0)));
        Scroll(scTrack, Pos);
        if (Watch.Gone()) return;
        SetPosition(Pos);
        if (Watch.Gone()) return;
      }
      break;
    case WM_LBUTTONUP:
      // Dropping the thumb reports scPosition, whose Pos the handler may still change. After that
      // a press on whatever part ends with scEndScroll, where the returned Pos is not used.
      if (Pressed_ == 4) {
        int Pos = Position_;
        Scroll(scPosition, Pos);
        if (Watch.Gone()) return;
        SetPosition(Pos);
        if (Watch.Gone()) return;
      }
      if (Pressed_ >= 0) {
        int Pos = Position_;
        Scroll(scEndScroll, Pos);
        if (Watch.Gone()) return;
      }
      Pressed_ = -1;
      Invalidate();
      break;
    // Asks for the arrow keys, which dialog navigation would otherwise use to move the focus.
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS; return;
    case WM_KEYDOWN: {
      // The base class runs OnKeyDown, which may rewrite the message. A key set to 0 there counts
      // as used up, and the switch otherwise works on the key that was really pressed.
      TMessage Copy = M;
      TWinControl::WndProc(M);
      if (Watch.Gone() || M.WParam == 0) return;
      switch (Copy.WParam) {
        case VK_LEFT: case VK_UP: DoScroll(SB_LINEUP); break;
        case VK_RIGHT: case VK_DOWN: DoScroll(SB_LINEDOWN); break;
        case VK_PRIOR: DoScroll(SB_PAGEUP); break;
        case VK_NEXT: DoScroll(SB_PAGEDOWN); break;
        case VK_HOME: DoScroll(SB_TOP); break;
        case VK_END: DoScroll(SB_BOTTOM); break;
        default: break;
      }
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    default: break;
  }
  TWinControl::WndProc(M);
}

// ---- Group box ----

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks, csReplicatable,
                  csParentBackground};
  Width_ = 185;
  Height_ = 105;
  ParentColor_ = true;
  Color_ = clBtnFace;
}

// Keeps aligned children clear of the caption line and the one pixel frame. With a line height of
// 13, an area of 0,0,185,105 becomes 1,13,184,104. In a box too small for that, the max calls give
// an empty area instead of an inverted one.
void TCustomGroupBox::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  GetCanvas()->GetFont()->Assign(Font_.get());
  const int H = GetCanvas()->TextHeight("0");
  R = Rect(R.Left + 1, R.Top + H, std::max(R.Left + 1, R.Right - 1), std::max(R.Top + H, R.Bottom - 1));
}

void TCustomGroupBox::Paint() {
  TCanvas* C = GetCanvas();
  C->GetFont()->Assign(Font_.get());
  // Measured just as in AdjustClientRect; the two must agree or children would cover the caption.
  const int H = C->TextHeight("0");
  TRect R = GetClientRect();
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color_);
  C->FillRect(R);
  // The etched frame runs through the middle of the caption line.
  TRect F = Rect(0, H / 2 - 1, R.Right, R.Bottom);
  // With a clear brush, Rectangle draws outlines and leaves the background alone. The shadow
  // outline lies one pixel up and left of the highlight one, and together they look like a groove.
  C->GetBrush()->SetStyle(bsClear);
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetColor(clBtnHighlight);
  C->Rectangle(Rect(F.Left + 1, F.Top + 1, F.Right, F.Bottom));
  C->GetPen()->SetColor(clBtnShadow);
  C->Rectangle(Rect(F.Left, F.Top, F.Right - 1, F.Bottom - 1));
  if (!Text_.empty()) {
    TRect T = Rect(8, 0, 8, H);
    DrawText(C, Text_, T, DT_SINGLELINE | DT_CALCRECT);
    // Two spare pixels follow the text, but a long caption ends 8 pixels before the right edge so
    // that the frame's corner stays visible.
    T.Right = std::min<int>(T.Right + 2, R.Right - 8);
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Color_);
    // Wipes out the frame line behind the caption, so this must come after the outlines and before
    // the text.
    C->FillRect(Rect(T.Left - 1, T.Top, T.Right, T.Bottom));
    C->GetBrush()->SetStyle(bsClear);
    if (!IsEnabledAll()) C->GetFont()->SetColor(clGrayText);
    DrawText(C, Text_, T, DT_SINGLELINE);
  }
  C->GetBrush()->SetStyle(bsSolid);
}

void TCustomGroupBox::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // A new font changes the caption's height and with it the area AdjustClientRect leaves, so
      // aligned children have to be placed again.
      Realign();
      Invalidate();
      break;
    default: break;
  }
  TCustomControl::WndProc(M);
}
