// The controls of a toolbar: the common base, the separator and the push buttons with their
// groups, drop-down parts, menus and mouse tracking.

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvOptionWindow.h"
#include "toolbars/AdvQuickAccessToolBar.h"

// ---- common base ----

TAdvCustomToolBarControl::TAdvCustomToolBarControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

TAdvCustomToolBarControl::~TAdvCustomToolBarControl() {
  // Leave the lists before the parent forgets us, so no list keeps a freed control.
  if (OwnerToolBar_) OwnerToolBar_->ControlRemoved(this);
}

// OwnerQAT_ is a plain pointer that the button does not own. Trading the free notification here is
// what lets Notification clear it when the quick access toolbar is destroyed first, so assign it
// only through this setter.
void TAdvCustomToolBarControl::SetOwnerQAT(TAdvCustomQuickAccessToolBar* Value) {
  if (Value == OwnerQAT_) return;
  if (OwnerQAT_) RemoveFreeNotification(OwnerQAT_);
  OwnerQAT_ = Value;
  if (Value) FreeNotification(Value);
}

void TAdvCustomToolBarControl::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // The base handles the removal first; then the pointer is compared, not read through, since the
  // component is already on its way out.
  if (Operation == opRemove && AComponent && AComponent == static_cast<TComponent*>(OwnerQAT_)) OwnerQAT_ = nullptr;
}

// Takes the control off its old toolbar before giving it the new parent. OwnerToolBar_ is not
// assigned here: it has to be set in the course of SetParent, and the last check throws if that
// did not happen. A null ToolBar passes the check and leaves the control without a parent.
void TAdvCustomToolBarControl::SetAdvToolBar(TAdvCustomToolBar* ToolBar) {
  if (ToolBar == OwnerToolBar_) return;
  if (OwnerToolBar_) OwnerToolBar_->ControlRemoved(this);
  SetParent(ToolBar);
  if (ToolBar && !OwnerToolBar_) throw Exception("AdvToolBar not set");
}

// Tells a change of place from a mere change of size. Calls that keep Left_ and Top_, as the
// AdjustSize methods make, go straight to the base; a new place on a toolbar that is not arranging
// is also reported to it.
void TAdvCustomToolBarControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TAdvCustomToolBar* TB = OwnerToolBar_;
  // Counts changes of place only, and only once there is a toolbar or a parent, so the sizes set
  // in constructors do not count.
  if ((ALeft != Left_ || ATop != Top_) && (TB || Parent_)) ++Moves_;
  // The toolbar's own arranging also moves controls through here. Without the GetArranging test
  // each such move would be reported back as a move by hand. Loading and destruction are left out
  // as well.
  const bool Placed = (ALeft != Left_ || ATop != Top_) && TB && !TB->GetArranging() && !TB->InState(csLoading) &&
                      !InState(csDestroying);
  if (!Placed) {
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  // Moved by hand: the line takes the new place first; a new size at once must not put the
  // control back where it was before its place is read.
  TAlignOnce Once(TB);
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  TB->ControlPlaced(this);
}

// Position_ is stored before AdjustSize runs, because the size is worked out from the new
// direction.
void TAdvCustomToolBarControl::SetPosition(TDockAlign Value) {
  if (Value == Position_) return;
  Position_ = Value;
  AdjustSize();
  Invalidate();
}

// ---- separator ----

TAdvToolBarSeparator::TAdvToolBarSeparator(TComponent* AOwner) : TAdvCustomToolBarControl(AOwner) {
  // At this point there is neither toolbar nor parent, so the bounds go straight to the base and
  // 10 by 22 is just a starting size until AdjustSize runs.
  AutoSize_ = true;
  SetBounds(0, 0, 10, 22);
}

// Copies style and line colour through the setters, so a repaint is asked for only if something
// differs. Any other kind of source is left to the base class.
void TAdvToolBarSeparator::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TAdvToolBarSeparator*>(Source)) {
    SetSeparatorStyle(S->SeparatorStyle_);
    SetLineColor(S->LineColor_);
    return;
  }
  TAdvCustomToolBarControl::Assign(Source);
}

void TAdvToolBarSeparator::SetSeparatorStyle(TAdvSeparatorStyle Value) {
  if (Value == SeparatorStyle_) return;
  SeparatorStyle_ = Value;
  Invalidate();
}

void TAdvToolBarSeparator::SetLineColor(TColor Value) {
  if (Value == LineColor_) return;
  LineColor_ = Value;
  Invalidate();
}

// Keeps 10 pixels along the bar and fills the bar across, less 4 pixels. On a horizontal toolbar
// 26 high the separator becomes 10 by 22. Without a toolbar the size across stays as it is. Left_
// and Top_ are passed unchanged, so this never counts as a move by hand.
void TAdvToolBarSeparator::AdjustSize() {
  if (!AutoSize_) return;
  if (Position_ == daTop || Position_ == daBottom)
    SetBounds(Left_, Top_, 10, OwnerToolBar_ ? OwnerToolBar_->GetHeight() - 4 : Height_);
  else
    SetBounds(Left_, Top_, OwnerToolBar_ ? OwnerToolBar_->GetWidth() - 4 : Width_, 10);
}

void TAdvToolBarSeparator::Paint() {
  // A blank separator draws nothing but still takes up its room on the bar.
  if (SeparatorStyle_ == ssBlank) return;
  TCanvas* C = GetCanvas();
  const TRect R = GetClientRect();
  auto Line = [C](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  if (Position_ == daTop || Position_ == daBottom) {
    // A coloured line with a white one beside it, shifted one pixel right and down, looks like a
    // groove. In a box of 10 by 22 the first runs at X 5 from Y 3 to 19, the white one at X 6 from
    // Y 4 to 20.
    const Integer X = R.Left + (R.Right - R.Left) / 2;
    C->GetPen()->SetColor(LineColor_);
    Line(X, R.Top + 3, X, R.Bottom - 3);
    C->GetPen()->SetColor(TColor(0xFFFFFF));
    Line(X + 1, R.Top + 4, X + 1, R.Bottom - 2);
  } else {
    const Integer Y = R.Top + (R.Bottom - R.Top) / 2;
    C->GetPen()->SetColor(LineColor_);
    Line(R.Left + 3, Y, R.Right - 3, Y);
    C->GetPen()->SetColor(TColor(0xFFFFFF));
    Line(R.Left + 4, Y + 1, R.Right - 2, Y + 1);
  }
}

// ---- draw position and action link ----

void TAdvToolBarButtonDrawPosition::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TAdvToolBarButtonDrawPosition*>(Source);
  // A source of another type is ignored and the present values stay.
  if (!S) return;
  Enabled_ = S->Enabled_;
  TextX_ = S->TextX_;
  TextY_ = S->TextY_;
  ImageX_ = S->ImageX_;
  ImageY_ = S->ImageY_;
}

TAdvToolBarButtonActionLink::TAdvToolBarButtonActionLink(TObject* AClient) : TControlActionLink(AClient) {
  AssignClient(AClient);
}

void TAdvToolBarButtonActionLink::AssignClient(TObject* AClient) {
  TControlActionLink::AssignClient(AClient);
  // Null when the client is no toolbar button. The two linked tests check for that before the
  // setters use Button_.
  Button_ = dynamic_cast<TAdvCustomToolBarButton*>(AClient);
}

// Linked means that action and button agree right now. SetChecked passes a new value on only in
// that case, so a button that was set apart from its action keeps its own state.
// IsGroupIndexLinked works the same way for the group.
bool TAdvToolBarButtonActionLink::IsCheckedLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action_);
  return Button_ && A && A->GetChecked() == Button_->GetDown();
}

bool TAdvToolBarButtonActionLink::IsGroupIndexLinked() {
  auto* A = dynamic_cast<TCustomAction*>(Action_);
  return Button_ && A && A->GetGroupIndex() == Button_->GetGroupIndex();
}

void TAdvToolBarButtonActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) Button_->SetDown(Value);
}

void TAdvToolBarButtonActionLink::SetGroupIndex(int Value) {
  if (IsGroupIndexLinked()) Button_->SetGroupIndex(Value);
}

// ---- button ----

TAdvCustomToolBarButton::TAdvCustomToolBarButton(TComponent* AOwner) : TAdvCustomToolBarControl(AOwner) {
  // Hears the images of its toolbar go, which it does not link itself. Not while its owner goes:
  // it is going too, and what it holds of its siblings it holds through links.
  SetSiblingNotices(true, false);
  Glyph_ = std::make_unique<TBitmap>();
  GlyphDisabled_ = std::make_unique<TBitmap>();
  GlyphHot_ = std::make_unique<TBitmap>();
  GlyphDown_ = std::make_unique<TBitmap>();
  GlyphChecked_ = std::make_unique<TBitmap>();
  ShadeBitmap_ = std::make_unique<TBitmap>();
  DrawPosition_ = std::make_unique<TAdvToolBarButtonDrawPosition>();
  DrawPosition_->OnChange = [this](TObject*) { Invalidate(); };
  SetBounds(0, 0, 23, 22);
  // Clicks are ours (MouseUp), not the framework's click on release.
  ControlStyle = {csCaptureMouse, csDoubleClicks};
  GetFont()->SetName("Tahoma");
  SetParentFont(false);
  Appearance_ = std::make_unique<TButtonAppearance>();
  Appearance_->OnChange = [this](TObject*) { Invalidate(); };
  AutoSize_ = true;
  Picture_ = std::make_unique<TPicture>();
  PictureDisabled_ = std::make_unique<TPicture>();
  // Shared by the images whose change can alter the button's size, so these need a new measurement
  // as well as a repaint.
  auto Resize = [this](TObject*) {
    AdjustSize();
    Invalidate();
  };
  Picture_->OnChange = Resize;
  PictureDisabled_->OnChange = Resize;
  Glyph_->OnChange = Resize;
  // The timer is owned by the button as a component, so it needs no smart pointer. It runs only
  // while the mouse is over the button: MouseEntered starts it and MouseLeft stops it.
  LeaveTimer_ = new TTimer(this);
  LeaveTimer_->SetEnabled(false);
  LeaveTimer_->SetInterval(1);
  LeaveTimer_->OnTimer = [this](TObject*) { CheckMouseLeft(); };
  OfficeHint_ = std::make_unique<TAdvHintInfo>();
}

TAdvCustomToolBarButton::~TAdvCustomToolBarButton() {
  // Marks the button as going before its members are torn down. Notification tests this state and
  // then skips the work that would set properties or look at the toolbar.
  Destroying();
  if (LeaveTimer_) LeaveTimer_->SetEnabled(false);
}

AnsiString TAdvCustomToolBarButton::GetVersion() const {
  const Cardinal V = VersionNumber();
  return IntToStr(V >> 24) + "." + IntToStr((V >> 16) & 0xFF) + "." + IntToStr((V >> 8) & 0xFF) + "." +
         IntToStr(V & 0xFF);
}

TCustomAdvToolBarStyler* TAdvCustomToolBarButton::OwnerStyler() const {
  return OwnerToolBar_ ? OwnerToolBar_->GetStyler() : nullptr;
}

// The styler's appearance is used only if ParentStyler_ is set and the toolbar has a styler;
// otherwise the button's own. The caller borrows the result and must not free it.
TButtonAppearance* TAdvCustomToolBarButton::ColourSource() const {
  TCustomAdvToolBarStyler* S = OwnerStyler();
  return ParentStyler_ && S ? S->GetButtonAppearance() : Appearance_.get();
}

// Settles list and index together, later rules overriding earlier ones. With toolbar images and
// ImageIndex_ 3, an action with index 7 whose action list has its own images gives that list and
// 7. A button with CustomizerMade_ set goes back to the toolbar's list and 3. The index can be
// negative and the list null, so callers must test both.
TCustomImageList* TAdvCustomToolBarButton::ImagesInEffect(Integer& Index, bool UseDisabled) const {
  Index = ImageIndex_;
  TCustomImageList* List = OwnerToolBar_ ? OwnerToolBar_->GetImages() : nullptr;
  if (auto* A = dynamic_cast<TCustomAction*>(const_cast<TAdvCustomToolBarButton*>(this)->GetAction()))
    if (A->GetActionList()) {
      Index = A->GetImageIndex();
      if (A->GetActionList()->GetImages()) List = A->GetActionList()->GetImages();
    }
  if (CustomizerMade_ && ImageIndex_ >= 0 && OwnerToolBar_) {
    List = OwnerToolBar_->GetImages();
    Index = ImageIndex_;
  }
  // Only the list is exchanged and the index stays, so the disabled images must be in the same
  // order as the normal ones. Sizing passes false for UseDisabled, which keeps the button's size
  // the same when it is disabled.
  if (UseDisabled && !GetEnabled() && OwnerToolBar_ && OwnerToolBar_->GetDisabledImages() && List)
    List = OwnerToolBar_->GetDisabledImages();
  return List;
}

TFont* TAdvCustomToolBarButton::CaptionFontFor(bool ForSize) const {
  TCustomAdvToolBarStyler* S = OwnerStyler();
  auto* Self = const_cast<TAdvCustomToolBarButton*>(this);
  // The button's own font serves whenever no styler is followed. For measuring, it also serves
  // when the styler has no active menu styler.
  if (!ParentStyler_ || !S || (ForSize && !S->GetActiveMenuStyler())) return Self->GetFont();
  if (IsMenuButton()) {
    if (S->GetActiveMenuStyler()) return S->GetActiveMenuStyler()->GetRootItem()->GetFont();
    return Self->GetFont();
  }
  return S->GetButtonAppearance()->GetCaptionFont();
}

void TAdvCustomToolBarButton::Loaded() {
  TAdvCustomToolBarControl::Loaded();
  // SetDown may have run while loading, before the group and style were read, and then refuses the
  // value: a button with GroupIndex_ still 0 cannot be down. The streamed value was kept for this
  // second try, now that all properties are in place.
  if (StreamedDown_ != Down_) SetDown(StreamedDown_);
  // SetShaded and SetImageIndex skip the shade while loading, so it is built here once.
  if (Shaded_) MakeShade();
  AdjustSize();
}

void TAdvCustomToolBarButton::Notification(TComponent* AComponent, TOperation Operation) {
  TAdvCustomToolBarControl::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  // Forget what goes even while we go ourselves.
  if (AComponent == static_cast<TComponent*>(DropDownMenu_)) DropDownMenu_ = nullptr;
  if (AComponent == static_cast<TComponent*>(MenuItem_)) {
    // Cleared first, so that SetMenuItem(nullptr) does not call RemoveFreeNotification on an item
    // that is being destroyed.
    MenuItem_ = nullptr;
    if (!InState(csDestroying)) SetMenuItem(nullptr);
  }
  if (InState(csDestroying)) return;
  if (OwnerToolBar_ && AComponent == static_cast<TComponent*>(OwnerToolBar_->GetImages())) ImagesGone();
}

// ---- properties ----

void TAdvCustomToolBarButton::SetAllowAllUp(bool Value) {
  if (Value == AllowAllUp_) return;
  AllowAllUp_ = Value;
  // The broadcast also hands the new AllowAllUp_ to the other buttons of the group, so the whole
  // group follows one rule.
  UpdateExclusive();
}

void TAdvCustomToolBarButton::SetGroupIndex(Integer Value) {
  if (Value == GroupIndex_) return;
  GroupIndex_ = Value;
  // A button that is down when it joins a group pushes up the one that was down there. For group 0
  // the call does nothing.
  UpdateExclusive();
}

void TAdvCustomToolBarButton::SetGlyphPosition(TGlyphPosition Value) {
  GlyphPosition_ = Value;
  AdjustSize();
  Invalidate();
}

void TAdvCustomToolBarButton::SetDropDownButton(bool Value) {
  // A check button has no drop-down part. This refuses to add one, and SetStyle removes an
  // existing one when the style changes to tasCheck.
  if (Value && Style_ == tasCheck) return;
  DropDownButton_ = Value;
  AdjustSize();
  Invalidate();
}

// The menu is not owned. The notification is moved from the old menu to the new one so that
// Notification can clear the pointer when the menu is destroyed.
void TAdvCustomToolBarButton::SetDropDownMenu(TPopupMenu* Value) {
  if (DropDownMenu_ == Value) return;
  if (DropDownMenu_) DropDownMenu_->RemoveFreeNotification(this);
  DropDownMenu_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TAdvCustomToolBarButton::SetStyle(TAdvToolButtonStyle Value) {
  Style_ = Value;
  if (Value == tasCheck && DropDownButton_) SetDropDownButton(false);
  Invalidate();
}

void TAdvCustomToolBarButton::SetImageIndex(Integer Value) {
  if (Value == ImageIndex_) return;
  ImageIndex_ = Value;
  // The shade is a silhouette of the image, so another image needs another shade. While loading
  // this is left to Loaded.
  if (Shaded_ && !InState(csLoading)) MakeShade();
  AdjustSize();
  Invalidate();
}

void TAdvCustomToolBarButton::SetPicture(TPicture* Value) {
  Picture_->Assign(Value);
  Invalidate();
}

void TAdvCustomToolBarButton::SetPictureDisabled(TPicture* Value) {
  PictureDisabled_->Assign(Value);
  Invalidate();
}

void TAdvCustomToolBarButton::SetParentStyler(bool Value) {
  if (Value == ParentStyler_) return;
  ParentStyler_ = Value;
  // The caption may be measured in another font now.
  AdjustSize();
  Invalidate();
}

void TAdvCustomToolBarButton::SetShaded(bool Value) {
  Shaded_ = Value;
  if (Value && !InState(csLoading)) MakeShade();
}

void TAdvCustomToolBarButton::SetShowCaption(bool Value) {
  ShowCaption_ = Value;
  AdjustSize();
  Invalidate();
}

void TAdvCustomToolBarButton::SetPosition(TDockAlign Value) {
  if (Value == Position_) return;
  Position_ = Value;
  AdjustSize();
  Invalidate();
}

void TAdvCustomToolBarButton::SetGlyph(TBitmap* Value) {
  Glyph_->Assign(Value);
  // Makes a disabled glyph only if there is none yet, so one that was supplied is not overwritten.
  if (GlyphDisabled_->GetEmpty() && Value && !Value->GetEmpty()) {
    GlyphDisabled_->Assign(Value);
    // A grey copy: greys from 96 to 223.
    TCanvas* C = GlyphDisabled_->GetCanvas();
    for (Integer Y = 0; Y < GlyphDisabled_->GetHeight(); ++Y)
      for (Integer X = 0; X < GlyphDisabled_->GetWidth(); ++X) {
        const TColor P = ColorToRGB(C->GetPixels(X, Y));
        // Averages the three channels, halves the result and lifts it by 96, which flattens the
        // contrast. Pure red gives 255 / 3 = 85, then 42, then 138.
        const Integer G = ((GetRValue(P) + GetGValue(P) + GetBValue(P)) / 3) / 2 + 96;
        C->SetPixels(X, Y, RGB(G, G, G));
      }
  }
  Invalidate();
}

// Copies the item's state into the button through the ordinary setters, so their rules still
// apply: a plain button in group 0 stays up even if the item is checked. The action is set first,
// so the item's own caption, hint and image win over the action's. A null item leaves the copied
// values as they are.
void TAdvCustomToolBarButton::SetMenuItem(TMenuItem* Item) {
  if (Item) {
    if (Item != MenuItem_) Item->FreeNotification(this);
    SetAction(Item->GetAction());
    SetCaption(Item->GetCaption());
    SetDown(Item->GetChecked());
    SetEnabled(Item->GetEnabled());
    SetHint(Item->GetHint());
    SetImageIndex(Item->GetImageIndex());
    SetVisible(Item->GetVisible());
  } else if (MenuItem_) {
    MenuItem_->RemoveFreeNotification(this);
  }
  MenuItem_ = Item;
}

// ---- down state and groups ----

void TAdvCustomToolBarButton::SetDown(bool Value) {
  if (InState(csLoading)) StreamedDown_ = Value;
  if (GroupIndex_ == 0 && Style_ == tasButton) Value = false;
  if (Style_ == tasCheck) {
    Down_ = Value;
    State_ = Value ? tbsPressed : tbsUp;
    Repaint();
    return;
  }
  if (Value == Down_) return;
  // Value differs from Down_ here, so a button that is down is being asked to go up. Without
  // AllowAllUp_ the group would be left with none down. ButtonPressed writes Down_ directly and so
  // is not stopped by this.
  if (Down_ && !AllowAllUp_) return;
  Down_ = Value;
  if (Value) {
    if (State_ == tbsUp) Invalidate();
    State_ = tbsLatched;
    // Must follow the change of Down_, because the other buttons read it from the sender to decide
    // whether to go up.
    UpdateExclusive();
  } else {
    State_ = tbsUp;
    Repaint();
  }
}

// Tells the buttons of the same group about this one by a broadcast, which each answers in
// ButtonPressed. A button without a group or parent tells nobody.
void TAdvCustomToolBarButton::UpdateExclusive() {
  if (GroupIndex_ == 0 || !Parent_) return;
  TMessage M;
  M.Msg = CM_BUTTONPRESSED;
  M.WParam = static_cast<WPARAM>(GroupIndex_);
  // The pointer is cast to TControl first because WndProc turns the number back into a TControl.
  // Both sides must name the same type, or the address could be off.
  M.LParam = reinterpret_cast<LPARAM>(static_cast<TControl*>(this));
  Parent_->Broadcast(M);
  // Once more to the other container that can hold buttons of the same toolbar: hidden buttons
  // stay in the option window's panel after the window closes.
  TWinControl* Other = nullptr;
  // Without a toolbar the quick access toolbar is the other place. A button on the toolbar itself
  // looks to the option panel, or to the quick access toolbar if there is no panel. A button
  // anywhere else looks back to its toolbar.
  if (!OwnerToolBar_) Other = OwnerQAT_;
  else if (Parent_ == OwnerToolBar_)
    Other = OwnerToolBar_->GetOptionPanel() ? static_cast<TWinControl*>(OwnerToolBar_->GetOptionPanel()) : OwnerQAT_;
  else Other = OwnerToolBar_;
  if (Other && Other != Parent_) Other->Broadcast(M);
}

// The sender hears its own broadcast and is passed over here. A button goes up only if it and the
// sender are both down, so a sender that is up merely passes on its AllowAllUp_.
void TAdvCustomToolBarButton::ButtonPressed(Integer Group, TAdvCustomToolBarButton* Sender) {
  if (Group != GroupIndex_ || !Sender || Sender == this) return;
  // Read first: the action's handlers may free the sender, or this button.
  const bool allowAllUp = Sender->AllowAllUp_;
  if (Sender->Down_ && Down_) {
    Down_ = false;
    State_ = tbsUp;
    // A false result ends the method at once, before another member is touched, since this button
    // may be gone.
    if (!UncheckAction(this)) return;
    Invalidate();
  }
  AllowAllUp_ = allowAllUp;
}

// ---- mouse ----

bool TAdvCustomToolBarButton::Inside(int X, int Y) const {
  // The bottom edge row counts as inside, the right edge column does not.
  return X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
}

void TAdvCustomToolBarButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TAdvCustomToolBarControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !GetEnabled() || InState(csDesigning)) return;
  MousePressed_ = true;
  // The arrow counts as the last 12 pixels: on a button 40 wide, X from 28 to 39.
  const bool InArrow = IsVertical() ? Y > GetHeight() - 13 : X > GetWidth() - 13;
  // A menu button without a separate arrow opens its menu on the press. MouseUp tests the same
  // condition and makes no click of the release, so the two must stay alike.
  if (IsMenuButton() && !DropDownButton_ && HasMenu()) {
    Invalidate();
    const bool Tracking = OwnerToolBar_ && OwnerToolBar_->GetMenuTracking();
    // The press that closed a menu also arrives here. With MenuClosedByClick set it only clears
    // that flag, otherwise the menu would open again at once. MenuClickPending overrides this and
    // opens the menu.
    if ((!Tracking && !MenuClosedByClick && !MenuOpen) || MenuClickPending) {
      MenuClickPending = false;
      // While WndProc is still inside the framework's press handling the wish is only noted, and
      // WndProc carries it out afterwards.
      if (InPress_) PendingDrop_ = pdMenuButton;
      else PressMenuButton();
    } else if (MenuClosedByClick) {
      MenuClosedByClick = false;
    }
    return;
  }
  // An ordinary press: there is no drop-down part, or it is split off and the press missed the
  // arrow. Without the split the whole surface drops the menu. Only this path sets Tracking_,
  // without which MouseUp makes no click.
  if (!DropDownButton_ || (!InArrow && DropDownSplit_)) {
    if (!Down_) {
      State_ = tbsPressed;
      Invalidate();
    }
    if (Style_ == tasCheck) {
      State_ = tbsPressed;
      Repaint();
    }
    Tracking_ = true;
    return;
  }
  if (InPress_) PendingDrop_ = pdDropDownPart;
  else DoDropDownPart();
}

void TAdvCustomToolBarButton::DoDropDownPart() {
  // The press is ended before the handler and the menu run, so neither finds the button still
  // looking pressed.
  State_ = tbsUp;
  MouseInControl_ = false;
  MousePressed_ = false;
  Invalidate();
  // The handler, the menu's items or a release of the form run inside may free us.
  TComponentWatch Watch(this);
  if (OnDropDown) OnDropDown(this);
  if (Watch.Gone()) return;
  if (DropDownMenu_) {
    Down_ = false;
    // Set only while Popup runs, which is taken to return when the menu has closed. Painting uses
    // it for the frame around the open button, CheckMouseLeft to drop the hot look.
    DropDownOpen_ = true;
    Repaint();
    // The menu hangs from the lower left corner: with Left 10, Top 2 and height 22 that is 10, 24
    // in the parent, then turned into screen coordinates.
    TPoint P{GetLeft(), GetTop() + GetHeight()};
    if (Parent_) P = Parent_->ClientToScreen(P);
    if (auto* M = dynamic_cast<TAdvPopupMenu*>(DropDownMenu_))
      if (TCustomAdvToolBarStyler* S = OwnerStyler()) M->SetMenuStyler(S->GetActiveMenuStyler());
    const TPoint At = ClientToScreen({0, 0});
    DropDownMenu_->SetPopupExclude(Bounds(At.X, At.Y, GetWidth(), GetHeight()));
    DropDownMenu_->Popup(P.X, P.Y);
    if (Watch.Gone()) return;
    DropDownOpen_ = false;
    Repaint();
  }
  Invalidate();
}

void TAdvCustomToolBarButton::MouseMove(TShiftState Shift, int X, int Y) {
  TAdvCustomToolBarControl::MouseMove(Shift, X, Y);
  if (InState(csDesigning)) return;
  if (Tracking_) {
    // During a press the look follows the mouse: dragged off, the button comes up; dragged back,
    // it goes down again. A button that is already down stays latched, or pressed for a check
    // button.
    TAdvToolBarButtonState New = Down_ ? tbsLatched : tbsUp;
    if (Inside(X, Y)) New = Down_ ? tbsLatched : tbsPressed;
    if (Style_ == tasCheck && Down_) New = tbsPressed;
    if (New != State_) {
      State_ = New;
      Invalidate();
    }
  } else if (!MouseInControl_) {
    UpdateHover();
  }
}

void TAdvCustomToolBarButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TAdvCustomToolBarControl::MouseUp(Button, Shift, X, Y);
  MenuClosedByClick = false;
  MenuOpen = false;
  if (InState(csDesigning)) return;
  MousePressed_ = false;
  Invalidate();
  if (IsMenuButton() && !DropDownButton_ && HasMenu()) return;
  // No press is being followed, for instance after WM_CANCELMODE or when painting found the button
  // disabled, so this release is no click.
  if (!Tracking_) return;
  Tracking_ = false;
  const bool In = Inside(X, Y);
  if (GroupIndex_ != 0) {
    if (In) {
      // In a group without AllowAllUp_ a click on the button that is down leaves it down, since
      // SetDown refuses. Click still follows.
      SetDown(!Down_);
      if (Down_) Repaint();
    } else {
      if (Down_) State_ = tbsLatched;
      Repaint();
    }
  } else {
    State_ = tbsUp;
    // Forgotten on purpose: MouseEntered ignores an entry it already knows of, so UpdateHover
    // below could not make the button hot again after the press.
    MouseInControl_ = false;
    if (Style_ == tasCheck) {
      SetDown(!Down_);
      State_ = tbsUp;
    }
    if (In && State_ != tbsPressed && State_ != tbsLatched) Invalidate();
  }
  if (In) {
    TComponentWatch Watch(this);
    Click();
    if (Watch.Gone()) return;  // its handler freed us
  }
  UpdateHover();
}

void TAdvCustomToolBarButton::Click() {
  if (OwnerToolBar_) OwnerToolBar_->HideOptionWindow();
  // Lent to a quick access toolbar's option window: a click closes the window.
  if (auto* P = dynamic_cast<TOptionSelectorPanel*>(Parent_); P && P->GetAdvQuickAccessToolBar())
    if (auto* W = dynamic_cast<TCustomForm*>(P->GetParent()); W && W->GetVisible()) W->Hide();
  // Kept in a local because the click handler may change OwnerToolBar_, and the comparison
  // afterwards needs the old value.
  TAdvCustomToolBar* TB = OwnerToolBar_;
  TComponentWatch Watch(this), ToolBarWatch(TB);
  TAdvCustomToolBarControl::Click();
  // The handler may have freed the button or its toolbar, or taken it off the toolbar.
  if (!Watch.Gone() && TB && !ToolBarWatch.Gone() && TB == OwnerToolBar_) TB->ControlUsed(this);
}

// Only a button in the tbsUp state on a toolbar or quick access toolbar can be hot. The toolbar is
// told each time, even if nothing changed, while a repaint is asked for only on a change.
void TAdvCustomToolBarButton::SetHot(bool Value) {
  bool V = Value && State_ == tbsUp;
  if (!OwnerToolBar_ && !OwnerQAT_) V = false;
  const bool Changed = V != Hot_;
  Hot_ = V;
  if (OwnerToolBar_) OwnerToolBar_->ButtonHotChanged(this);
  if (Changed) Invalidate();
}

void TAdvCustomToolBarButton::MouseEntered() {
  // The framework and our own hover check may both report one entry.
  if (InState(csDesigning) || MouseInControl_) return;
  MouseInControl_ = true;
  if (GetEnabled()) {
    if (OwnerToolBar_ || OwnerQAT_) SetHot(true);
    Invalidate();
  }
  // Runs for a disabled button too, as leaving has to be noticed there as well to reset
  // MouseInControl_.
  LeaveTimer_->SetEnabled(true);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TAdvCustomToolBarButton::MouseLeft(bool FireEvent) {
  if (InState(csDesigning)) return;
  LeaveTimer_->SetEnabled(false);
  MouseInControl_ = false;
  // On a toolbar the button keeps its hot look while the menu mode holds it. Elsewhere only a
  // button of a quick access toolbar has a hot look to lose.
  if (OwnerToolBar_ ? !OwnerToolBar_->MenuModeHoldsHot() : OwnerQAT_ != nullptr) SetHot(false);
  if (GetEnabled()) Invalidate();
  if (FireEvent && OnMouseLeave) OnMouseLeave(this);
}

// Polls the cursor while the button is hovered, in case no leave message arrives. It passes false
// to MouseLeft, so OnMouseLeave is raised by the CM_MOUSELEAVE message alone.
void TAdvCustomToolBarButton::CheckMouseLeft() {
  TPoint P;
  GetCursorPos(&P);
  const TPoint L = ScreenToClient(P);
  const TRect R = GetClientRect();
  const bool In = L.X >= R.Left && L.X < R.Right && L.Y >= R.Top && L.Y < R.Bottom;
  // A menu button whose drop-down part is open counts as left even with the cursor still over it.
  if (In && !(DropDownButton_ && IsMenuButton() && DropDownOpen_ && HasMenu())) return;
  MouseLeft(false);
}

void TAdvCustomToolBarButton::UpdateHover() {
  if (!HoverTracking_ || !GetEnabled()) return;
  TPoint P;
  GetCursorPos(&P);
  // Asks which control really lies under the cursor, so a window or control covering the button
  // counts as having left it. The answer goes through WndProc as a message, the same way as the
  // framework's own.
  if (FindDragTarget(P, true) == this) Perform(CM_MOUSEENTER);
  else Perform(CM_MOUSELEAVE);
}

void TAdvCustomToolBarButton::PressMenuButton() {
  if (!IsMenuButton()) return;
  // Set and painted before the menu is tracked, so the button looks open meanwhile. Nothing is
  // read after the call, as the menu's items may free the button.
  State_ = tbsMenuOpen;
  Repaint();
  TryDropDownMenu();
}

bool TAdvCustomToolBarButton::TryDropDownMenu() {
  if (InState(csDesigning)) return false;
  // A popup menu counts only with its AutoPopup set, a menu item always. Either way only a toolbar
  // can track the menu, so a button without one returns false.
  const bool Menu = (DropDownMenu_ && DropDownMenu_->GetAutoPopup()) || MenuItem_;
  if (Menu && OwnerToolBar_) return OwnerToolBar_->TrackButtonMenu(this);
  return false;
}

void TAdvCustomToolBarButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A menu asked for by the press drops once the framework is done with the press: what
      // runs inside it may free us, and nothing reads us after it.
      PendingDrop_ = pdNone;
      if (!HandlePressFirst(this, InPress_, [&] { TAdvCustomToolBarControl::WndProc(Message); })) return;
      // Copied and cleared before acting, since the button may no longer exist once the menu
      // returns.
      const TPendingDrop Drop = PendingDrop_;
      PendingDrop_ = pdNone;
      if (Drop == pdMenuButton) PressMenuButton();
      else if (Drop == pdDropDownPart) DoDropDownPart();
      return;
    }
    case CM_MOUSEENTER:
      TAdvCustomToolBarControl::WndProc(Message);
      MouseEntered();
      return;
    case CM_MOUSELEAVE:
      TAdvCustomToolBarControl::WndProc(Message);
      MouseLeft(true);
      return;
    case CM_BUTTONPRESSED:
      ButtonPressed(static_cast<Integer>(Message.WParam),
                    dynamic_cast<TAdvCustomToolBarButton*>(reinterpret_cast<TControl*>(Message.LParam)));
      return;
    case WM_CANCELMODE:
      // The press ends without its release (a modal window took the input): no click.
      MousePressed_ = false;
      if (Tracking_) {
        Tracking_ = false;
        State_ = Down_ ? tbsLatched : tbsUp;
        Invalidate();
      }
      TAdvCustomToolBarControl::WndProc(Message);
      return;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // The base goes first, so that the new caption or font is in effect when it is measured.
      TAdvCustomToolBarControl::WndProc(Message);
      AdjustSize();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
    case CM_SYSCOLORCHANGE:
      DefaultHandler(Message);
      return;
    default:
      TAdvCustomToolBarControl::WndProc(Message);
  }
}

TControlActionLink* TAdvCustomToolBarButton::CreateActionLink() { return new TAdvToolBarButtonActionLink(this); }

void TAdvCustomToolBarButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TAdvCustomToolBarControl::ActionChange(Sender, CheckDefaults);
  if (auto* A = dynamic_cast<TCustomAction*>(Sender)) {
    if (CheckDefaults || GroupIndex_ == 0) SetGroupIndex(A->GetGroupIndex());
    SetImageIndex(A->GetImageIndex());
    // The action list's images, which the button shows, may have changed or gone.
    AdjustSize();
    Invalidate();
  }
}

// ---- menu button ----

TAdvToolBarMenuButton::TAdvToolBarMenuButton(TComponent* AOwner) : TAdvCustomToolBarButton(AOwner) {
  // A menu button follows the toolbar's styler from the start; SetParentStyler can still turn this
  // off.
  ParentStyler_ = true;
}
