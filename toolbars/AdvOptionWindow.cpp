// The option window of a toolbar and its content panel.

#include "platform/core/ComponentWatch.h"
#include "toolbars/AdvOptionWindow.h"
#include "toolbars/AdvToolBarCustomizer.h"

#include <algorithm>

#include "controls/AdvGlowButton.h"
#include "controls/AdvMenus.h"
#include "platform/framework/Menus.h"

namespace {
// The right and bottom edges lie outside, so of two stacked entries that share an edge only one is
// hit. An all-zero rectangle contains no point, which is how an entry that is not shown stays out
// of reach of the mouse.
bool PtIn(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// DT_CALCRECT makes DrawText fit R to the text instead of drawing it. The result depends on the
// canvas font, so the caller sets that first.
TSize Measure(TCanvas* C, const AnsiString& Text) {
  TRect R = Rect(0, 0, 1000, 100);
  DrawText(C, Text, R, DT_CALCRECT | DT_SINGLELINE);
  return {R.Width(), R.Height()};
}
}  // namespace

// ---- window ----

TOptionSelectorWindow::~TOptionSelectorWindow() { Destroying(); }

// The scroll goes back to the top before the base class fits the window, so a panel left at a
// negative top does not carry its old offset into the new layout.
void TOptionSelectorWindow::SizeToPanel() {
  ScrollTo(0);
  TToolBarPopupForm::SizeToPanel(OptionsPanel_);
}

// The part of the panel that does not fit: a panel 500 high in a client area of 300 gives 200.
// Zero means there is no panel or nothing is cut off, and callers use it as the test for that.
Integer TOptionSelectorWindow::GetScrollMax() const {
  return OptionsPanel_ ? std::max<Integer>(0, OptionsPanel_->GetHeight() - GetClientHeight()) : 0;
}

// Scrolling moves the panel itself: position 80 puts its top at -80. Out-of-range requests are
// clamped, so callers may add or subtract steps freely; with a maximum of 200, a request for 250
// ends at 200.
void TOptionSelectorWindow::ScrollTo(Integer Pos) {
  Pos = std::clamp<Integer>(Pos, 0, GetScrollMax());
  ScrollPos_ = Pos;
  if (OptionsPanel_ && OptionsPanel_->GetTop() != -Pos) OptionsPanel_->SetTop(-Pos);
}

// Returns true when the key was used up, even if the panel already stood at that end. With nothing
// to scroll it returns false, and the key goes on to normal handling.
bool TOptionSelectorWindow::ScrollByKey(Word Key) {
  if (GetScrollMax() == 0) return false;
  // A page keeps one line of the previous view: a client height of 300 gives 276. In a very low
  // window the step never falls below one line.
  const Integer Line = 24, Page = std::max<Integer>(Line, GetClientHeight() - Line);
  switch (Key) {
    case VK_UP: ScrollTo(ScrollPos_ - Line); return true;
    case VK_DOWN: ScrollTo(ScrollPos_ + Line); return true;
    case VK_PRIOR: ScrollTo(ScrollPos_ - Page); return true;
    case VK_NEXT: ScrollTo(ScrollPos_ + Page); return true;
    case VK_HOME: ScrollTo(0); return true;
    case VK_END: ScrollTo(GetScrollMax()); return true;
    default: return false;
  }
}

// Hiding frees the separator copies, so they have to be added again before the next showing.
void TOptionSelectorWindow::DoHide() {
  TCustomForm::DoHide();
  if (OptionsPanel_) OptionsPanel_->ClearItems();
}

void TOptionSelectorWindow::WndProc(TMessage& M) {
  // Without a cut panel the wheel goes to the base class. Multiplying before dividing keeps
  // partial notches: a delta of 120 moves 72 pixels towards the top, a delta of 40 still moves 24.
  if (M.Msg == WM_MOUSEWHEEL && GetScrollMax() > 0) {
    // Three rows of buttons a notch.
    ScrollTo(ScrollPos_ - GetWheelDeltaWParam(M.WParam) * 3 * 24 / WHEEL_DELTA);
    M.Result = 1;
    return;
  }
  // Activation is handled entirely below and does not reach the base class.
  if (M.Msg != WM_ACTIVATE) {
    TToolBarPopupForm::WndProc(M);
    return;
  }
  // Only the low word holds the activation state; the high word tells whether the window is
  // minimized, so it must be masked off.
  if (LoWord(M.WParam) != WA_INACTIVE) {
    if (OptionsPanel_ && GetVisible() && OptionsPanel_->CanFocus()) OptionsPanel_->SetFocus();
    const HWND Creator = CreatorWindow();
    KeepCaptionActive(Creator ? Creator : GetParentWindow());
  } else {
    HideAfterDeactivate();
  }
}

// ---- panel ----

TControlSelectorPanel::TControlSelectorPanel(TComponent* AOwner) : TOptionSelectorPanel(AOwner) {
  AddRemove_.Caption = "Add or Remove Buttons";
  AddRemove_.Width = 130;
  Options_.Caption = "Options";
  Options_.Width = 130;
  // The timer stays off until ShowOptions starts it, which it does only when the add/remove entry
  // is shown too.
  MenuWatchTimer_ = new TTimer(this);
  MenuWatchTimer_->SetEnabled(false);
  MenuWatchTimer_->SetInterval(1);
  MenuWatchTimer_->OnTimer = [this](TObject*) { MenuWatchTick(); };
}

// Destroying comes first because deleting the separators can trigger an alignment, and
// AlignControls returns early once csDestroying is set.
TControlSelectorPanel::~TControlSelectorPanel() {
  Destroying();
  ClearItems();
}

// Returns the item's index, or -1 for null. A control already in the list is not added twice but
// gives its existing index. Nothing is positioned here; that is left to ArrangeItems.
Integer TControlSelectorPanel::AddControl(TControl* Control) {
  if (!Control) return -1;
  Control->SetParent(this);
  auto It = std::find(Items_.begin(), Items_.end(), Control);
  if (It != Items_.end()) return static_cast<Integer>(It - Items_.begin());
  Items_.push_back(Control);
  return static_cast<Integer>(Items_.size()) - 1;
}

// A control has one parent at a time, so showing Source itself would take it away from where it
// stands. A copy is shown instead and remembered in SeparatorCopies_, so that ClearItems can
// delete it.
void TControlSelectorPanel::AddSeparator(TAdvToolBarSeparator* Source) {
  auto* S = new TAdvToolBarSeparator(this);
  S->Assign(Source);
  SeparatorCopies_.push_back(S);
  AddControl(S);
}

// Removes only the separator copies; other controls stay in Items_. Each pointer leaves the list
// before its delete, so code that walks Items_ meanwhile meets no freed control.
void TControlSelectorPanel::ClearItems() {
  for (TAdvToolBarSeparator* S : SeparatorCopies_) {
    Items_.erase(std::remove(Items_.begin(), Items_.end(), static_cast<TControl*>(S)), Items_.end());
    delete S;
  }
  SeparatorCopies_.clear();
}

// Either source is enough. When both are set, ShowOptions uses the menu.
bool TControlSelectorPanel::HasOptions() const { return OptionMenu_ != nullptr || Customizer_ != nullptr; }

bool TControlSelectorPanel::IsEmpty() const { return Items_.empty() && !ShowAddRemove_ && !HasOptions(); }

void TControlSelectorPanel::SetAddRemoveText(const AnsiString& Text) {
  AddRemove_.Caption = Text;
  UpdateEntryWidths();
}

void TControlSelectorPanel::SetOptionsText(const AnsiString& Text) {
  if (Options_.Caption != Text) Options_.Caption = Text;
  UpdateEntryWidths();
}

void TControlSelectorPanel::SetButtonColors(TButtonAppearance* A) {
  SetHotColor(A->GetColorHot());
  SetHotColorTo(A->GetColorHotTo());
  SetDownColor(A->GetColorDown());
  SetDownColorTo(A->GetColorDownTo());
  SetTextColor(A->GetCaptionTextColor());
  SetHotTextColor(A->GetCaptionTextColorHot());
  SetDownTextColor(A->GetCaptionTextColorDown());
}

// Both entries get the same width, that of the wider caption plus 15, but at least 130: a caption
// of 140 gives 155. An entry that is not shown does not count. The bounds follow only at the next
// ArrangeItems.
void TControlSelectorPanel::UpdateEntryWidths() {
  TCanvas C;
  C.GetFont()->SetName("Tahoma");
  C.GetFont()->SetSize(8);
  Integer W = 130;
  if (ShowAddRemove_) W = std::max<Integer>(130, Measure(&C, AddRemove_.Caption).cx + 15);
  if (HasOptions()) W = std::max<Integer>(W, Measure(&C, Options_.Caption).cx + 15);
  AddRemove_.Width = Options_.Width = W;
}

// Places the items in rows from the top and the entries from the bottom, and sizes the panel
// around them. The entry widths must be up to date before the call.
void TControlSelectorPanel::ArrangeItems() {
  // Placing each item asks us to align; the items are placed here, once.
  ArrangingItems_ = true;
  // Clears the flag on every way out, exceptions included; if it stayed set, AlignControls would
  // ignore all later size changes.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } Done{ArrangingItems_};
  // Child controls that are not items are parked just above the visible area: one 20 high gets top
  // -22.
  for (Integer I = 0; I < GetControlCount(); ++I) {
    TControl* C = GetControls(I);
    if (std::find(Items_.begin(), Items_.end(), C) == Items_.end()) C->SetTop(-C->GetHeight() - 2);
  }
  Integer CW = AddRemove_.Width;
  for (TControl* C : Items_) CW = std::max<Integer>(CW, C->GetWidth());
  Integer X = LeftMargin_, Y = TopMargin_, RowH = 0;
  for (TControl* C : Items_) {
    // With a width of 130 and a left margin of 2, items 50 wide go to 2 and 52; the third would
    // start at 102, where only 28 remain, so it opens a new row. If the very first item wraps,
    // RowH is still 0 and no space is lost.
    if (C->GetWidth() > CW - X) {
      X = LeftMargin_;
      Y += RowH;
      RowH = 0;
    }
    C->SetBounds(X, Y, C->GetWidth(), C->GetHeight());
    X += C->GetWidth();
    RowH = std::max<Integer>(RowH, C->GetHeight());
  }
  Integer Content = Y + RowH;
  if (ShowAddRemove_) Content += AddRemove_.Height;
  if (HasOptions()) Content += Options_.Height;
  // The gap separates items from entries, so it is added only when both are there.
  if (!Items_.empty() && (ShowAddRemove_ || HasOptions())) Content += EntryGap_;
  SetWidth(CW + 2 * LeftMargin_);
  // Y started at TopMargin_, so Content already holds the upper margin; the one added here is the
  // lower margin.
  SetHeight(TopMargin_ + Content);
  // Cleared first, so an entry that is no longer shown keeps no old rectangle that could be hit.
  AddRemove_.Bounds = Options_.Bounds = TRect{};
  const Integer W = GetWidth(), H = GetHeight();
  if (ShowAddRemove_)
    AddRemove_.Bounds = Rect(LeftMargin_, H - TopMargin_ - AddRemove_.Height, W - LeftMargin_, H - TopMargin_);
  // The options entry sits directly on top of the add/remove entry, or takes the bottom place when
  // that one is not shown.
  if (HasOptions()) {
    const Integer Bottom = ShowAddRemove_ ? AddRemove_.Bounds.Top : H - TopMargin_;
    Options_.Bounds = Rect(LeftMargin_, Bottom - Options_.Height, W - LeftMargin_, Bottom);
  }
  // Records the items as placed; AlignControls compares against this to see whether one has
  // changed size since.
  Placed_.Clear();
  for (TControl* C : Items_) Placed_.Note(C);
  Invalidate();
}

void TControlSelectorPanel::AlignControls(TControl* AControl, TRect& Rect) {
  TOptionSelectorPanel::AlignControls(AControl, Rect);
  if (ArrangingItems_ || InState(csDestroying) ||
      !Placed_.Resized(Items_.size(), [this](size_t I) { return Items_[I]; }))
    return;
  // An item changed its size while it stands here (its caption, font or image): the items are
  // placed again and the window takes the panel's new size, keeping its cut and scroll.
  TOptionSelectorWindow* W = Window();
  // Read before ArrangeItems, which changes the panel's height and with it the answer.
  const bool Cut = W && W->GetScrollMax() > 0;
  ArrangeItems();
  if (!W) return;
  // A cut window keeps its height and takes only the new width. Scrolling to the current position
  // clamps it again: at 200 with a new maximum of 150, it moves to 150.
  if (Cut) {
    W->SetWidth(GetWidth());
    W->ScrollTo(W->GetScrollPos());
  } else {
    W->SizeToPanel();
  }
}

// Down wins over hot when both are set. Without either, no background is drawn, only the caption
// and the arrow.
void TControlSelectorPanel::PaintEntry(TCanvas* C, const TSelectorItem& Item, bool Hot, bool Down, bool AddRemove) {
  TColor Col = clNone, ColTo = clNone, Text = TextColor_;
  if (Down) Col = DownColor_, ColTo = DownColorTo_, Text = DownTextColor_;
  else if (Hot) Col = HotColor_, ColTo = HotColorTo_, Text = HotTextColor_;
  const TRect R = Item.Bounds;
  if (Down || Hot) {
    C->GetPen()->SetColor(clBlack);
    // The gradient is painted first and then framed with a clear brush, since a solid one would
    // cover it. With no end color the entry gets a flat fill.
    if (Col != clNone && ColTo != clNone) {
      PaintGradientBand(C, Col, ColTo, false, R, 40);
      C->GetBrush()->SetStyle(bsClear);
      C->Rectangle(R);
      C->GetBrush()->SetStyle(bsSolid);
    } else if (Col != clNone) {
      C->GetBrush()->SetColor(Col);
      C->Rectangle(R);
    }
  }
  if (AddRemove) {
    C->GetFont()->SetName("Tahoma");
    C->GetFont()->SetSize(8);
  }
  C->GetFont()->SetColor(Text);
  C->GetBrush()->SetStyle(bsClear);
  TRect TR = Rect(R.Left, R.Top, R.Right - 8, R.Bottom);
  DrawText(C, Item.Caption, TR, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetPen()->SetColor(Text);
  auto Seg = [C](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  const Integer Rt = R.Right, B = R.Bottom, T = R.Top;
  // LineTo leaves out its end point, so the strokes are 5, 3 and 1 pixels long and form a small
  // triangle. It points down for add/remove and right for options.
  if (AddRemove) {
    Seg(Rt - 9, B - 10, Rt - 4, B - 10);
    Seg(Rt - 8, B - 9, Rt - 5, B - 9);
    C->SetPixels(Rt - 7, B - 8, Text);
  } else {
    Seg(Rt - 8, T + 7, Rt - 8, T + 12);
    Seg(Rt - 7, T + 8, Rt - 7, T + 11);
    C->SetPixels(Rt - 6, T + 9, Text);
  }
}

void TControlSelectorPanel::Paint() {
  TOptionSelectorPanel::Paint();
  TCanvas* C = GetCanvas();
  const bool Opt = HasOptions();
  if (ShowAddRemove_ || Opt) {
    // The dividing line runs 4 pixels above the upper entry, which is the options entry whenever
    // there is one.
    const Integer Top = (Opt ? Options_.Bounds.Top : AddRemove_.Bounds.Top) - 4;
    C->GetPen()->SetColor(TColor(0x00808080));
    C->MoveTo(0, Top);
    C->LineTo(GetWidth(), Top);
  }
  if (ShowAddRemove_) PaintEntry(C, AddRemove_, AddRemoveHot_, AddRemoveDown_, true);
  if (Opt) PaintEntry(C, Options_, OptionsHot_, OptionsDown_, false);
}

// Hides the customize window alone. Without SuppressHide_ its OnHide handler would hide the option
// window as well. The flag is reset even if Hide throws.
void TControlSelectorPanel::HideCustomizeWindow() {
  if (!CustomizeWindow_) return;
  SuppressHide_ = true;
  try {
    CustomizeWindow_->Hide();
  } catch (...) {
    SuppressHide_ = false;
    throw;
  }
  SuppressHide_ = false;
}

// Entries open on hovering, not on a click. The hot flag lets this happen once per visit, and a
// held left button opens nothing.
void TControlSelectorPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TOptionSelectorPanel::MouseMove(Shift, X, Y);
  const bool Held = Shift.Contains(ssLeft);
  if (ShowAddRemove_ && PtIn(AddRemove_.Bounds, X, Y)) {
    if (!AddRemoveHot_ && !Held) {
      AddRemoveHot_ = AddRemoveDown_ = true;
      Invalidate();
      HideCustomizeWindow();
      ShowAddRemovePopup();
    }
  } else if (AddRemoveHot_) {
    AddRemoveHot_ = AddRemoveDown_ = false;
    Invalidate();
  }
  if (HasOptions() && PtIn(Options_.Bounds, X, Y)) {
    if (!OptionsHot_ && !Held) {
      OptionsHot_ = OptionsDown_ = true;
      Invalidate();
      // The menu opened here may free this panel, so no member may be touched after this call.
      ShowOptions();
    }
  } else if (OptionsHot_) {
    OptionsHot_ = OptionsDown_ = false;
    Invalidate();
    // Only leaving upwards, towards the items, closes the customize window; leaving sideways keeps
    // it open, so the mouse can reach it.
    if (Y < Options_.Bounds.Top - 4) HideCustomizeWindow();
  }
}

void TControlSelectorPanel::WndProc(TMessage& M) {
  // Scroll keys are offered to the window first and reach the panel only if the window does not
  // use them.
  if (M.Msg == WM_KEYDOWN)
    if (TOptionSelectorWindow* W = Window(); W && W->ScrollByKey(static_cast<Word>(M.WParam))) return;
  TOptionSelectorPanel::WndProc(M);
  if (M.Msg == CM_MOUSELEAVE) {
    AddRemoveHot_ = AddRemoveDown_ = false;
    // The add/remove entry keeps its pressed look while its popup is still open.
    if (AddRemovePopup_ && AddRemovePopup_->GetVisible()) AddRemoveDown_ = true;
    OptionsHot_ = OptionsDown_ = false;
    Invalidate();
  }
}

// The popup window is created once and reused, while its rows are rebuilt at each showing to match
// the toolbar's current controls. Does nothing if the popup is already visible.
void TControlSelectorPanel::ShowAddRemovePopup() {
  if (!ShowAddRemove_ || (AddRemovePopup_ && AddRemovePopup_->GetVisible())) return;
  TOptionSelectorWindow* OW = Window();
  TAdvCustomToolBar* TB = OW ? OW->GetAdvToolBar() : AdvToolBar_;
  if (!AddRemovePopup_) {
    AddRemovePopup_ = TATBPopupWindow::CreateNew(this);
    AddRemovePopup_->CreateRootItem();
    AddRemovePopup_->SetUpAsPopup(10, 10);
    if (HandleAllocated()) AddRemovePopup_->SetParentWindow(GetHandle());
    AddRemovePopup_->SetAdvToolBar(TB);
    // Restores the hiding on deactivation that is switched off just before the popup is shown.
    AddRemovePopup_->OnHide = [this](TObject*) {
      if (TOptionSelectorWindow* W = Window()) W->SetHideOnDeactivate(true);
      AddRemoveDown_ = false;
      Invalidate();
    };
    // When the popup hides because it lost activation, the option window goes with it.
    AddRemovePopup_->OnDeActivateHide = [this](TObject*) {
      if (TOptionSelectorWindow* W = Window()) W->Hide();
      AddRemoveHot_ = AddRemoveDown_ = false;
      Invalidate();
    };
  }
  TATBMenuItem* Root = AddRemovePopup_->GetRootItem();
  Root->Clear();
  TATBPopupPanel* PP = AddRemovePopup_->GetPopupPanel();
  PP->SetShowIconBar(true);
  if (TB) {
    PP->SetStyler(TB->GetStyler()->GetActiveMenuStyler());
    TATBMenuItem* Head = Root->Add();
    Head->SetCaption(TB->GetToolBarCaption());
    for (Integer I = 0; I < TB->GetArrangedCount(); ++I) {
      TControl* C = TB->GetArrangedControl(I);
      if (dynamic_cast<TAdvToolBarSeparator*>(C)) continue;
      TATBMenuItem* R = Head->Add();
      // The check mark shows whether the control is visible now, and SetRowControl ties the row to
      // that control. Controls that are neither kind of button are listed by component name.
      R->SetCheckable(true);
      R->SetChecked(C->GetVisible());
      AddRemovePopup_->SetRowControl(R, C);
      if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(C)) R->SetCaption(B->GetCaption());
      else if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(C)) R->SetCaption(G->GetCaption());
      else R->SetCaption(C->GetName());
    }
  }
  PP->SetRootItem(Root);
  AddRemovePopup_->SizeToPanel();
  // Must come before the popup is shown, because the popup can take activation from the option
  // window, which would then hide. The popup's OnHide turns it on again.
  if (OW) OW->SetHideOnDeactivate(false);
  AddRemovePopup_->ShowBeside(this, AddRemove_.Bounds, 0);
}

void TControlSelectorPanel::CloseAddRemovePopup() {
  if (!AddRemovePopup_ || !AddRemovePopup_->GetVisible()) return;
  AddRemovePopup_->GetPopupPanel()->ResetRows();
  AddRemovePopup_->Hide();
}

// Opens the option menu if there is one, otherwise the customize window. The menu holds this
// method until it closes; the customize window is just shown and the method goes on.
void TControlSelectorPanel::ShowOptions() {
  TOptionSelectorWindow* OW = Window();
  TAdvCustomToolBar* TB = OW ? OW->GetAdvToolBar() : AdvToolBar_;
  if (!TB || !HasOptions()) return;
  if (ShowAddRemove_) {
    CloseAddRemovePopup();
    MenuWatchTimer_->SetEnabled(true);
  }
  Integer PopupWidth = 0;
  if (OptionMenu_) {
    TMenuItem* Widest = nullptr;
    // Starting at -1 lets even an empty caption count as the widest; a menu without items gives
    // width 0.
    Integer Best = -1;
    TCanvas C;
    if (Screen) C.GetFont()->Assign(Screen->GetMenuFont());
    TMenuItem* Root = OptionMenu_->GetItems();
    for (int I = 0; I < Root->GetCount(); ++I) {
      const Integer W = C.TextWidth(Root->GetItems(I)->GetCaption());
      if (W > Best) Best = W, Widest = Root->GetItems(I);
    }
    PopupWidth = Widest ? MeasureMenuItem(Widest).cx : 0;
  } else {
    if (!CustomizeWindow_) {
      CustomizeWindow_ = TOptionSelectorWindow::CreateNew(this);
      CustomizeWindow_->SetParentWindow(TB->GetHandle());
      CustomizeWindow_->SetUpAsPopup(100, 40);
      // Closing the customize window also closes the option window, unless HideCustomizeWindow did
      // it.
      CustomizeWindow_->OnHide = [this](TObject*) {
        if (!SuppressHide_)
          if (TOptionSelectorWindow* W = Window()) W->Hide();
      };
    }
    if (!CustomizeOption_) {
      CustomizeOption_ = new TCustomizeOption(CustomizeWindow_);
      CustomizeOption_->SetParent(CustomizeWindow_);
    }
    CustomizeOption_->SetAdvToolBar(TB);
    CustomizeOption_->SetText(Customizer_->Texts.CustomizeCaption + " " + TB->GetToolBarCaption());
    CustomizeOption_->SizeToText();
    CustomizeWindow_->SetOptionsPanel(CustomizeOption_);
    CustomizeWindow_->SizeToPanel();
    PopupWidth = CustomizeWindow_->GetWidth();
  }
  TPoint P = ClientToScreen({Options_.Bounds.Right, Options_.Bounds.Top});
  // Opens to the left when the right side lacks room. With the entry from 1670 to 1800, a popup
  // 200 wide and a work area ending at 1920, 2000 is too far, so it starts at 1470.
  if (P.X + PopupWidth > GetMonitorWorkArea(P).Right) P.X = ClientToScreen({Options_.Bounds.Left, 0}).X - PopupWidth;
  if (OW) OW->SetHideOnDeactivate(false);
  if (OptionMenu_) {
    // An item of the menu may free the toolbar, and with it this window.
    TComponentWatch Watch(this);
    const TPoint At = ClientToScreen({Options_.Bounds.Left, Options_.Bounds.Top});
    OptionMenu_->SetPopupExclude(Bounds(At.X, At.Y, Options_.Bounds.Width(), Options_.Bounds.Height()));
    OptionMenu_->Popup(P.X, P.Y);
    // Must precede any use of a member, since the panel may no longer exist.
    if (Watch.Gone()) return;
    OptionsHot_ = OptionsDown_ = false;
    MenuWatchTimer_->SetEnabled(false);
    TPoint Cur;
    GetCursorPos(&Cur);
    const TPoint L = ScreenToClient(Cur);
    // The option window closes along with the menu, except when the mouse is over the add/remove
    // entry, where the user is moving on to the other popup.
    if (OW && !(ShowAddRemove_ && PtIn(AddRemove_.Bounds, L.X, L.Y))) OW->Hide();
  } else {
    CustomizeWindow_->SetBounds(P.X, P.Y, CustomizeWindow_->GetWidth(), CustomizeWindow_->GetHeight());
    CustomizeWindow_->Show();
  }
  if (OW) OW->SetHideOnDeactivate(true);
  Invalidate();
}

// Lets the user go from the open menu straight to the add/remove entry. The panel gets no mouse
// moves while the menu is open, so the cursor position is polled instead.
void TControlSelectorPanel::MenuWatchTick() {
  TPoint Cur;
  GetCursorPos(&Cur);
  const TPoint L = ScreenToClient(Cur);
  if (!PtIn(AddRemove_.Bounds, L.X, L.Y)) return;
  // Stopped first, so that one visit to the entry produces one click.
  MenuWatchTimer_->SetEnabled(false);
  // The open option menu ends on this click outside it; the window stays.
  CancelMenu();
  // Posted rather than sent, so the click is handled after this method returns. Button messages
  // carry client coordinates, hence L and not Cur.
  PostMessage(GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(L.X, L.Y));
  PostMessage(GetHandle(), WM_LBUTTONUP, MK_LBUTTON, MakeLParam(L.X, L.Y));
}
