// TWinControl: the window handle, children, alignment, painting, focus, tab order and keys.
#include <algorithm>
#include <unordered_map>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"

namespace {
// The map is built on first use, so it exists whenever the first window registers.
// CreateWindowHandle adds entries; DestroyWindowHandle and WM_NCDESTROY take them out.
std::unordered_map<HWND, TWinControl*>& HandleMap() {
  static std::unordered_map<HWND, TWinControl*> M;
  return M;
}
}  // namespace

TWinControl* FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  auto It = HandleMap().find(Handle);
  return It == HandleMap().end() ? nullptr : It->second;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Order matters here: the form's references to this control or its descendants go first, then the
// windows while the children are still listed, then the children, and the parent's lists last.
TWinControl::~TWinControl() {
  Destroying();
  if (Parent_) {
    if (TCustomForm* F = GetParentForm(this)) {
      if (F->ActiveControl_ == this || (F->ActiveControl_ && ContainsControl(F->ActiveControl_))) F->ActiveControl_ = nullptr;
      if (F->FocusedControl_ == this || (F->FocusedControl_ && ContainsControl(F->FocusedControl_))) F->FocusedControl_ = nullptr;
    }
  }
  // The window's procedure captures this, so the window has to be gone before the object is.
  // DestroyHandle also walks WinControls_, so it must run before the loop below empties that list.
  if (Handle_) DestroyHandle();
  // Children go with their parent (their owners are told through the usual removal).
  while (!Controls_.Empty() || !WinControls_.Empty()) {
    TControl* C = !WinControls_.Empty() ? static_cast<TControl*>(WinControls_.Back()) : Controls_.Back();
    // Detaching first leaves the child with a null Parent_, so its own destructor skips the parts
    // that would reach back into this half-destroyed parent.
    RemoveControl(C);
    delete C;
  }
  // Leave the parent while this is still a windowed control, so the parent's list of windowed
  // children forgets it (by the time ~TControl runs, the windowed part is gone).
  if (Parent_) Parent_->RemoveControl(this);
}

// One index runs over two lists, first Controls_, then WinControls_. With 2 entries in Controls_
// and 3 in WinControls_, index 3 becomes 3 - 2 = 1 and returns WinControls_[1]; index 5 throws.
TControl* TWinControl::GetControls(int Index) const {
  auto I = static_cast<size_t>(Index);
  if (Index < 0) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  if (I < Controls_.Size()) return Controls_[I];
  I -= Controls_.Size();
  if (I < WinControls_.Size()) return WinControls_[I];
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Walks up from Control through its parents, so a control contains itself, and null gives false.
bool TWinControl::ContainsControl(TControl* Control) const {
  for (TControl* C = Control; C; C = C->GetParent())
    if (C == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* AControl) {
  // Parent_ is set before anything else because creating the child's window and the messages sent
  // below rely on it.
  AControl->Parent_ = this;
  if (AControl->TakesPartInAlign()) AlignedChildChanged(1);
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    WinControls_.PushBack(W);
    TabList_.PushBack(W);
    // Without a window here nothing is created yet; CreateHandle makes the children's windows
    // later. With one, a child that already has a window is moved under it and keeps that window.
    if (HandleAllocated()) {
      if (W->HandleAllocated()) ::SetParent(W->Handle_, Handle_);
      else W->CreateHandle();
    }
  } else {
    Controls_.PushBack(AControl);
  }
  if (AControl->ParentColor_) AControl->Perform(CM_PARENTCOLORCHANGED);
  if (AControl->ParentFont_) AControl->Perform(CM_PARENTFONTCHANGED);
  if (AControl->ParentShowHint_) AControl->ShowHint_ = ShowHint_;
  AControl->UpdateAnchorRules();
  AControl->Invalidate();
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
  // A child with no alignment and plain left-top anchors does not react to the parent's size, so
  // it needs no layout pass.
  if (AControl->Align_ != alNone || AControl->Anchors_ != TAnchors{akLeft, akTop}) Realign();
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (AControl->Parent_ != this) return;
  // The child's area is invalidated while Parent_ is still set, since it is the parent's surface
  // that has to be repainted.
  AControl->InvalidateControl(AControl->Visible_, false);
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    // The form must not keep pointing into the subtree that leaves, whether at the child itself or
    // at something nested in it.
    if (TCustomForm* F = GetParentForm(this)) {
      if (F->ActiveControl_ && W->ContainsControl(F->ActiveControl_)) F->ActiveControl_ = nullptr;
      if (F->FocusedControl_ && W->ContainsControl(F->FocusedControl_)) F->FocusedControl_ = nullptr;
    }
    WinControls_.Remove(W);
    TabList_.Remove(W);
    if (W->HandleAllocated() && !InState(csDestroying)) ::SetParent(W->Handle_, nullptr), W->DestroyHandle();
  } else {
    Controls_.Remove(AControl);
  }
  AControl->Parent_ = nullptr;
  // A waiting Realign would otherwise hand the removed child to AlignControls.
  if (PendingAlignControl_ == AControl) PendingAlignControl_ = nullptr;
  if (AControl->TakesPartInAlign()) AlignedChildChanged(-1);
  if (!InState(csDestroying)) {
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (AControl->Align_ != alNone) Realign();
  }
}

// Both lists are searched from the back, because the last entry is the topmost, and windowed
// children come first because their windows lie above anything painted on the parent.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const {
  auto Hit = [&](TControl* C) {
    if (!C->Visible_ && !C->InState(csDesigning)) return false;
    if (!C->Enabled_ && !AllowDisabled) return false;
    // The point is made relative to the child, and the right and bottom edges lie outside. For
    // Left_ 10 and Width_ 50, X 59 becomes 49 and can hit, while X 60 becomes 50 and misses.
    // CM_HITTEST then lets the child refuse the point.
    TPoint P{Pos.X - C->Left_, Pos.Y - C->Top_};
    if (P.X < 0 || P.Y < 0 || P.X >= C->Width_ || P.Y >= C->Height_) return false;
    return C->Perform(CM_HITTEST, 0, PointToLParam(P)) != 0;
  };
  if (AllowWinControls)
    for (size_t I = WinControls_.Size(); I-- > 0;)
      if (Hit(WinControls_[I])) return WinControls_[I];
  for (size_t I = Controls_.Size(); I-- > 0;)
    if (Hit(Controls_[I])) return Controls_[I];
  return nullptr;
}

// Passes one message from child to child until one sets a nonzero Result, which counts as handled.
// The count is read again on each pass, since a handler may add or remove children.
void TWinControl::Broadcast(TMessage& M) {
  // A control that takes a dialog key may click, and the click may free this control.
  TComponentWatch Watch(this);
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* C = GetControls(i);
    C->WindowProc(M);
    if (M.Result != 0 || Watch.Gone()) return;
  }
}

// Unlike Broadcast, this ignores Result, so a child cannot stop the others from hearing of the
// change.
void TWinControl::NotifyControls(UINT Msg) {
  TMessage M{Msg, 0, 0, 0};
  for (int i = 0; i < GetControlCount(); ++i) GetControls(i)->WindowProc(M);
}

// The end of a list is the top: PaintControls draws it last and ControlAtPos tests it first. The
// tab order is kept apart in TabList_ and does not change here.
void TWinControl::SetZOrderOf(TControl* C, bool TopMost) {
  if (auto* W = dynamic_cast<TWinControl*>(C)) {
    WinControls_.Remove(W);
    WinControls_.Insert(TopMost ? WinControls_.Size() : 0, W);
    if (W->HandleAllocated()) SetWindowPos(W->Handle_, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    Controls_.Remove(C);
    Controls_.Insert(TopMost ? Controls_.Size() : 0, C);
    C->Invalidate();
  }
  // AlignedOrder_ is built from the two lists in their order, so moving a child makes the cached
  // copy out of date.
  if (C->TakesPartInAlign()) AlignedOrderStale_ = true;
  if (C->Align_ != alNone) Realign();
}

void TWinControl::SetZOrder(bool TopMost) {
  if (Parent_) {
    Parent_->SetZOrderOf(this, TopMost);
  } else if (HandleAllocated()) {
    SetWindowPos(Handle_, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

// ---- Handles ----

HWND TWinControl::GetHandle() {
  HandleNeeded();
  return Handle_;
}

void TWinControl::HandleNeeded() {
  if (Handle_) return;
  if (Parent_) Parent_->HandleNeeded();
  // The second test is needed because the parent's CreateHandle also creates the windows of its
  // children, so this one may already exist by now.
  if (!Handle_) CreateHandle();
}

void TWinControl::SetParentWindow(HWND V) {
  if (ParentWindow_ == V) return;
  ParentWindow_ = V;
  // ParentWindow_ is used only when there is no Parent_, so only then does a change call for a new
  // window.
  if (HandleAllocated() && !Parent_) RecreateWnd();
}

void TWinControl::CreateParams(TCreateParams& P) {
  P.Caption = Text_;
  P.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (Visible_) P.Style |= WS_VISIBLE;
  if (!Enabled_) P.Style |= WS_DISABLED;
  if (TabStop_) P.Style |= WS_TABSTOP;
  P.X = Left_;
  P.Y = Top_;
  P.Width = Width_;
  P.Height = Height_;
  // GetHandle creates the parent's window if it has none yet. A control with neither Parent_ nor
  // ParentWindow_ loses WS_CHILD below, because a child window cannot exist without a parent.
  P.WndParent = Parent_ ? Parent_->GetHandle() : ParentWindow_;
  if (!Parent_ && !ParentWindow_) P.Style &= ~WS_CHILD;
  P.WindowClass.style = CS_VREDRAW | CS_HREDRAW;
  if (ControlStyle.Contains(csDoubleClicks)) P.WindowClass.style |= CS_DBLCLKS;
  P.WinClassName = ClassName();
}

void TWinControl::CreateHandle() {
  if (Handle_) return;
  CreateWnd();
  if (!Handle_) return;
  // The loop runs over a copy, so code that runs during creation may change WinControls_ without
  // upsetting it.
  for (TWinControl* W : WinControls_.ToVector())
    if (!W->Handle_) W->CreateHandle();
  // From here on GetClientRect reports the real client area instead of the whole bounds, so the
  // children have to be placed again.
  Realign();
}

void TWinControl::CreateWnd() {
  TCreateParams P;
  CreateParams(P);
  CreateWindowHandle(P);
  if (!Handle_) throw EInvalidOperation("Error creating window for " + ClassName());
}

void TWinControl::CreateWindowHandle(const TCreateParams& P) {
  TCreateWindowParams CP;
  CP.ExStyle = P.ExStyle;
  CP.ClassName = P.WinClassName;
  CP.WindowName = P.Caption;
  CP.Style = P.Style;
  CP.X = P.X;
  CP.Y = P.Y;
  CP.Width = P.Width;
  CP.Height = P.Height;
  CP.Parent = P.WndParent;
  CP.ClassStyle = P.WindowClass.style;
  CP.CreateParam = P.Param;
  CP.WndProc = [this](HWND H, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
    // Windows sends WM_NCCREATE from inside CreateWindowEx, before that call returns. Recording
    // the handle at this point lets the messages that follow during creation find both Handle_ and
    // the map entry.
    if (!Handle_ && Msg == WM_NCCREATE) {
      Handle_ = H;
      HandleMap()[H] = this;
    }
    TMessage M{Msg, W, L, 0};
    MainWndProc(M);
    return M.Result;
  };
  HWND H = CreateWindowEx(CP);
  if (H) {
    Handle_ = H;
    HandleMap()[H] = this;
  }
}

// Takes the windows down from the innermost outwards, so each nested control clears its own
// Handle_ and map entry. The control objects and lists stay, and CreateHandle can build everything
// again.
void TWinControl::DestroyHandle() {
  if (!Handle_) return;
  ControlState.Include(csDestroyingHandle);
  for (TWinControl* W : WinControls_) W->DestroyHandle();
  DestroyWnd();
  ControlState.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyWnd() { DestroyWindowHandle(); }

void TWinControl::DestroyWindowHandle() {
  // The local copy is needed because DestroyWindow sends WM_NCDESTROY, whose handling clears
  // Handle_ before the call returns; the map entry is then erased through H.
  HWND H = Handle_;
  if (!H) return;
  ::DestroyWindow(H);
  HandleMap().erase(H);
  Handle_ = nullptr;
}

void TWinControl::RecreateWnd() {
  if (!Handle_) return;
  // Focus is read before the window goes, since Focused compares Handle_ with the system's focus
  // window and the new window will have another handle.
  bool HadFocus = Focused();
  DestroyHandle();
  CreateHandle();
  if (HadFocus && Handle_ && CanFocus()) ::SetFocus(Handle_);
}

// Entry point for messages from Windows. Exceptions derived from std::exception stop here rather
// than unwinding through the system code that called the window procedure; those not of type
// Exception are wrapped so HandleException gets one type.
void TWinControl::MainWndProc(TMessage& M) {
  try {
    WindowProc(M);
  } catch (const Exception& E) {
    if (Application) Application->HandleException(this, &E);
  } catch (const std::exception& E) {
    if (Application) {
      Exception Wrapped(E.what());
      Application->HandleException(this, &Wrapped);
    }
  }
}

LRESULT TWinControl::CallDefWndProc(TMessage& M) {
  if (!Handle_) return 0;
  return DefWindowProc(Handle_, M.Msg, M.WParam, M.LParam);
}

void TWinControl::DefaultHandler(TMessage& M) {
  if (Handle_) {
    // Keeps Text_ in step when the text is set straight on the window; a null pointer counts as
    // empty text.
    if (M.Msg == WM_SETTEXT) Text_ = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
    M.Result = CallDefWndProc(M);
    return;
  }
  TControl::DefaultHandler(M);
}

// ---- Messages ----

bool TWinControl::IsControlMouseMsg(TMessage& M) {
  TControl* C = nullptr;
  if (GetCapture() == Handle_ && Handle_) {
    TControl* CC = GetCaptureControl();
    if (CC && CC != this && CC->Parent_ == this) C = CC;
  } else {
    C = ControlAtPos(LParamToPoint(M.LParam), false);
  }
  if (!C) return false;
  TPoint P = LParamToPoint(M.LParam);
  // Coordinates are shifted into the child's own system: a message at (30, 20) for a child at (10,
  // 5) arrives as (20, 15).
  M.Result = C->Perform(M.Msg, M.WParam, MakeLParam(P.X - C->Left_, P.Y - C->Top_));
  return true;
}

void TWinControl::PaintHandler(TMessage& M) {
  PAINTSTRUCT PS;
  // A caller may pass its own DC in WParam. BeginPaint and EndPaint are then both left out, as
  // they belong together and to a real paint request.
  auto* DC = reinterpret_cast<HDC>(M.WParam);
  if (!DC) DC = BeginPaint(Handle_, &PS);
  if (DC) {
    // The control paints itself first, then its children without windows are drawn over it from
    // back to front.
    PaintWindow(DC);
    PaintControls(DC, nullptr);
  }
  if (!M.WParam && DC) EndPaint(Handle_, &PS);
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  // Painting can start at a given child to redraw it and those above it; null, or a child that is
  // not in the list, means starting from the bottom.
  size_t From = First && Controls_.Contains(First) ? Controls_.IndexOf(First) : 0;
  TRect Clip;
  GetClipBox(DC, &Clip);
  for (size_t I = From; I < Controls_.Size(); ++I) {
    TControl* C = Controls_[I];
    if (!C->Visible_ && !C->InState(csDesigning)) continue;
    TRect R = C->GetBoundsRect();
    if (R.Right <= Clip.Left || R.Left >= Clip.Right || R.Bottom <= Clip.Top || R.Top >= Clip.Bottom) continue;
    int Saved = SaveDC(DC);
    // Clipping keeps a child from drawing outside its bounds, and the shifted origin lets it draw
    // from (0, 0). For a child at Left 10 and an old origin of 0 the new origin is -10, so its x 0
    // lands on the parent's x 10. RestoreDC undoes both before the next child.
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    TPoint Old;
    GetWindowOrgEx(DC, &Old);
    SetWindowOrgEx(DC, Old.X - R.Left, Old.Y - R.Top, nullptr);
    C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, Saved);
  }
}

void TWinControl::UpdateBoundsFromHandle() {
  // SetBounds stores the new values before it moves the window, so messages arriving during that
  // move have nothing to bring back.
  if (!Handle_ || SettingBounds_) return;
  TRect R = GetWindowBoundsInParent(Handle_);
  if (R == GetBoundsRect()) return;
  Left_ = R.Left;
  Top_ = R.Top;
  Width_ = R.Width();
  Height_ = R.Height();
  UpdateAnchorRules();
}

void TWinControl::WndProc(TMessage& M) {
  if (Dragging() && DragMessage(M)) return;
  switch (M.Msg) {
    case WM_SETFOCUS:
      if (TCustomForm* F = GetParentForm(this)) {
        // The old control's OnExit, or our OnEnter, may free us.
        TComponentWatch Watch(this);
        F->SetFocusedControl(this);
        if (Watch.Gone()) return;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // A key's handlers (OnKeyDown, a grid's OnTopLeftChanged ...) may free the control.
      TComponentWatch Watch(this);
      if (DoKeyDown(M) || Watch.Gone()) return;
      break;
    }
    case WM_CHAR: {
      TComponentWatch Watch(this);
      if (DoKeyPress(M) || Watch.Gone()) return;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      TComponentWatch Watch(this);
      if (DoKeyUp(M) || Watch.Gone()) return;
      break;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      // A nonzero Result means the key is spent. It is set in advance so that the return after
      // CM_DIALOGKEY leaves it standing; the other paths reset it to 0.
      M.Result = 1;
      if (!InState(csDesigning)) {
        auto Key = static_cast<Word>(M.WParam);
        LRESULT Mask = 0;
        switch (Key) {
          case VK_TAB: Mask = DLGC_WANTTAB; break;
          case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: Mask = DLGC_WANTARROWS; break;
          case VK_RETURN: case VK_ESCAPE: case VK_CANCEL: Mask = DLGC_WANTALLKEYS; break;
          default: break;
        }
        // The form gets the key as a dialog key only if the control claims it neither through
        // CM_WANTSPECIALKEY nor through its dialog code. Tab in a control that reports
        // DLGC_WANTTAB, for example, stays with the control.
        if (Mask != 0 && Perform(CM_WANTSPECIALKEY, M.WParam, M.LParam) == 0 &&
            (Perform(WM_GETDLGCODE) & Mask) == 0) {
          TCustomForm* F = GetParentForm(this);
          if (F && F->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0) return;
        }
      }
      M.Result = 0;
      return;
    }
    case CN_CHAR:
      M.Result = 0;
      // A control that wants characters keeps them. Otherwise the form may use the character, for
      // instance as an accelerator, and Result 1 reports it as spent.
      if (!InState(csDesigning) && (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
        TCustomForm* F = GetParentForm(this);
        if (F && F != this && F->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0) M.Result = 1;
      }
      return;
    case CN_SYSCHAR: {
      TCustomForm* F = GetParentForm(this);
      M.Result = (F && F->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0) ? 1 : 0;
      return;
    }
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      Broadcast(M);
      return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    // A child's nonzero Result ends the broadcast but means nothing to the sender, so it is
    // cleared.
    case CM_FOCUSCHANGED: Broadcast(M); M.Result = 0; return;
    case WM_PAINT: PaintHandler(M); return;
    case WM_ERASEBKGND: {
      if (M.WParam) {
        auto* DC = reinterpret_cast<HDC>(M.WParam);
        DC->GetBrush()->SetColor(Color_);
        DC->GetBrush()->SetStyle(bsSolid);
        DC->FillRect(GetClientRect());
      }
      // Tells Windows the background is done, so it does not erase it a second time.
      M.Result = 1;
      return;
    }
    case WM_WINDOWPOSCHANGED:
      UpdateBoundsFromHandle();
      return;
    case WM_SIZE:
      Realign();
      // While SetBounds moves the window it calls Resize itself afterwards; without this test the
      // event would come twice.
      if (!SettingBounds_) Resize();
      return;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(M.WParam) == Handle_ && static_cast<SmallInt>(M.LParamLo()) == HTCLIENT) {
        // The choice runs from the Screen's cursor to that of the child under the pointer, then
        // this control's own. If all are crDefault, the message goes on to the inherited handling.
        TCursor C = Screen ? Screen->GetCursor() : crDefault;
        if (C == crDefault) {
          TPoint P;
          ::GetCursorPos(&P);
          TControl* Ctl = ControlAtPos(ScreenToClient(P), false);
          if (Ctl) C = Ctl->Cursor_;
          if (C == crDefault) C = Cursor_;
        }
        if (C != crDefault) {
          ::SetCursor(C);
          M.Result = 1;
          return;
        }
      }
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Notifications of child windows are reflected to the child's control.
      HWND From = nullptr;
      // Scroll messages from a window's own scroll bars carry no handle in LParam, so From stays
      // null and they are handled by this control as usual.
      if (M.Msg == WM_NOTIFY && M.LParam) From = reinterpret_cast<NMHDR*>(M.LParam)->hwndFrom;
      else if (M.Msg != WM_DRAWITEM && M.Msg != WM_MEASUREITEM) From = reinterpret_cast<HWND>(M.LParam);
      TWinControl* C = FindControl(From);
      if (C && C != this) {
        M.Result = C->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
        return;
      }
      break;
    }
    case CM_ENABLEDCHANGED:
      if (Handle_) EnableWindow(Handle_, Enabled_);
      Invalidate();
      return;
    case CM_FONTCHANGED:
      Invalidate();
      NotifyControls(CM_PARENTFONTCHANGED);
      return;
    case CM_COLORCHANGED:
      Invalidate();
      NotifyControls(CM_PARENTCOLORCHANGED);
      return;
    case CM_SHOWHINTCHANGED:
      NotifyControls(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_TEXTCHANGED:
      if (Handle_) ::SetWindowText(Handle_, Text_);
      Invalidate();
      return;
    case WM_NCDESTROY:
      // The inherited handling comes first because CallDefWndProc needs Handle_. Clearing it here
      // also covers a window destroyed by the system and not through DestroyHandle.
      TControl::WndProc(M);
      if (Handle_) HandleMap().erase(Handle_);
      Handle_ = nullptr;
      return;
    case WM_MOUSEWHEEL:
      TControl::WndProc(M);
      return;
    case WM_CANCELMODE:
      // The capture may belong to a control without a window of its own: it keeps the press.
      if (GetCapture() == Handle_ && Handle_) {
        TControl* CC = GetCaptureControl();
        if (CC && CC != this && CC->Parent_ == this) {
          TComponentWatch Watch(this);
          CC->Perform(WM_CANCELMODE);
          if (Watch.Gone()) return;
        }
      }
      break;
    default:
      // Wheel messages are left out because they carry screen coordinates, while IsControlMouseMsg
      // expects client coordinates.
      if ((M.Msg >= WM_MOUSEFIRST && M.Msg <= WM_MOUSELAST) && M.Msg != WM_MOUSEWHEEL && M.Msg != WM_MOUSEHWHEEL) {
        if (IsControlMouseMsg(M)) return;
      }
      break;
  }
  TControl::WndProc(M);
}

// ---- Keys ----

bool TWinControl::DoKeyDown(TMessage& M) {
  TCustomForm* F = GetParentForm(this);
  if (F && F != this && F->GetKeyPreview()) {
    // The form's preview may free the control: the key is then spent.
    TComponentWatch Watch(this);
    if (F->DoKeyDown(M) || Watch.Gone()) return true;
  }
  auto Key = static_cast<Word>(M.WParam);
  KeyDown(Key, KeyDataToShiftState(M.LParam));
  M.WParam = Key;
  return Key == 0;
}

bool TWinControl::DoKeyPress(TMessage& M) {
  TCustomForm* F = GetParentForm(this);
  if (F && F != this && F->GetKeyPreview()) {
    // The form's preview may free the control: the key is then spent.
    TComponentWatch Watch(this);
    if (F->DoKeyPress(M) || Watch.Gone()) return true;
  }
  if (M.WParam >= 128) return false;  // characters beyond ASCII reach WndProc as WM_CHAR only
  char Key = static_cast<char>(M.WParam);
  KeyPress(Key);
  // The cast through unsigned char prevents sign extension: where char is signed, a handler that
  // stores the byte 0xE9 gives 233 in WParam and not a huge value made from -23.
  M.WParam = static_cast<unsigned char>(Key);
  return Key == 0;
}

bool TWinControl::DoKeyUp(TMessage& M) {
  TCustomForm* F = GetParentForm(this);
  if (F && F != this && F->GetKeyPreview()) {
    // The form's preview may free the control: the key is then spent.
    TComponentWatch Watch(this);
    if (F->DoKeyUp(M) || Watch.Gone()) return true;
  }
  auto Key = static_cast<Word>(M.WParam);
  KeyUp(Key, KeyDataToShiftState(M.LParam));
  M.WParam = Key;
  return Key == 0;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}
void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// ---- Geometry and state ----

void TWinControl::SetBounds(int L, int T, int W, int H) {
  // Limits are applied before the comparison, so a request that is limited back to the current
  // size ends here without events or layout. A refusal by CanResize drops the move as well as the
  // size.
  ConstrainedResize(W, H);
  if (L == Left_ && T == Top_ && W == Width_ && H == Height_) return;
  if (!CanResize(W, H)) return;
  bool Sized = W != Width_ || H != Height_;
  Left_ = L;
  Top_ = T;
  Width_ = W;
  Height_ = H;
  if (Handle_) {
    SettingBounds_ = true;
    SetWindowPos(Handle_, nullptr, L, T, W, H, SWP_NOZORDER | SWP_NOACTIVATE);
    SettingBounds_ = false;
  } else if (Sized) {
    Realign();
  }
  UpdateAnchorRules();
  if (Sized) Resize();
  RequestAlign();
}

TRect TWinControl::GetClientRect() const {
  if (Handle_) {
    TRect R;
    ::GetClientRect(Handle_, &R);
    return R;
  }
  // Before the window exists the whole bounds stand in for the client area, which lets the layout
  // run without a handle.
  return Bounds(0, 0, Width_, Height_);
}

TPoint TWinControl::GetClientOrigin() const {
  if (Handle_) {
    TPoint P{0, 0};
    ::ClientToScreen(Handle_, &P);
    return P;
  }
  return TControl::GetClientOrigin();
}

void TWinControl::SetVisible(bool V) {
  if (V == Visible_) return;
  Visible_ = V;
  Perform(CM_VISIBLECHANGED, V ? 1 : 0);
  // A control may have no window until it is first shown; one is made only if the parent already
  // has its own.
  if (V && !Handle_ && Parent_ && Parent_->HandleAllocated()) CreateHandle();
  if (Handle_) ShowWindow(Handle_, V ? SW_SHOWNA : SW_HIDE);
  if (!V) {
    if (TCustomForm* F = GetParentForm(this)) {
      if (F->ActiveControl_ && ContainsControl(F->ActiveControl_)) {
        // Visible_ is already false, so CanFocus rejects this control and everything inside it,
        // and SelectNext moves on to a control elsewhere on the form.
        if (F->ActiveControl_->Focused()) F->SelectNext(F->ActiveControl_, true, true);
      }
    }
  }
  RequestAlign();
}

void TWinControl::SetEnabled(bool V) { TControl::SetEnabled(V); }

void TWinControl::SetText(const std::string& V) { TControl::SetText(V); }

void TWinControl::Invalidate() {
  if (Handle_) InvalidateRect(Handle_, nullptr, !ControlStyle.Contains(csOpaque));
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::Update() {
  if (Handle_) UpdateWindow(Handle_);
}

// ---- Alignment ----

void TWinControl::EnableAlign() {
  if (AlignLevel_ > 0) --AlignLevel_;
  // Only the call that brings the level to 0 runs the layout, once, however many requests came in
  // meanwhile.
  if (AlignLevel_ == 0 && AlignPending_) {
    AlignPending_ = false;
    Realign();
  }
}

void TWinControl::Realign(TControl* AControl) {
  if (AlignLevel_ > 0 || InState(csLoading)) {
    // One child that asked while alignment waited keeps its say; among several none has it.
    if (!AlignPending_) PendingAlignControl_ = AControl;
    else if (PendingAlignControl_ != AControl) PendingAlignControl_ = nullptr;
    AlignPending_ = true;
    return;
  }
  // Placing children calls their SetBounds, which asks for alignment again; such nested requests
  // are dropped while a pass is running.
  if (Aligning_ || InState(csDestroying)) return;
  if (!AControl) AControl = PendingAlignControl_;
  PendingAlignControl_ = nullptr;
  AlignPending_ = false;
  TRect R = GetClientRect();
  AlignControls(AControl, R);
}

void TWinControl::AdjustClientRect(TRect&) {}

// Places the aligned children edge by edge, each taking a strip off Rect, then moves the anchored
// ones. In a 400 by 300 area, a top child 40 high and a bottom child 20 high leave the client
// child a height of 240 starting at 40.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  if (Aligning_) return;
  if (AlignedChildren_ == 0) {
    AdjustClientRect(Rect);
    return;
  }
  Aligning_ = true;
  ++AnchoringDepth_;
  // The places the children leave are repainted once, after they all moved.
  struct TMoves {
    // The handle is kept from the start, so EndChildMoves gets the same window as BeginChildMoves.
    // The destructor makes that call on every way out, an exception included.
    HWND W;
    explicit TMoves(HWND H) : W(H) { if (W) BeginChildMoves(W); }
    ~TMoves() { if (W) EndChildMoves(W); }
  } Moves(Handle_);
  AdjustClientRect(Rect);
  if (AlignedOrderStale_) {
    AlignedOrder_.clear();
    for (TControl* C : Controls_)
      if (C->TakesPartInAlign()) AlignedOrder_.push_back(C);
    for (TControl* C : WinControls_)
      if (C->TakesPartInAlign()) AlignedOrder_.push_back(C);
    AlignedOrderStale_ = false;
  }
  // A copy: a child's handler may change the list while the children are placed.
  const std::vector<TControl*> All = AlignedOrder_;
  for (TAlign A : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> L;
    for (TControl* C : All)
      if (C->Align_ == A && (C->Visible_ || C->InState(csDesigning))) L.push_back(C);
    // Sorting puts the child nearest the edge first. Bottom and right use negated far edges:
    // children whose bottoms are at 300 and 280 get keys -300 and -280, so the one at 300 is
    // placed first.
    auto Key = [A](TControl* C) {
      switch (A) {
        case alTop: return C->Top_;
        case alBottom: return -(C->Top_ + C->Height_);
        case alLeft: return C->Left_;
        case alRight: return -(C->Left_ + C->Width_);
        default: return 0;
      }
    };
    std::stable_sort(L.begin(), L.end(), [&](TControl* X, TControl* Y) {
      int KX = Key(X), KY = Key(Y);
      if (KX != KY) return KX < KY;
      // On equal positions the child that asked for the alignment goes first and gets the place
      // nearer the edge; the stable sort keeps the others in list order.
      return X == AControl && Y != AControl;
    });
    for (TControl* C : L) {
      int NL = C->Left_, NT = C->Top_, NW = C->Width_, NH = C->Height_;
      switch (A) {
        case alTop: NL = Rect.Left; NT = Rect.Top; NW = Rect.Width(); break;
        case alBottom: NL = Rect.Left; NT = Rect.Bottom - NH; NW = Rect.Width(); break;
        case alLeft: NL = Rect.Left; NT = Rect.Top; NH = Rect.Height(); break;
        case alRight: NL = Rect.Right - NW; NT = Rect.Top; NH = Rect.Height(); break;
        case alClient: NL = Rect.Left; NT = Rect.Top; NW = Rect.Width(); NH = Rect.Height(); break;
        default: break;
      }
      C->SetBounds(NL, NT, std::max(0, NW), std::max(0, NH));
      switch (A) {
        // The strip is taken from the size the child really has after SetBounds, which may have
        // limited or refused the requested one. Client children take nothing off, so several of
        // them cover the same area.
        case alTop: Rect.Top += C->Height_; break;
        case alBottom: Rect.Bottom -= C->Height_; break;
        case alLeft: Rect.Left += C->Width_; break;
        case alRight: Rect.Right -= C->Width_; break;
        default: break;
      }
    }
  }
  // Anchored controls keep their distances to the edges they are anchored to.
  TRect Client = GetClientRect();
  for (TControl* C : All) {
    if (C->Align_ != alNone) continue;
    // A negative X marks a child whose reference position has not been taken yet. It is recorded
    // once the client area is not empty, and the child is not moved in this pass.
    if (C->AnchorParentSize_.X < 0) {
      if (Client.Width() > 0 || Client.Height() > 0) {
        C->AnchorBase_ = C->GetBoundsRect();
        C->AnchorParentSize_ = {Client.Width(), Client.Height()};
      }
      continue;
    }
    TAnchors An = C->Anchors_;
    if (An.Contains(akLeft) && An.Contains(akTop) && !An.Contains(akRight) && !An.Contains(akBottom)) continue;
    // The shift is measured from the recorded parent size and applied to AnchorBase_, not to the
    // current bounds. With base left 100, width 80 and a parent grown from 400 to 460, DW is 60:
    // left and right anchors give width 140, right alone gives left 160, neither gives left 130.
    int DW = Client.Width() - C->AnchorParentSize_.X, DH = Client.Height() - C->AnchorParentSize_.Y;
    TRect B = C->AnchorBase_;
    int NL = B.Left, NT = B.Top, NW = B.Width(), NH = B.Height();
    if (An.Contains(akRight)) {
      if (An.Contains(akLeft)) NW += DW;
      else NL += DW;
    } else if (!An.Contains(akLeft)) {
      NL += DW / 2;
    }
    if (An.Contains(akBottom)) {
      if (An.Contains(akTop)) NH += DH;
      else NT += DH;
    } else if (!An.Contains(akTop)) {
      NT += DH / 2;
    }
    C->SetBounds(NL, NT, std::max(0, NW), std::max(0, NH));
  }
  --AnchoringDepth_;
  Aligning_ = false;
}

// ---- Focus and tab order ----

bool TWinControl::CanFocus() const {
  const TControl* C = this;
  for (; C; C = C->Parent_)
    if (!C->Visible_ || !C->Enabled_) return false;
  return true;
}

bool TWinControl::Focused() const { return Handle_ && GetFocus() == Handle_; }

void TWinControl::SetFocus() {
  TCustomForm* F = GetParentForm(this);
  // Inside a form the form decides, so that its record of the active control stays in step. A
  // control with no form takes the focus directly, and GetHandle creates its window if needed.
  if (F && F != this) {
    F->FocusControl(this);
  } else if (F == this) {
    if (Handle_ && Visible_) ::SetFocus(Handle_);
  } else {
    ::SetFocus(GetHandle());
  }
}

void TWinControl::SetTabStop(bool V) {
  if (TabStop_ == V) return;
  TabStop_ = V;
  if (Handle_) {
    // The style bit is changed on the live window, so no new window is needed; without one,
    // CreateParams picks up TabStop_ later.
    intptr_t S = GetWindowLongPtr(Handle_, GWL_STYLE);
    SetWindowLongPtr(Handle_, GWL_STYLE, V ? (S | WS_TABSTOP) : (S & ~static_cast<intptr_t>(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED);
}

int TWinControl::GetTabOrder() const {
  if (!Parent_) return -1;
  return static_cast<int>(Parent_->TabList_.Find(this));
}

void TWinControl::SetTabOrder(int V) {
  if (!Parent_) return;
  auto& L = Parent_->TabList_;
  // Removing first makes V the position in the finished list: with A, B, C, D, moving A to 2 gives
  // B, C, A, D. A negative V puts the control last.
  L.Remove(this);
  L.Insert(V < 0 ? L.Size() : static_cast<size_t>(V), this);
}

// Appends each child followed at once by its own descendants, so tabbing goes through a
// container's contents before its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  for (TWinControl* W : TabList_) {
    List.push_back(W);
    W->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* Cur, bool GoForward, bool CheckTabStop, bool CheckParent) const {
  std::vector<TWinControl*> L;
  GetTabOrderList(L);
  if (L.empty()) return nullptr;
  int N = static_cast<int>(L.size());
  auto It = std::find(L.begin(), L.end(), Cur);
  // If Cur is not in the list, the start is chosen so that the first step lands on an end: with 3
  // entries, forward starts at 2 and steps to 0, backward starts at 0 and steps to 2.
  int Start = It == L.end() ? (GoForward ? N - 1 : 0) : static_cast<int>(It - L.begin());
  int I = Start;
  for (int Step = 0; Step < N; ++Step) {
    I = GoForward ? (I + 1) % N : (I - 1 + N) % N;
    TWinControl* C = L[static_cast<size_t>(I)];
    // Coming round to Cur means nothing else qualified, so the result is null and not Cur itself.
    if (C == Cur) break;
    if ((!CheckTabStop || C->TabStop_) && (!CheckParent || C->Parent_ == this) && C->CanFocus()) return C;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* Cur, bool GoForward, bool CheckTabStop) {
  // Moving by tab stops may enter nested containers; when tab stops are ignored, the search is
  // limited to direct children.
  TWinControl* C = FindNextControl(Cur, GoForward, CheckTabStop, !CheckTabStop);
  if (C) C->SetFocus();
}

void TWinControl::SelectFirst() {
  TCustomForm* F = GetParentForm(this);
  TWinControl* C = FindNextControl(nullptr, true, true, false);
  // With no usable tab stop, any control below this one that can take the focus will do.
  if (!C) C = FindNextControl(nullptr, true, false, false);
  if (!C) return;
  if (F) F->SetActiveControl(C);
  else C->SetFocus();
}
