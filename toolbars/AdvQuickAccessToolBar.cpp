// The quick access toolbar, its vista buttons and the compact window.

#include "platform/core/ComponentWatch.h"
#include "toolbars/AdvQuickAccessToolBar.h"

#include <algorithm>

#include "controls/AdvStyleIF.h"
#include "platform/framework/Menus.h"
#include "platform/graphics/ImgList.h"

namespace {
// A glow button among Parent's controls, at any depth of windowed children, whose menu is open.
bool AnyGlowMenuOpen(TWinControl* Parent) {
  // Goes depth first and ends at the first hit. A glow button with its menu closed still reaches
  // the second test, so the controls inside it, if it holds some, are searched too. TCompactWindow
  // asks this before it starts to hide.
  for (int I = 0; I < Parent->GetControlCount(); ++I) {
    TControl* C = Parent->GetControls(I);
    if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(C); G && G->GetMenuShowing()) return true;
    if (auto* W = dynamic_cast<TWinControl*>(C); W && AnyGlowMenuOpen(W)) return true;
  }
  return false;
}
}  // namespace

// =============================================================================================
// TAdvVistaButton

TAdvVistaButton::TAdvVistaButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  // The starting size. The toolbar gives its end buttons their real bounds in PlaceControls, with
  // the full height of the bar.
  SetBounds(Left_, Top_, 22, 23);
  ControlStyle.Include(csFixedWidth);
  ControlStyle.Include(csFixedHeight);
  ControlStyle.Exclude(csClickEvents);  // it clicks on its own release, only when enabled
  ParentFont_ = true;
  Font_->SetName("Tahoma");
  ShowHint_ = false;
  Appearance_ = std::make_unique<TGlowButtonAppearance>();
  // The button owns the appearance, so a change to one of its colours can repaint through the
  // captured pointer.
  Appearance_->OnChange = [this](TObject*) { Invalidate(); };
}

TAdvVistaButton::~TAdvVistaButton() = default;

// Kind 0 is a small arrow, 2 an arrow or a double chevron by the variant, 3 a bar over a triangle.
// Other kinds draw no glyph, just the face.
void TAdvVistaButton::SetGlyphKind(Integer Value) {
  GlyphKind_ = Value;
  Invalidate();
}

// Read by Paint for kind 2 alone, where 1 selects the double chevron.
void TAdvVistaButton::SetGlyphVariant(Integer Value) {
  if (Value == GlyphVariant_) return;
  GlyphVariant_ = Value;
  Invalidate();
}

// Keeps the pressed look while a menu or window opened by the button is up. It is separate from
// Pressed_, which follows the mouse and ends with the release.
void TAdvVistaButton::SetHeldDown(bool Value) {
  if (Value == HeldDown_) return;
  HeldDown_ = Value;
  Invalidate();
}

// A set of bits, one for each corner to blank: 1 top left, 2 top right, 4 bottom left, 8 bottom
// right. A value of 5 blanks both left corners, and 0 leaves the face whole.
void TAdvVistaButton::SetCornerStyle(Integer Value) {
  CornerStyle_ = Value;
  Invalidate();
}

void TAdvVistaButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      Hot_ = true;
      // Paint tests disabled and held down before hot, so in those states the pointer changes
      // nothing to see. Hot_ is kept up to date all the same, and the right look comes when the
      // state ends.
      if (GetEnabled() && !HeldDown_) Invalidate();
      if (OnMouseEnterNotify) OnMouseEnterNotify(this);
      break;
    case CM_MOUSELEAVE:
      Hot_ = false;
      if (GetEnabled() && !HeldDown_) Invalidate();
      if (OnMouseLeaveNotify) OnMouseLeaveNotify(this);
      break;
    // Reports the background as erased and skips the base class, so nothing is filled behind the
    // button. The normal look has no face and relies on the parent's pixels.
    case WM_ERASEBKGND: M.Result = 1; return;
    default: break;
  }
  TGraphicControl::WndProc(M);
}

void TAdvVistaButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && GetEnabled()) {
    Pressed_ = true;
    Invalidate();
  }
}

void TAdvVistaButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  Invalidate();
  // The flag is copied and cleared before Click, since a handler may run a menu until the user
  // closes it, or free the button. Nothing of the button is touched after Click.
  const bool Was = Pressed_;
  Pressed_ = false;
  if (Button == mbLeft && Was && GetEnabled()) Click();
}

void TAdvVistaButton::Paint() {
  TCanvas* C = GetCanvas();
  const TGlowButtonAppearance& A = *Appearance_;
  const TRect R = GetClientRect();
  TGlowFaceParams P;
  P.R = R;
  P.RoundedBorder = true;
  P.AntiAlias = 2;
  P.Font = Font_.get();
  P.Enabled = GetEnabled();
  TColor Border = A.BorderColor;
  // Even without a face the state matters below, as the border colour chosen with it also tints
  // the glyph.
  bool Face = true;
  if (!GetEnabled()) {
    P.Color = A.ColorDisabled, P.ColorTo = A.ColorDisabledTo;
    P.ColorMirror = A.ColorMirrorDisabled, P.ColorMirrorTo = A.ColorMirrorDisabledTo;
    P.Gradient = A.GradientDisabled, P.GradientMirror = A.GradientMirrorDisabled;
    Border = A.BorderColorDisabled;
  } else if (Pressed_ || HeldDown_) {
    P.Color = A.ColorDown, P.ColorTo = A.ColorDownTo;
    P.ColorMirror = A.ColorMirrorDown, P.ColorMirrorTo = A.ColorMirrorDownTo;
    P.Gradient = A.GradientDown, P.GradientMirror = A.GradientMirrorDown;
    Border = A.BorderColorDown;
  } else if (Hot_) {
    P.Color = A.ColorHot, P.ColorTo = A.ColorHotTo;
    P.ColorMirror = A.ColorMirrorHot, P.ColorMirrorTo = A.ColorMirrorHotTo;
    P.Gradient = A.GradientHot, P.GradientMirror = A.GradientMirrorHot;
    Border = A.BorderColorHot;
  } else {
    Face = false;  // the normal look has no background of its own
  }
  P.BorderColor = Border;
  if (Face) DrawGlowFace(C, P);
  // The glyph in a pen half black, half the border colour.
  const TColor Ink = MixColorsByPercent(clBlack, Border == clNone ? clBlack : Border, 50);
  C->GetPen()->SetColor(Ink);
  C->GetPen()->SetWidth(1);
  const Integer CX = R.Width() / 2, CY = R.Height() / 2;
  auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  auto Arrow = [&](Integer X, Integer Y) {  // a small arrow pointing down, 5 wide
    // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide: for X = 10 they
    // cover 8 to 12, 9 to 11, and 10.
    for (Integer K = 0; K < 3; ++K) Line(X - 2 + K, Y + K, X + 3 - K, Y + K);
  };
  switch (GlyphKind_) {
    case 0: Arrow(CX, CY - 1); break;
    case 2:
      if (GlyphVariant_ == 1) {
        // A double chevron in black with white highlights.
        for (Integer Pass = 0; Pass < 2; ++Pass) {
          // White goes first, one pixel to the right and down, and black is drawn over it. In the
          // other order the highlight would cut into the glyph.
          C->GetPen()->SetColor(Pass == 0 ? clWhite : clBlack);
          const Integer O = Pass == 0 ? 1 : 0;
          for (Integer K = 0; K < 2; ++K) {
            // The two chevrons start at CX - 3 and CX + 1. The second stroke begins at the tip
            // that the first leaves out, and aims one pixel past its last point for the same
            // reason, so both arms end at X.
            const Integer X = CX - 3 + 4 * K + O;
            Line(X, CY - 3 + O, X + 2, CY - 1 + O);
            Line(X + 2, CY - 1 + O, X - 1, CY + 2 + O);
          }
        }
      } else {
        Arrow(CX, CY - 1);
      }
      break;
    case 3:
      // The customize glyph: a short bar over a small triangle near the lower right.
      Line(CX - 2, CY, CX + 3, CY);
      Arrow(CX, CY + 2);
      break;
    default: break;
  }
  // Corners that show the parent's background.
  if (CornerStyle_ && Parent_) {
    // Done after the face and the glyph, because either could cover the corners again.
    C->GetPen()->SetColor(Parent_->GetColor());
    const TPoint Corners[4] = {{0, 0}, {R.Right - 1, 0}, {0, R.Bottom - 1}, {R.Right - 1, R.Bottom - 1}};
    for (int K = 0; K < 4; ++K)
      if (CornerStyle_ & (1 << K)) C->SetPixels(Corners[K].X, Corners[K].Y, Parent_->GetColor());
  }
}

// =============================================================================================
// TAdvCustomQuickAccessToolBar

TAdvCustomQuickAccessToolBar::TAdvCustomQuickAccessToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  // Forgets any control or component of its owner that leaves, linked or not.
  SetSiblingNotices(true);
  DoubleBuffered_ = true;
  ControlStyle.Include(csAcceptsControls);
  ControlStyle.Exclude(csOpaque);
  // Both lists must exist before the SetBounds below: it is this class's override and calls
  // Arrange, which walks them.
  Shown_ = std::make_unique<TDbgList<TControl*>>();
  Overflow_ = std::make_unique<TDbgList<TControl*>>();
  SetBounds(Left_, Top_, 100, 24);
}

TAdvCustomQuickAccessToolBar::~TAdvCustomQuickAccessToolBar() {
  Destroying();
  UpdateCount_ = 1;  // no arranging while the parts go
}

void TAdvCustomQuickAccessToolBar::SetParent(TWinControl* AParent) {
  // Thrown before the base class changes anything, so a refused parent leaves the old one in
  // place. Null passes, to take the toolbar out of its container.
  if (AParent && !dynamic_cast<IQuickAccessContainer*>(AParent)) throw Exception("Invalid Parent");
  TCustomControl::SetParent(AParent);
  if (AParent) Arrange();
}

// These parts can be child controls, yet they are not content of the row. BuildShownList must pass
// over them, or an end button would be laid out among the user's controls and could itself
// overflow.
bool TAdvCustomQuickAccessToolBar::IsOwnPart(TControl* C) const {
  return C == CustomizeButton_ || C == MoreButton_ || C == OptionWindow_ || C == OptionPanel_;
}

// A bar that is not full size has a round left end, and the first control must clear it: a height
// of 24 gives a margin of 14.
Integer TAdvCustomQuickAccessToolBar::LeftMargin() const { return FullSize_ ? 4 : Height_ / 2 + 2; }
Integer TAdvCustomQuickAccessToolBar::RightMargin() const { return FullSize_ ? 4 : 12; }

// Counts the overflowed controls too, so the bar asks for the room that would show them again.
// With the shown ones alone it would never grow back. Room for one end button is enough, since the
// two are not shown together.
Integer TAdvCustomQuickAccessToolBar::NeededWidth() const {
  Integer W = LeftMargin() + RightMargin() + ButtonWidth_ + RightGap_;
  for (Integer I = 0; I < Shown_->GetCount(); ++I) W += (*Shown_)[I]->GetWidth();
  for (Integer I = 0; I < Overflow_->GetCount(); ++I) W += (*Overflow_)[I]->GetWidth();
  return W;
}

// The order of the row is the order of the Left values, so giving a control another Left moves it
// in the row. The stable sort keeps child order for equal values. Overflowed controls are left
// out, and UpdateOverflow decides when they return.
void TAdvCustomQuickAccessToolBar::BuildShownList() {
  std::vector<TControl*> V;
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* C = GetControls(I);
    if (!C->GetVisible() || IsOwnPart(C) || Overflow_->IndexOf(C) >= 0) continue;
    V.push_back(C);
  }
  std::stable_sort(V.begin(), V.end(), [](TControl* A, TControl* B) { return A->GetLeft() < B->GetLeft(); });
  Shown_->Clear();
  for (TControl* C : V) Shown_->Add(C);
}

void TAdvCustomQuickAccessToolBar::FitToContainer() {
  IQuickAccessContainer* Box = Container();
  if (!Box) return;
  const TRect Band = Box->QuickAccessBand();
  // With a band of 200, a need of 300 gives 200 and a need of 40 gives the minimum of 60. The
  // minimum is applied last, so it also wins over a narrower band.
  Integer W = FullSize_ ? Band.Width() : std::max<Integer>(60, std::min<Integer>(NeededWidth(), Band.Width()));
  // Calls the base class directly, because this class's SetBounds would ask for another
  // arrangement.
  TCustomControl::SetBounds(Band.Left, Band.Top, W, Band.Height());
}

void TAdvCustomQuickAccessToolBar::PlaceControls() {
  Integer X = LeftMargin();
  const Integer RowTop = 3, RowHeight = std::max<Integer>(0, Height_ - 3 - 1);
  for (Integer I = 0; I < Shown_->GetCount(); ++I) {
    TControl* C = (*Shown_)[I];
    // Centred in the row: at a height of 24 the row is 20 high, and a control of 16 gets a top of
    // 3 + 2 = 5.
    C->SetBounds(X, RowTop + (RowHeight - C->GetHeight()) / 2, C->GetWidth(), C->GetHeight());
    X += C->GetWidth();
  }
  for (Integer I = 0; I < Overflow_->GetCount(); ++I) {
    TControl* C = (*Overflow_)[I];
    // Put above the top edge instead of made invisible, so Visible keeps the value its user gave
    // it. A control lent to the option window has another parent and must keep its place there.
    if (C->GetParent() == this) C->SetTop(-C->GetHeight() - 2);
  }
  const bool Overflows = Overflow_->GetCount() > 0;
  // One end button at most. When controls overflow, the more button takes the place and the
  // customize button is offered in the window instead.
  TAdvVistaButton* End = Overflows ? MoreButton_ : (CustomizeButton_ && ShowCustomizeOption_ ? CustomizeButton_ : nullptr);
  if (End) {
    // In full size the button follows the last control, otherwise it sits at the right end. The
    // maximum below keeps it from lying over a control when the row is too long.
    const Integer L = FullSize_ ? X : Width_ - RightMargin() - ButtonWidth_;
    End->SetBounds(std::max<Integer>(X, L), 0, ButtonWidth_, Height_);
  }
}

// Moves controls between the shown and the overflow lists; true when something moved.
bool TAdvCustomQuickAccessToolBar::UpdateOverflow() {
  // Room for an end button is kept free even when none is shown, so the limit does not jump as the
  // more button comes and goes.
  const Integer RowRight = Width_ - RightMargin() - ButtonWidth_ - RightGap_;
  bool Moved = false;
  Integer First = -1;
  // Reads the positions that PlaceControls has just set, so it must run after it.
  for (Integer I = 0; I < Shown_->GetCount(); ++I)
    if ((*Shown_)[I]->GetLeft() + (*Shown_)[I]->GetWidth() > RowRight) {
      First = I;
      break;
    }
  if (First >= 0) {
    // The first control past the end and all after it go, in front of those gone before.
    std::vector<TControl*> Going;
    // The index stays the same, as each deletion moves the next control down to it.
    while (Shown_->GetCount() > First) {
      Going.push_back((*Shown_)[First]);
      Shown_->Delete(First);
    }
    // Inserted from the last to the first, so that the order holds: with C and D going and E gone
    // before, D and then C are put in front, giving C, D, E.
    for (Integer K = static_cast<Integer>(Going.size()) - 1; K >= 0; --K) Overflow_->Insert(0, Going[static_cast<size_t>(K)]);
    Moved = true;
  } else {
    // Controls come back only when none had to go, so a single call never moves controls both
    // ways.
    Integer X = LeftMargin();
    for (Integer I = 0; I < Shown_->GetCount(); ++I) X += (*Shown_)[I]->GetWidth();
    while (Overflow_->GetCount() > 0) {
      TControl* C = (*Overflow_)[0];
      // The last control coming back frees the room of the more button's gap as well.
      if (X + C->GetWidth() > RowRight) break;
      // Taken from the front, and the loop stops at the first that does not fit, even if a
      // narrower one waits behind it. That keeps the row in its order.
      Overflow_->Delete(0);
      // A control may still be lent to the open window. The insertion message this raises calls
      // Arrange, which returns at once because Arranging_ is set.
      if (C->GetParent() != this) C->SetParent(this);
      // The next BuildShownList sorts by Left, so the control needs a place behind the others now.
      C->SetLeft(X);
      Shown_->Add(C);
      X += C->GetWidth();
      Moved = true;
    }
  }
  const bool Overflows = Overflow_->GetCount() > 0;
  if (Overflows && !MoreButton_) {
    // Stored in the member before SetParent below, so that IsOwnPart already knows the button when
    // the insertion message arrives.
    MoreButton_ = new TAdvVistaButton(this);
    MoreButton_->SetGlyphKind(2);
    MoreButton_->SetGlyphVariant(1);
    // Opens on the press and not on the release, unlike the customize button, which uses OnClick.
    MoreButton_->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState, int, int) {
      if (B == mbLeft) ShowMoreWindow();
    };
    MoreButton_->SetParent(this);
    ApplyContainerLook();
  }
  if (MoreButton_) MoreButton_->SetVisible(Overflows);
  if (CustomizeButton_) CustomizeButton_->SetVisible(ShowCustomizeOption_ && !Overflows);
  return Moved;
}

void TAdvCustomQuickAccessToolBar::Arrange() {
  // The steps below move the bar and its children, which leads back here through SetBounds and
  // AlignControls, so a nested call does nothing. A raised UpdateCount_ marks controls being lent
  // or returned, and loading waits for Loaded.
  if (Arranging_ || UpdateCount_ > 0 || InState(csLoading) || InState(csDestroying)) return;
  Arranging_ = true;
  try {
    BuildShownList();
    FitToContainer();
    PlaceControls();
    // Placed again after a move, since the end button may have changed and controls have left or
    // joined the row.
    if (UpdateOverflow()) PlaceControls();
  } catch (...) {
    // Without this reset one exception would leave the flag set, and the toolbar would never
    // arrange again.
    Arranging_ = false;
    throw;
  }
  Arranging_ = false;
  Invalidate();
}

void TAdvCustomQuickAccessToolBar::Loaded() {
  TCustomControl::Loaded();
  // Makes up for the calls turned away while csLoading was set.
  Arrange();
}

void TAdvCustomQuickAccessToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  Arrange();
}

void TAdvCustomQuickAccessToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Inside a container the size asked for does not last: Arrange fits the bar to the container's
  // band again.
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  Arrange();
}

void TAdvCustomQuickAccessToolBar::WndProc(TMessage& M) {
  if (M.Msg == CM_CONTROLCHANGE) {
    auto* C = reinterpret_cast<TControl*>(M.WParam);
    // The base class handles the change first, so the child list is current when Arrange reads it;
    // hence also the return below without a second call.
    TCustomControl::WndProc(M);
    if (C && !IsOwnPart(C)) {
      // A non-zero LParam means the control was inserted, zero that it is being removed.
      if (M.LParam != 0) {
        if (auto* B = dynamic_cast<TAdvCustomToolBarButton*>(C)) B->SetMargin(1);
        // Lent to the option window later, it still belongs here.
        if (auto* TC = dynamic_cast<TAdvCustomToolBarControl*>(C)) TC->SetOwnerQAT(this);
      }
      // Lent to the option window, a control stays in the lists.
      if (M.LParam == 0 && UpdateCount_ == 0) {
        // With the count at zero the control is really leaving. While ShowMoreWindow lends
        // controls the count is raised, and the overflow list must keep them so that
        // MoreWindowHidden can fetch them back.
        Shown_->Remove(C);
        Overflow_->Remove(C);
      }
      Arrange();
    }
    return;
  }
  TCustomControl::WndProc(M);
}

void TAdvCustomQuickAccessToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == Images_) Images_ = nullptr;
  if (AComponent == DisabledImages_) DisabledImages_ = nullptr;
  if (AComponent == DropDownPopupMenu_) DropDownPopupMenu_ = nullptr;
  if (AComponent == CustomizeButton_) CustomizeButton_ = nullptr;
  if (AComponent == MoreButton_) MoreButton_ = nullptr;
  // The window owns the panel, so both pointers are given up together.
  if (AComponent == OptionWindow_) OptionWindow_ = nullptr, OptionPanel_ = nullptr;
  if (AComponent == OptionPanel_) OptionPanel_ = nullptr;
  if (auto* C = dynamic_cast<TControl*>(AComponent)) {
    // A lent control is not a child of the bar, so the removal message for children does not cover
    // it. A pointer left in a list would be used by the next arrangement.
    Shown_->Remove(C);
    Overflow_->Remove(C);
  }
}

void TAdvCustomQuickAccessToolBar::SetFullSize(bool Value) {
  if (Value == FullSize_) return;
  FullSize_ = Value;
  Arrange();
}

void TAdvCustomQuickAccessToolBar::SetShowCustomizeOption(bool Value) {
  ShowCustomizeOption_ = Value;
  if (Value && !CustomizeButton_) {
    // Made once and kept: turning the option off merely hides it. The member is set before
    // SetParent, so the button is not taken for a control of the row.
    CustomizeButton_ = new TAdvVistaButton(this);
    CustomizeButton_->SetGlyphKind(3);
    CustomizeButton_->SetGlyphVariant(2);
    CustomizeButton_->SetBounds(0, 0, ButtonWidth_, Height_);
    CustomizeButton_->SetHint(CustomizeHint_);
    CustomizeButton_->OnClick = [this](TObject*) {
      if (!DropDownPopupMenu_ || !CustomizeButton_) return;
      const TPoint P = CustomizeButton_->ClientToScreen({0, CustomizeButton_->GetHeight()});
      CustomizeButton_->SetHeldDown(true);
      // An item of the menu may free us, the button or the form.
      TComponentWatch Watch(this);
      const TPoint At = CustomizeButton_->ClientToScreen({0, 0});
      // The button's rectangle in screen coordinates, as the place the menu should keep clear of.
      DropDownPopupMenu_->SetPopupExclude(Bounds(At.X, At.Y, CustomizeButton_->GetWidth(), CustomizeButton_->GetHeight()));
      DropDownPopupMenu_->Popup(P.X, P.Y);
      // The watch is asked first, because CustomizeButton_ is itself a member of the toolbar that
      // may be gone.
      if (!Watch.Gone() && CustomizeButton_) CustomizeButton_->SetHeldDown(false);
    };
    CustomizeButton_->SetParent(this);
  }
  ApplyContainerLook();
  // While controls overflow the more button has the place, so the customize button stays hidden
  // even when the option is on.
  if (CustomizeButton_) CustomizeButton_->SetVisible(Value && Overflow_->GetCount() == 0);
  Arrange();
}

void TAdvCustomQuickAccessToolBar::SetCustomizeHint(const AnsiString& Value) {
  CustomizeHint_ = Value;
  if (CustomizeButton_) CustomizeButton_->SetHint(Value);
}

void TAdvCustomQuickAccessToolBar::SetDropDownPopupMenu(TPopupMenu* Value) {
  DropDownPopupMenu_ = Value;
  // Asks to be told when the menu is freed, so that Notification can clear the pointer.
  if (Value) Value->FreeNotification(this);
}

void TAdvCustomQuickAccessToolBar::SetImages(TCustomImageList* Value) {
  if (Value == Images_) return;
  // Kept for the difference in height: going from images 16 high to images 32 high turns a bar of
  // 24 into one of 40.
  TCustomImageList* Old = Images_;
  Images_ = Value;
  if (Value) Value->FreeNotification(this);
  // The row grows or shrinks with the image height.
  if (Old) SetHeight(Height_ + (Value ? Value->GetHeight() : 0) - Old->GetHeight());
  // The children settle their sizes before Arrange, which lays out the row by their widths.
  for (int I = 0; I < GetControlCount(); ++I) GetControls(I)->AdjustSize();
  Arrange();
}

void TAdvCustomQuickAccessToolBar::SetDisabledImages(TCustomImageList* Value) {
  DisabledImages_ = Value;
  if (Value) Value->FreeNotification(this);
  for (int I = 0; I < GetControlCount(); ++I) GetControls(I)->AdjustSize();
  Arrange();
}

void TAdvCustomQuickAccessToolBar::ApplyContainerLook() {
  IQuickAccessContainer* Box = Container();
  TCustomAdvToolBarStyler* S = Box ? Box->QuickAccessStyler() : nullptr;
  // Without a container or its styler the controls keep the look they have.
  if (!S) return;
  for (TAdvVistaButton* B : {CustomizeButton_, MoreButton_})
    if (B) B->SetAppearance(S->GetGlowButtonAppearance());
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* C = GetControls(I);
    if (auto* G = dynamic_cast<TAdvCustomGlowButton*>(C)) G->SetAppearance(S->GetGlowButtonAppearance());
    // The glow buttons have their appearance by now. A custom style has no standard one to pass
    // on, so the step below is left out for it.
    if (S->GetAppearanceStyle() == asCustom) continue;
    if (IAppearanceStyle* A = GetAppearanceStyleIntf(C)) A->ApplyStyle(static_cast<TAppearanceStyle>(S->GetAppearanceStyle()));
  }
}

void TAdvCustomQuickAccessToolBar::StylerChanged(Integer Code) {
  // Code 0 does both steps, 10 to 12 only repaint, and 2 and 7 only hand the look on. Other codes
  // are ignored.
  if (Code == 0 || Code == 10 || Code == 11 || Code == 12) Invalidate();
  if (Code == 0 || Code == 2 || Code == 7) ApplyContainerLook();
}

void TAdvCustomQuickAccessToolBar::ShowShortCutHints() {
  for (Integer I = 0; I < Shown_->GetCount(); ++I)
    if (auto* G = dynamic_cast<TAdvCustomGlowButton*>((*Shown_)[I]); G && G->GetVisible() && G->GetEnabled() && G->GetParent() == this)
      G->ShowShortCutHint();
}

// Asks less than ShowShortCutHints does: a button disabled or hidden since then must still lose
// its hint.
void TAdvCustomQuickAccessToolBar::HideShortCutHints() {
  for (Integer I = 0; I < Shown_->GetCount(); ++I)
    if (auto* G = dynamic_cast<TAdvCustomGlowButton*>((*Shown_)[I])) G->HideShortCutHint();
}

void TAdvCustomQuickAccessToolBar::ShowMoreWindow() {
  if (!MoreButton_ || Overflow_->GetCount() == 0) return;
  MoreButton_->SetHeldDown(true);
  // Made at the first use and kept for later ones. The settings below are made again at each
  // opening.
  if (!OptionWindow_) {
    OptionWindow_ = TOptionSelectorWindow::CreateNew(this);
    OptionWindow_->SetParentWindow(GetHandle());
    OptionWindow_->SetUpAsPopup();
    OptionWindow_->OnHide = [this](TObject*) { MoreWindowHidden(); };
    OptionPanel_ = new TControlSelectorPanel(OptionWindow_);
    OptionPanel_->SetParent(OptionWindow_);
  }
  TControlSelectorPanel* P = OptionPanel_;
  P->SetShowAddRemove(false);
  P->SetOptionMenu(nullptr);
  P->SetCustomizer(nullptr);
  P->SetAdvToolBar(nullptr);
  P->SetAdvQuickAccessToolBar(this);
  if (IQuickAccessContainer* Box = Container(); Box && Box->QuickAccessStyler()) {
    P->SetButtonColors(Box->QuickAccessStyler()->GetButtonAppearance());
  }
  OptionWindow_->SetOptionsPanel(P);
  P->ClearItemList();
  // Lending a control removes it from this toolbar. With the count at zero WndProc would take it
  // out of Overflow_ while the loop walks that list, and controls would be skipped.
  ++UpdateCount_;
  for (Integer I = 0; I < Overflow_->GetCount(); ++I) P->AddControl((*Overflow_)[I]);
  if (CustomizeButton_ && ShowCustomizeOption_) {
    // UpdateOverflow hid it in favour of the more button, so it must be made visible again to
    // appear in the window.
    CustomizeButton_->SetVisible(true);
    P->AddControl(CustomizeButton_);
  }
  --UpdateCount_;
  // The items give the panel its size, the panel gives the window its size, and the placing below
  // needs that size, so the order is fixed.
  P->ArrangeItems();
  OptionWindow_->SizeToPanel();
  TPoint At = ClientToScreen({Width_ - 12, Height_ + 1});
  const TMonitorInfo On = MonitorOfPoint(At);
  const TRect WA = On.WorkArea, Mon = On.Bounds;
  // Moved up to end 2 pixels above the bottom of the work area: with that bottom at 1040, a window
  // 100 high that would start at 1000 starts at 938. Sideways the limit is the whole monitor, not
  // the work area.
  if (At.Y + OptionWindow_->GetHeight() > WA.Bottom - 2) At.Y = WA.Bottom - 2 - OptionWindow_->GetHeight();
  if (At.X + OptionWindow_->GetWidth() > Mon.Right) At.X = Mon.Right - OptionWindow_->GetWidth();
  OptionWindow_->SetBounds(At.X, At.Y, OptionWindow_->GetWidth(), OptionWindow_->GetHeight());
  OptionWindow_->Show();
}

// The window gave its controls back: they return to the toolbar, out of sight until they fit.
void TAdvCustomQuickAccessToolBar::MoreWindowHidden() {
  if (MoreButton_) MoreButton_->SetHeldDown(false);
  // Each SetParent raises an insertion message. The raised count keeps Arrange from moving
  // controls between the lists while the loop still walks one of them.
  ++UpdateCount_;
  for (Integer I = 0; I < Overflow_->GetCount(); ++I)
    if ((*Overflow_)[I]->GetParent() != this) (*Overflow_)[I]->SetParent(this);
  // The customize button was lent too, but it is in neither list and needs its own return.
  if (CustomizeButton_ && CustomizeButton_->GetParent() != this) CustomizeButton_->SetParent(this);
  --UpdateCount_;
  // The panel forgets the controls once they are back. The Arrange that follows puts the
  // overflowed ones above the top edge and hides the customize button again while some remain.
  if (OptionPanel_) OptionPanel_->ClearItemList();
  Arrange();
}

void TAdvCustomQuickAccessToolBar::Paint() {
  IQuickAccessContainer* Box = Container();
  TCustomAdvToolBarStyler* S = Box ? Box->QuickAccessStyler() : nullptr;
  if (!S) return;  // painted only inside its container
  TQATAppearance* A = S->GetQATAppearance();
  TCanvas* C = GetCanvas();
  const TRect R = GetClientRect();
  const Integer Steps = 80;
  if (FullSize_) {
    PaintGradientBand(C, A->GetFullSizeColor(), A->GetFullSizeColorTo(), false, R, Steps);
    C->GetPen()->SetColor(A->GetFullSizeBorderColor());
    C->MoveTo(R.Left, R.Top);
    C->LineTo(R.Right, R.Top);
    // A highlight line under the border.
    C->GetPen()->SetColor(MixColorsByPercent(A->GetFullSizeColor(), clWhite, 50));
    C->MoveTo(R.Left, R.Top + 1);
    C->LineTo(R.Right, R.Top + 1);
    return;
  }
  // Not full size: a rounded band over the parent's background.
  if (Parent_) {
    // The area outside the round ends belongs to the bar's own rectangle, so it is filled with the
    // parent's colour before the band is drawn.
    C->GetBrush()->SetColor(Parent_->GetColor());
    C->FillRect(R);
  }
  TGPGraphics G(C);
  G.SetSmoothingMode(SmoothingModeAntiAlias);
  // Half the height makes the ends semicircles, a radius of 12 at a height of 24.
  const Integer Rad = std::max<Integer>(2, R.Height() / 2);
  TGPGraphicsPath Path;
  // Angles run clockwise from the right, so this arc goes from the bottom over the left side to
  // the top. The path joins it to the next arc along the top edge, and CloseFigure draws the
  // bottom edge. The 1 taken off the height keeps the outline inside.
  Path.AddArc(0.f, 0.f, float(2 * Rad), float(R.Height() - 1), 90.f, 180.f);
  Path.AddArc(float(R.Width() - 1 - 2 * Rad), 0.f, float(2 * Rad), float(R.Height() - 1), 270.f, 180.f);
  Path.CloseFigure();
  TGPLinearGradientBrush Brush(TGPRectF{0.f, 0.f, float(R.Width()), float(R.Height())}, MakeGDIPColor(A->GetColor()),
                               MakeGDIPColor(A->GetColorTo()), LinearGradientModeVertical);
  G.FillPath(&Brush, &Path);
  TGPPen Pen(MakeGDIPColor(A->GetBorderColor()), 1.f);
  G.DrawPath(&Pen, &Path);
}

// =============================================================================================
// TCompactWindow

void TCompactWindow::CreateParams(TCreateParams& P) {
  TToolBarPopupForm::CreateParams(P);
  P.WindowClass.style |= CS_DROPSHADOW;
}

void TCompactWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == AdvToolBar_) AdvToolBar_ = nullptr;
  if (AComponent == DropDownButton_) DropDownButton_ = nullptr;
}

void TCompactWindow::SetAdvToolBar(TAdvCustomToolBar* Value) {
  AdvToolBar_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TCompactWindow::SetDropDownButton(TAdvGlowButton* Value) {
  DropDownButton_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TCompactWindow::SizeToToolBar() {
  if (!AdvToolBar_) return;
  // Two more than the toolbar leaves a frame one pixel wide around it, in the window's own colour:
  // a toolbar of 200 by 26 gives a window of 202 by 28.
  SetHeight(AdvToolBar_->GetHeight() + 2);
  SetWidth(AdvToolBar_->GetWidth() + 2);
  AdvToolBar_->SetBounds(1, 1, AdvToolBar_->GetWidth(), AdvToolBar_->GetHeight());
  if (AdvToolBar_->GetStyler()) SetColor(AdvToolBar_->GetStyler()->GetColor()->GetColor());
}

void TCompactWindow::DoHide() {
  TCustomForm::DoHide();
  // The button stays down while the window is open. Releasing it here covers the ways of closing
  // that end in a hide, including the timer.
  if (DropDownButton_) {
    DropDownButton_->SetDown(false);
    DropDownButton_->Invalidate();
  }
}

void TCompactWindow::Paint() {
  TCanvas* C = GetCanvas();
  C->GetBrush()->SetColor(Color_);
  C->FillRect(GetClientRect());
}

void TCompactWindow::WndProc(TMessage& M) {
  if (M.Msg == WM_ACTIVATE) {
    if (LoWord(M.WParam) != WA_INACTIVE) {
      if (!GetVisible()) {
        // Not shown: the compact copy takes the focus, when it shows.
        if (DropDownButton_ && DropDownButton_->Showing() && DropDownButton_->CanFocus()) DropDownButton_->SetFocus();
      } else {
        if (AdvToolBar_ && AdvToolBar_->CanFocus()) AdvToolBar_->SetFocus();
        const HWND Creator = CreatorWindow();
        // The creator window is preferred, and the parent window stands in when there is none.
        KeepCaptionActive(Creator ? Creator : GetParentWindow());
        // Rounded corners of 4 x 4 pixels.
        const Integer W = GetClientWidth(), H = GetClientHeight();
        // Eight points cut the corners by 2 pixels each way. The region is made again at each
        // activation while visible, from the client size of that moment, since the window takes
        // its size from the toolbar.
        SetWindowRgn(GetHandle(), {{2, 0}, {W - 2, 0}, {W, 2}, {W, H - 2}, {W - 2, H}, {2, H}, {0, H - 2}, {0, 2}}, true);
      }
    } else if (HideOnDeactivate_ && GetVisible()) {
      // Opening a menu from a button in the compact toolbar can deactivate this window. Hiding it
      // then would take the button away from under its open menu.
      const bool MenuOpen = DropDownButton_ && DropDownButton_->Showing() && AdvToolBar_ && AnyGlowMenuOpen(AdvToolBar_);
      // The hide is left to the timer and not done inside the activation message, which the base
      // class has still to handle below.
      if (!MenuOpen) HideTimer_->SetEnabled(true);
    }
  }
  TToolBarPopupForm::WndProc(M);
}
