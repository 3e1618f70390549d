// TControl, TGraphicControl and the helpers shared by all controls.
#include "platform/framework/Controls.h"

#include <algorithm>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"

// Implements the base behaviour of controls. A message enters through Perform or WindowProc,
// WndProc turns it into virtual calls such as MouseDown and Click that fire the On... handlers,
// and what WndProc breaks out of ends in DefaultHandler. Most property setters store the value and
// then Perform a CM_ message, so a subclass reacts by handling the message. Moves and resizes go
// through SetBounds, which constrains the size, repaints and asks the parent to realign. Handlers
// may free the control, so code that goes on after one checks a TComponentWatch first. Mouse
// capture is shared state between the window system and CaptureControl_.
std::function<void(TPopupMenu*, int, int, TControl*)> PopupMenuHandler;

namespace {
// Set only while a windowless control has the capture: Windows then knows just the parent's
// window, and this tells which child is meant. It stays null when a windowed control captures.
TControl* CaptureControl_ = nullptr;
TMouse MouseObject;
}  // namespace
TMouse* Mouse = &MouseObject;

TPoint TMouse::GetCursorPos() const {
  TPoint P;
  ::GetCursorPos(&P);
  return P;
}
void TMouse::SetCursorPos(TPoint P) const { ::SetCursorPos(P.X, P.Y); }

TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState S;
  if (Keys & MK_SHIFT) S.Include(ssShift);
  if (Keys & MK_CONTROL) S.Include(ssCtrl);
  if (Keys & MK_LBUTTON) S.Include(ssLeft);
  if (Keys & MK_RBUTTON) S.Include(ssRight);
  if (Keys & MK_MBUTTON) S.Include(ssMiddle);
  // The mouse flags carry no Alt bit, so Alt is read from the keyboard state; GetKeyState is
  // negative while the key is down.
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  return S;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  // Alt comes from the key message itself, while Shift and Ctrl, which the message does not carry,
  // come from the keyboard state.
  if (KeyData & KEYDATA_ALTDOWN) S.Include(ssAlt);
  return S;
}

TShiftState GetShiftState() {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) S.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) S.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) S.Include(ssMiddle);
  return S;
}

bool IsAccel(Word Key, const std::string& Caption) {
  // Comparing i + 1 with the size keeps an empty caption from underflowing and means that an
  // ampersand at the very end marks nothing.
  for (size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    // A doubled ampersand is a literal one, so both characters are skipped: in "A && &B" the pair
    // is passed over and B is the accelerator.
    if (Caption[i + 1] == '&') {
      ++i;
      continue;
    }
    // The first single ampersand decides the answer and later ones are not looked at. Keys of 128
    // and above never match, so the narrowing to char loses nothing.
    return Key < 128 && UpCase(Caption[i + 1]) == UpCase(static_cast<char>(Key));
  }
  return false;
}

std::string GetShortHint(const std::string& Hint) {
  auto P = Hint.find('|');
  return P == std::string::npos ? Hint : Hint.substr(0, P);
}

std::string GetLongHint(const std::string& Hint) {
  auto P = Hint.find('|');
  // Only the first bar separates the parts: "a|b|c" gives "b|c" here and "a" as the short hint.
  // Without a bar both functions return the whole text.
  return P == std::string::npos ? Hint : Hint.substr(P + 1);
}

// ---- Size constraints ----

void TSizeConstraints::SetMinWidth(int V) {
  if (V == MinWidth_) return;
  MinWidth_ = V;
  // With a maximum of 100, a new minimum of 150 raises the maximum to 150. The field is written
  // directly so that Changed runs once, and a maximum of 0 is left alone because it means no
  // limit.
  if (MaxWidth_ > 0 && MinWidth_ > MaxWidth_) MaxWidth_ = MinWidth_;
  Changed();
}
void TSizeConstraints::SetMaxWidth(int V) {
  if (V == MaxWidth_) return;
  MaxWidth_ = V;
  if (MaxWidth_ > 0 && MinWidth_ > MaxWidth_) MinWidth_ = MaxWidth_;
  Changed();
}
void TSizeConstraints::SetMinHeight(int V) {
  if (V == MinHeight_) return;
  MinHeight_ = V;
  if (MaxHeight_ > 0 && MinHeight_ > MaxHeight_) MaxHeight_ = MinHeight_;
  Changed();
}
void TSizeConstraints::SetMaxHeight(int V) {
  if (V == MaxHeight_) return;
  MaxHeight_ = V;
  if (MaxHeight_ > 0 && MinHeight_ > MaxHeight_) MinHeight_ = MaxHeight_;
  Changed();
}
void TSizeConstraints::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSizeConstraints*>(Source)) {
    // The fields are copied without the setters, so the control is resized once for all four
    // values and not through intermediate limits.
    MinWidth_ = S->MinWidth_;
    MaxWidth_ = S->MaxWidth_;
    MinHeight_ = S->MinHeight_;
    MaxHeight_ = S->MaxHeight_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}
void TSizeConstraints::Changed() {
  // Applying the current bounds again makes SetBounds clamp them to the new limits: a width of 80
  // under a new minimum of 100 becomes 100. If the size already fits, SetBounds returns without
  // doing anything.
  if (Control_) Control_->SetBounds(Control_->GetLeft(), Control_->GetTop(), Control_->GetWidth(), Control_->GetHeight());
  if (OnChange) OnChange(this);
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // A control links what it holds by FreeNotification: a form of many controls does not tell each
  // of them of every other one that goes.
  SetSiblingNotices(false);
  // The lambda makes a virtual call, so a subclass's WndProc is reached even though WindowProc is
  // set in the base constructor.
  WindowProc = [this](TMessage& M) { WndProc(M); };
  Constraints_ = std::make_unique<TSizeConstraints>(this);
  Font_ = std::make_unique<TFont>();
  // An edit made directly on the font object arrives in FontChanged, which stops the control from
  // following its parent's font.
  Font_->OnChange = [this](TObject* S) { FontChanged(S); };
  ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

void CancelDragOf(TControl* Control);

TControl::~TControl() {
  Destroying();
  CancelDragOf(this);
  // The pointer is cleared before ReleaseCapture because Windows reports the lost capture during
  // that call, and nothing should then find the dying control.
  if (CaptureControl_ == this) {
    CaptureControl_ = nullptr;
    ReleaseCapture();
  }
  if (Application) Application->ControlDestroyed(this);
  if (Screen) Screen->ControlDestroyed(this);
  if (ActionLink_) ActionLink_.reset();
  // The control leaves its parent's list here, while the fields by which the parent finds its
  // place still exist.
  if (Parent_) Parent_->RemoveControl(this);
}

void TControl::WndProc(TMessage& M) {
  // A pending or running drag sees each message first; one that it uses causes no press, click or
  // move here.
  if (Dragging() && DragMessage(M)) return;
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      bool Dbl = M.Msg == WM_LBUTTONDBLCLK || M.Msg == WM_RBUTTONDBLCLK || M.Msg == WM_MBUTTONDBLCLK;
      TMouseButton B = (M.Msg == WM_LBUTTONDOWN || M.Msg == WM_LBUTTONDBLCLK) ? mbLeft
                       : (M.Msg == WM_RBUTTONDOWN || M.Msg == WM_RBUTTONDBLCLK) ? mbRight
                                                                               : mbMiddle;
      // Without csDoubleClicks the second press counts as an ordinary one: no DblClick, no
      // ssDouble, and it can begin an automatic drag.
      if (Dbl && !ControlStyle.Contains(csDoubleClicks)) Dbl = false;
      if (B == mbLeft) {
        // Capturing before any handler runs brings the release to this control even if the mouse
        // has left it by then. csClicked remembers that a press began here, without which a
        // release is no click.
        if (ControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
        if (ControlStyle.Contains(csClickEvents)) ControlState.Include(csClicked);
      }
      // The handlers may free the control (or its form): nothing reads it after that.
      TComponentWatch Watch(this);
      if (Dbl && B == mbLeft) DblClick();
      if (Watch.Gone()) return;
      TShiftState S = KeysToShiftState(M.WParam);
      if (Dbl) S.Include(ssDouble);
      MouseDown(B, S, GetXLParam(M.LParam), GetYLParam(M.LParam));
      if (Watch.Gone()) return;
      // The drag comes last so that OnMouseDown sees the press first. A double click starts none.
      if (B == mbLeft && !Dbl && DragMode_ == dmAutomatic && !InState(csDesigning)) BeginDrag(false);
      return;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      TMouseButton B = M.Msg == WM_LBUTTONUP ? mbLeft : M.Msg == WM_RBUTTONUP ? mbRight : mbMiddle;
      TPoint P = LParamToPoint(M.LParam);
      // A click's handler (and OnMouseUp) may free the control: then the release ends there.
      TComponentWatch Watch(this);
      if (B == mbLeft) {
        // Capture ends before Click, so a handler that opens a dialog does not run with the mouse
        // still held by this control.
        if (ControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
        if (ControlState.Contains(csClicked)) {
          // Cleared before Click so that messages handled inside the click handler cannot fire the
          // same click again.
          ControlState.Exclude(csClicked);
          TRect R = GetClientRect();
          // The right and bottom edges are outside: with a width of 100, X from 0 to 99 clicks and
          // 100 does not. Releasing outside thus abandons the click, though MouseUp still follows.
          if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) Click();
          if (Watch.Gone()) return;
        }
      }
      MouseUp(B, KeysToShiftState(M.WParam), P.X, P.Y);
      if (Watch.Gone()) return;
      // The context menu request is sent only if this control has something to answer it with. It
      // carries screen coordinates, which the WM_CONTEXTMENU case converts back for
      // OnContextPopup.
      if (B == mbRight && (PopupMenu_ || OnContextPopup)) {
        TPoint SP = ClientToScreen(P);
        Perform(WM_CONTEXTMENU, 0, PointToLParam(SP));
      }
      return;
    }
    case WM_MOUSEMOVE:
      MouseMove(KeysToShiftState(M.WParam), GetXLParam(M.LParam), GetYLParam(M.LParam));
      return;
    case WM_CONTEXTMENU: {
      TPoint SP = LParamToPoint(M.LParam);
      bool Handled = false;
      TComponentWatch Watch(this);
      if (OnContextPopup) OnContextPopup(this, ScreenToClient(SP), Handled);
      // Handled and M do not live in the control, so both can still be used after the handler has
      // freed it.
      if (Handled || Watch.Gone()) {
        M.Result = 1;
        return;
      }
      if (PopupMenu_ && PopupMenuHandler) {
        PopupMenuHandler(PopupMenu_, SP.X, SP.Y, this);
        M.Result = 1;
        return;
      }
      break;
    }
    case CM_MOUSEENTER:
      MouseInControl_ = true;
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      MouseInControl_ = false;
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
      Invalidate();
      return;
    case CM_PARENTCOLORCHANGED:
      if (ParentColor_ && Parent_) {
        // The field is written directly because SetColor would clear ParentColor_ and end the
        // inheritance. CM_COLORCHANGED then does the repainting.
        Color_ = Parent_->Color_;
        Perform(CM_COLORCHANGED);
      }
      return;
    case CM_PARENTFONTCHANGED:
      if (ParentFont_ && Parent_) {
        // Assigning the font triggers its OnChange; the flag makes FontChanged ignore that, as it
        // would otherwise take the inherited font for one set by the user and clear ParentFont_.
        FontChanging_ = true;
        Font_->Assign(Parent_->GetFont());
        FontChanging_ = false;
        Perform(CM_FONTCHANGED);
      }
      return;
    case CM_PARENTSHOWHINTCHANGED:
      if (ParentShowHint_ && Parent_) ShowHint_ = Parent_->ShowHint_;
      return;
    case CM_HITTEST: M.Result = HTCLIENT; return;
    case WM_MOUSEWHEEL: {
      TPoint P = LParamToPoint(M.LParam);
      TComponentWatch Watch(this);
      // If the handler does not take the wheel, the message goes on to DefaultHandler with its
      // result unset.
      if (DoMouseWheel(KeysToShiftState(LoWord(M.WParam)), GetWheelDeltaWParam(M.WParam), P) || Watch.Gone()) {
        M.Result = 1;
        return;
      }
      break;
    }
    case WM_CANCELMODE:
      // The press ends here: its release, if one comes, is no click.
      ControlState.Exclude(csClicked);
      if (GetCaptureControl() == this) SetCaptureControl(nullptr);
      break;
    default: break;
  }
  DefaultHandler(M);
}

void TControl::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    case WM_GETTEXTLENGTH: M.Result = static_cast<LRESULT>(Text_.size()); break;
    case WM_SETTEXT:
      // A null pointer sets an empty text.
      Text_ = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
      M.Result = 1;
      break;
    default: break;
  }
}

LRESULT TControl::Perform(UINT Msg, WPARAM W, LPARAM L) {
  TMessage M{Msg, W, L, 0};
  // The call is synchronous and goes through WindowProc, so a replaced WindowProc sees performed
  // messages too. The result is read from the local message, not from the control.
  WindowProc(M);
  return M.Result;
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == Parent_) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The old parent lets go before the new one takes the control, so it is never in two child
  // lists. Parent_ is not assigned here: that is left to the two parent calls.
  if (Parent_) Parent_->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

bool TControl::CanResize(int&, int&) { return true; }

void TControl::ConstrainedResize(int& W, int& H) {
  auto* C = Constraints_.get();
  if (C->GetMinWidth() > 0 && W < C->GetMinWidth()) W = C->GetMinWidth();
  if (C->GetMaxWidth() > 0 && W > C->GetMaxWidth()) W = C->GetMaxWidth();
  if (C->GetMinHeight() > 0 && H < C->GetMinHeight()) H = C->GetMinHeight();
  if (C->GetMaxHeight() > 0 && H > C->GetMaxHeight()) H = C->GetMaxHeight();
}

int TControl::AnchoringDepth_ = 0;

void TControl::UpdateAnchorRules() {
  // While a parent is aligning, the bounds it sets must not become the new baseline, or the
  // distances that anchors keep would drift with each alignment. The depth is static and so holds
  // for all controls at once.
  if (AnchoringDepth_ > 0 || !Parent_) return;
  AnchorBase_ = GetBoundsRect();
  TRect PR = Parent_->GetClientRect();
  // A parent whose client area is still empty gives no usable reference; -1 marks the size as
  // unknown.
  if (PR.Width() > 0 || PR.Height() > 0) AnchorParentSize_ = {PR.Width(), PR.Height()};
  else AnchorParentSize_ = {-1, -1};
}

void TControl::SetBounds(int L, int T, int W, int H) {
  // Constraining comes before the comparison, so a request for 120 under a maximum of 100 is no
  // change for a control that is already 100 wide.
  ConstrainedResize(W, H);
  if (L == Left_ && T == Top_ && W == Width_ && H == Height_) return;
  // A refusal drops the whole request, the move included. An override may also adjust W and H,
  // which are passed by reference.
  if (!CanResize(W, H)) return;
  bool Sized = W != Width_ || H != Height_;
  // Invalidated once at the old place and again after the fields change, so that both the
  // uncovered and the newly covered area are painted.
  InvalidateControl(Visible_, false);
  Left_ = L;
  Top_ = T;
  Width_ = W;
  Height_ = H;
  UpdateAnchorRules();
  InvalidateControl(Visible_, false);
  if (Sized) {
    Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(W, H));
    Resize();
  }
  RequestAlign();
}

TRect TControl::GetClientRect() const { return Bounds(0, 0, Width_, Height_); }

// Adds what the frame takes: with a width of 120 and a client width of 110, asking for 200 sets
// 210. Here the two are equal, but a subclass may override GetClientRect.
void TControl::SetClientWidth(int V) { SetWidth(V + (Width_ - GetClientWidth())); }
void TControl::SetClientHeight(int V) { SetHeight(V + (Height_ - GetClientHeight())); }

TPoint TControl::GetClientOrigin() const {
  // Without a parent the position is taken as a screen position. Otherwise the offsets add up
  // along the parents: a parent origin of (100, 50) and a position of (10, 20) give (110, 70).
  if (!Parent_) return {Left_, Top_};
  TPoint P = Parent_->GetClientOrigin();
  return {P.X + Left_, P.Y + Top_};
}

TPoint TControl::ClientToScreen(TPoint P) const {
  TPoint O = GetClientOrigin();
  return {P.X + O.X, P.Y + O.Y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
  TPoint O = GetClientOrigin();
  return {P.X - O.X, P.Y - O.Y};
}

TPoint TControl::ClientToParent(TPoint P, TWinControl* AParent) const {
  if (!AParent) AParent = Parent_;
  if (!AParent) throw EInvalidOperation("Control '" + Name_ + "' has no parent window");
  // Going through screen coordinates lets AParent be any windowed control, not just the direct
  // parent.
  TPoint S = ClientToScreen(P);
  return AParent->ScreenToClient(S);
}

TPoint TControl::ParentToClient(TPoint P, TWinControl* AParent) const {
  if (!AParent) AParent = Parent_;
  if (!AParent) throw EInvalidOperation("Control '" + Name_ + "' has no parent window");
  return ScreenToClient(AParent->ClientToScreen(P));
}

void TControl::SetAlign(TAlign V) {
  if (V == Align_) return;
  TAlign Old = Align_;
  // Taken before the change, because the parent counts the children that take part in alignment
  // and must be told the difference: alNone with default anchors to alTop gives +1, the way back
  // -1.
  const bool Was = TakesPartInAlign();
  Align_ = V;
  // A new alignment resets the anchors, so custom anchors must be set after it.
  Anchors_ = {akLeft, akTop};
  if (Parent_ && Was != TakesPartInAlign()) Parent_->AlignedChildChanged(int(TakesPartInAlign()) - int(Was));
  if (Old == alNone || V != alNone) RequestAlign();
}

void TControl::SetAnchors(TAnchors V) {
  const bool Was = TakesPartInAlign();
  Anchors_ = V;
  if (Parent_ && Was != TakesPartInAlign()) Parent_->AlignedChildChanged(int(TakesPartInAlign()) - int(Was));
  // The present position becomes the baseline from which the new anchors keep their distances.
  UpdateAnchorRules();
}

void TControl::SetAutoSize(bool V) {
  if (AutoSize_ == V) return;
  AutoSize_ = V;
  if (V) AdjustSize();
}

void TControl::AdjustSize() {}

void TControl::RequestAlign() {
  if (Parent_ && !InState(csDestroying)) Parent_->Realign(this);
}

void TControl::SetVisible(bool V) {
  if (V == Visible_) return;
  VisibleChanging();
  Visible_ = V;
  Perform(CM_VISIBLECHANGED, V ? 1 : 0);
  // Passes true rather than Visible_: when hiding, Visible_ is already false, yet the area the
  // control leaves must be repainted.
  InvalidateControl(true, false);
  RequestAlign();
}

// The question climbs the parents, and a control without one is not showing unless its class
// overrides this.
bool TControl::Showing() const { return Visible_ && Parent_ && Parent_->Showing(); }

void TControl::SetEnabled(bool V) {
  if (V == Enabled_) return;
  Enabled_ = V;
  Perform(CM_ENABLEDCHANGED);
}

bool TControl::IsEnabledAll() const {
  for (const TControl* C = this; C; C = C->Parent_)
    if (!C->Enabled_) return false;
  return true;
}

void TControl::SetColor(TColor V) {
  // Cleared even when the colour stays the same: setting a colour explicitly ends following the
  // parent.
  ParentColor_ = false;
  if (V == Color_) return;
  Color_ = V;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool V) {
  ParentColor_ = V;
  if (V && Parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged(TObject*) {
  if (FontChanging_) return;
  ParentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool V) {
  ParentFont_ = V;
  if (V && Parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetText(const std::string& V) {
  if (V == Text_) return;
  Text_ = V;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool V) {
  ParentShowHint_ = false;
  ShowHint_ = V;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool V) {
  ParentShowHint_ = V;
  if (V && Parent_) ShowHint_ = Parent_->ShowHint_;
}

void TControl::SetPopupMenu(TPopupMenu* V) {
  if (V == PopupMenu_) return;
  // The old menu's notification is withdrawn and the new one's requested, so that Notification can
  // null the pointer when the menu is freed.
  if (PopupMenu_) PopupMenu_->RemoveFreeNotification(this);
  PopupMenu_ = V;
  if (V) V->FreeNotification(this);
}

void TControl::SetCursor(TCursor V) {
  if (V == Cursor_) return;
  Cursor_ = V;
  Perform(CM_CURSORCHANGED);
}

bool TControl::GetMouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool V) {
  // Also keeps SetMouseCapture(false) from taking the capture away from another control that holds
  // it.
  if (GetMouseCapture() == V) return;
  SetCaptureControl(V ? this : nullptr);
}

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // A windowless control is painted by invalidating its rectangle in the parent's window, so
  // without that window there is nothing to do. Windowed controls are excluded here. The
  // background is erased unless the control is opaque.
  if (!IsVisible || !Parent_ || !Parent_->HandleAllocated() || IsWindowed()) return;
  TRect R = GetBoundsRect();
  InvalidateRect(Parent_->GetHandle(), &R, !(IsOpaque || ControlStyle.Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(Visible_, ControlStyle.Contains(csOpaque)); }

void TControl::Repaint() {
  if (!Visible_ || !Parent_ || !Parent_->HandleAllocated()) return;
  Invalidate();
  Parent_->Update();
}

void TControl::Update() {
  if (Parent_) Parent_->Update();
}

void TControl::BringToFront() {
  if (Parent_) Parent_->SetZOrderOf(this, true);
  else if (auto* W = dynamic_cast<TWinControl*>(this)) W->SetZOrder(true);
}
void TControl::SendToBack() { if (Parent_) Parent_->SetZOrderOf(this, false); }

void TControl::Click() {
  // An OnClick handler takes precedence: the action runs only when there is none.
  if (OnClick) OnClick(this);
  else if (ActionLink_) ActionLink_->Execute(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton B, TShiftState S, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, B, S, X, Y);
}
void TControl::MouseMove(TShiftState S, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, S, X, Y);
}
void TControl::MouseUp(TMouseButton B, TShiftState S, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, B, S, X, Y);
}
bool TControl::DoMouseWheel(TShiftState S, int Delta, TPoint P) {
  bool Handled = false;
  if (OnMouseWheel) OnMouseWheel(this, S, Delta, P, Handled);
  return Handled;
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}
void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent &&
      static_cast<void*>(AComponent) == static_cast<void*>(PopupMenu_))  // menus derive from TComponent first
    PopupMenu_ = nullptr;
}

void TControl::Loaded() {
  TComponent::Loaded();
  if (Parent_) {
    // Inherited colour and font are fetched again once loading is done, for those properties that
    // still follow the parent.
    if (ParentColor_) Perform(CM_PARENTCOLORCHANGED);
    if (ParentFont_) Perform(CM_PARENTFONTCHANGED);
  }
  UpdateAnchorRules();
  RequestAlign();
}

void TControl::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  // Multiplying before dividing keeps the fraction until the end: 75 scaled by 120/96 is 9000/96,
  // cut to 93. A font that follows the parent is not scaled here.
  SetBounds(Left_ * M / D, Top_ * M / D, Width_ * M / D, Height_ * M / D);
  if (!ParentFont_) Font_->SetHeight(Font_->GetHeight() * M / D);
}

// ---- Actions on controls ----

TBasicAction* TControl::GetAction() const { return ActionLink_ ? ActionLink_->GetAction() : nullptr; }

TControlActionLink* TControl::CreateActionLink() { return new TControlActionLink(this); }

void TControl::SetAction(TBasicAction* V) {
  if (!V) {
    ActionLink_.reset();
    return;
  }
  if (!ActionLink_) ActionLink_.reset(CreateActionLink());
  ActionLink_->SetAction(V);
  ActionLink_->OnChange = [this](TObject* S) { ActionChange(S, false); };
  // While loading, CheckDefaults is true, so property values already read are kept over the
  // action's.
  ActionChange(V, InState(csLoading));
  V->FreeNotification(this);
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  // With CheckDefaults, only properties still at their default take the action's value: a caption
  // "Go" stays, an empty one is filled, and a control already disabled or hidden is left so.
  if (!CheckDefaults || Text_.empty()) SetCaption(A->GetCaption());
  if (!CheckDefaults || Enabled_) SetEnabled(A->GetEnabled());
  if (!CheckDefaults || Hint_.empty()) SetHint(A->GetHint());
  if (!CheckDefaults || Visible_) SetVisible(A->GetVisible());
}

void TControl::InitiateAction() {
  if (ActionLink_) ActionLink_->Update();
}

// ---- Capture and lookups ----

TControl* GetCaptureControl() {
  // Windows is asked first because the capture can be lost without SetCaptureControl; the
  // remembered control is then dropped.
  HWND C = GetCapture();
  if (!C) {
    CaptureControl_ = nullptr;
    return nullptr;
  }
  TWinControl* W = FindControl(C);
  // The windowless control counts only while its own parent's window holds the capture. The test
  // of W keeps two null parents from matching.
  if (CaptureControl_ && CaptureControl_->GetParent() == W && W) return CaptureControl_;
  return W;
}

void SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  CaptureControl_ = nullptr;
  if (!Control) return;
  if (auto* W = dynamic_cast<TWinControl*>(Control)) {
    SetCapture(W->GetHandle());
    return;
  }
  // A windowless control without a parent has no window to capture through, so the call then only
  // releases the old capture.
  if (Control->GetParent()) {
    CaptureControl_ = Control;
    SetCapture(Control->GetParent()->GetHandle());
  }
}

TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled) {
  HWND W = WindowFromPoint(ScreenPos);
  TWinControl* C = nullptr;
  // The window under the point may belong to no control, such as an inner window of a system
  // control, so the search climbs until a parent window has one.
  for (HWND H = W; H && !C; H = GetParent(H)) C = FindControl(H);
  if (!C) return nullptr;
  TControl* Child = C->ControlAtPos(C->ScreenToClient(ScreenPos), AllowDisabled);
  return Child ? Child : C;
}

TControl* FindVCLWindow(TPoint ScreenPos) { return FindDragTarget(ScreenPos, true); }

TCustomForm* GetParentForm(TControl* Control) {
  if (!Control) return nullptr;
  while (Control->GetParent()) Control = Control->GetParent();
  // Null when the topmost parent is not a form, as for a control not yet placed on one.
  return dynamic_cast<TCustomForm*>(Control);
}

// ---- TGraphicControl and TCustomControl ----

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  Canvas_ = std::make_unique<TControlCanvas>();
  Canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::WndProc(TMessage& M) {
  // A windowless control paints only on a DC handed over in WParam; a WM_PAINT without one takes
  // the ordinary path.
  if (M.Msg == WM_PAINT && M.WParam) {
    auto* DC = reinterpret_cast<HDC>(M.WParam);
    AttachCanvasToDC(Canvas_.get(), DC);
    // Font and brush are set anew for each paint, so changes to the control show and settings left
    // by the last Paint do not carry over.
    Canvas_->GetFont()->Assign(Font_.get());
    Canvas_->GetBrush()->SetColor(Color_);
    Paint();
    Canvas_->Detach();
    return;
  }
  TControl::WndProc(M);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  Canvas_ = std::make_unique<TControlCanvas>();
  Canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC DC) {
  AttachCanvasToDC(Canvas_.get(), DC);
  Canvas_->GetFont()->Assign(Font_.get());
  Canvas_->GetBrush()->SetColor(Color_);
  Paint();
  // The DC is only lent for this call, so the canvas lets go of it as soon as Paint returns.
  Canvas_->Detach();
}
