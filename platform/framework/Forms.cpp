// Forms: showing, modal loops, closing, activation and focus bookkeeping.
#include "platform/framework/Forms.h"

#include "platform/core/ComponentWatch.h"
#include "platform/framework/DeferredRelease.h"
#include "platform/framework/Menus.h"
#include "platform/windows/NestedLoop.h"

#include <algorithm>

// Runs the life of a form: building its window, showing and placing it, modal loops, closing,
// deferred freeing, and focus. Event handlers may free the form or its controls at many points, so
// the modal loop and the focus change hold watches and test them before touching an object again.
// Closing goes through Close for ordinary forms and CloseModal for modal ones, and freeing goes
// through a posted CM_RELEASE that waits for nested loops to end. Hint windows, at the end, are
// popups that never take the activation.
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  Visible_ = false;
  Color_ = clBtnFace;
  ParentFont_ = false;
  ParentColor_ = false;
  ParentShowHint_ = false;
  ShowHint_ = false;
  ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  Width_ = 320;
  Height_ = 240;
  Canvas_ = std::make_unique<TControlCanvas>();
  Canvas_->SetControl(this);
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // This comes before the handler and the window teardown so that Activate and Deactivate, which
  // test csDestroying, stay silent while the form comes apart.
  Destroying();
  if (OnDestroy) {
    // An exception leaving a destructor would end the program, so it is reported here, or dropped
    // when there is no Application.
    try {
      OnDestroy(this);
    } catch (const Exception& E) {
      if (Application) Application->HandleException(this, &E);
    }
  }
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->GetMainForm() == this) Application->SetMainForm(nullptr);
  if (Handle_) DestroyHandle();
}

void TCustomForm::DoCreate() {
  if (CreatedFired_) return;
  // Set before the handler runs, so a nested DoCreate cannot fire OnCreate twice.
  CreatedFired_ = true;
  if (OnCreate) OnCreate(this);
}

void TCustomForm::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  if (Parent_) return;
  // A top-level form replaces the styles the base class chose; a form with a parent has already
  // returned and keeps them as a child control.
  P.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  P.ExStyle = 0;
  switch (BorderStyle_) {
    case bsNone: P.Style |= WS_POPUP; break;
    case bsSingle: P.Style |= WS_CAPTION; break;
    case bsSizeable: P.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      P.Style |= WS_POPUP | WS_CAPTION;
      P.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      P.Style |= WS_CAPTION;
      P.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      P.Style |= WS_CAPTION | WS_THICKFRAME;
      P.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  if (BorderStyle_ != bsNone) {
    if (BorderIcons_.Contains(biSystemMenu)) P.Style |= WS_SYSMENU;
    if (BorderIcons_.Contains(biMinimize)) P.Style |= WS_MINIMIZEBOX;
    if (BorderIcons_.Contains(biMaximize)) P.Style |= WS_MAXIMIZEBOX;
  }
  if (FormStyle_ == fsStayOnTop) P.ExStyle |= WS_EX_TOPMOST;
  if (!Enabled_) P.Style |= WS_DISABLED;
  P.WndParent = ParentWindow_;
  // Without an explicit parent window the main form's window becomes the owner, which keeps this
  // form above it. The main form itself is left out, since it cannot own itself.
  if (!P.WndParent && Application && Application->GetMainForm() && Application->GetMainForm() != this &&
      Application->GetMainForm()->HandleAllocated())
    P.WndParent = Application->GetMainForm()->GetHandle();
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  if (Handle_ && !Parent_) SetWindowBackground(Handle_, Color_);
}

void TCustomForm::PaintWindow(HDC DC) {
  AttachCanvasToDC(Canvas_.get(), DC);
  Canvas_->GetFont()->Assign(Font_.get());
  Canvas_->GetBrush()->SetColor(Color_);
  Paint();
  Canvas_->Detach();
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

bool TCustomForm::Showing() const {
  if (Parent_) return TWinControl::Showing();
  return Visible_ && Handle_ && IsWindowVisible(Handle_);
}

// The active form is tried before the main form. Hidden forms and forms inside a parent are passed
// over, as they do not tell which monitor is in use.
TRect ActiveWorkArea(const TCustomForm* Except) {
  for (TCustomForm* F : {Screen ? Screen->GetActiveForm() : nullptr, Application ? Application->GetMainForm() : nullptr})
    if (F && F != Except && F->GetVisible() && !F->GetParent()) return MonitorOfRect(F->GetBoundsRect()).WorkArea;
  return GetWorkArea();
}

// Each time it shows: a dialog centred on the main window comes over that window where it is now.
void TCustomForm::SetWindowToMonitor() {
  if (Parent_) return;
  TCustomForm* Main = Application ? Application->GetMainForm() : nullptr;
  auto Shown = [this](TCustomForm* F) { return F && F != this && F->GetVisible() ? F : nullptr; };
  TCustomForm* Over = nullptr;
  switch (Position_) {
    case poScreenCenter:
    case poDesktopCenter: break;
    case poMainFormCenter: Over = Shown(Main); break;
    case poOwnerFormCenter:
      Over = Shown(dynamic_cast<TCustomForm*>(Owner_));
      if (!Over) Over = Shown(Main);
      break;
    // The remaining positions keep the bounds the form already has.
    default: return;
  }
  // Centred on its form, kept on the work area of the monitor that form is on; centred on the
  // screen, on the monitor of the form the user works in.
  TRect On, Area;
  if (Over) {
    On = Over->GetBoundsRect();
    Area = MonitorOfRect(On).WorkArea;
  } else {
    On = Area = ActiveWorkArea(this);
  }
  // Centres by half the spare width: over a form spanning 100 to 900, a 320 wide form gets 100 +
  // (800 - 320) / 2 = 340.
  int L = On.Left + (On.Width() - Width_) / 2;
  int T = On.Top + (On.Height() - Height_) / 2;
  // The left and top limits are applied last, so they win when the form is larger than the area:
  // with an area of 0 to 1000 and a width of 1200, L goes to -200 and then back to 0.
  L = std::max(Area.Left, std::min(L, Area.Right - Width_));
  T = std::max(Area.Top, std::min(T, Area.Bottom - Height_));
  SetBounds(L, T, Width_, Height_);
}

void TCustomForm::SetVisible(bool V) {
  if (Parent_) {
    TWinControl::SetVisible(V);
    return;
  }
  if (V == Visible_) {
    // Showing a form that is already visible only raises it; OnShow does not fire again.
    if (V && Handle_) SetWindowPos(Handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  Visible_ = V;
  if (V) {
    // The bounds are settled before the window is made, and OnShow runs before ShowWindow, so the
    // user first sees the form placed and filled in.
    SetWindowToMonitor();
    HandleNeeded();
    Realign();
    DoShow();
    FormState.Include(fsVisible);
    // OnShow may have hidden the form again, so Visible_ is tested once more.
    if (Visible_ && Handle_) ShowWindow(Handle_, SW_SHOW);
  } else {
    DoHide();
    FormState.Exclude(fsVisible);
    if (Handle_) ShowWindow(Handle_, SW_HIDE);
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}
// A form being freed (its owned windows going with it hand the activation back to it) runs no
// handlers: the form they belong to is already gone in part.
void TCustomForm::Activate() {
  if (OnActivate && !InState(csDestroying)) OnActivate(this);
}
void TCustomForm::Deactivate() {
  if (OnDeactivate && !InState(csDestroying)) OnDeactivate(this);
}

bool TCustomForm::CloseQuery() {
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  return CanClose;
}

void TCustomForm::Close() {
  if (FormState.Contains(fsModal)) {
    // The modal loop sees this result and calls CloseModal, which asks CloseQuery and runs
    // OnClose; doing that here too would run the handlers twice.
    ModalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction Action = caHide;
  DoClose(Action);
  if (Action == caNone) return;
  // Closing the main form ends the application whichever action OnClose picked, except caNone.
  if (Application && Application->GetMainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (Action) {
    case caHide: Hide(); break;
    case caMinimize: WindowState_ = wsMinimized; break;
    case caFree: Release(); break;
    default: break;
  }
}

// Called by the modal loop once a result is set. A refusal from CloseQuery, or caNone from
// OnClose, puts the result back to mrNone, which keeps the loop running. For caHide nothing is
// done here because ShowModal hides the form itself.
void TCustomForm::CloseModal() {
  TCloseAction Action = caNone;
  if (CloseQuery()) {
    Action = caHide;
    DoClose(Action);
  }
  switch (Action) {
    case caNone: ModalResult_ = mrNone; break;
    case caFree: Release(); break;
    default: break;
  }
}

namespace {
// Controls (forms, panels that free themselves) whose CM_RELEASE came while a nested loop ran:
// each is released again once the outermost loop has returned, since the loops below may still
// use it.
class TDeferredReleases : public TComponent {
 public:
  TDeferredReleases() : TComponent(nullptr) {}
  bool Contains(const TComponent* C) const { return std::find(Controls_.begin(), Controls_.end(), C) != Controls_.end(); }
  void Add(TWinControl* C) {
    if (Contains(C)) return;
    Controls_.push_back(C);
    // A control freed by other means while it waits is then taken off the list by Notification, so
    // Flush does not meet a dead pointer.
    C->FreeNotification(this);
    WhenLoopsEnd([this] { Flush(); });
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove)
      Controls_.erase(std::remove(Controls_.begin(), Controls_.end(), AComponent), Controls_.end());
  }

 private:
  void Flush() {
    std::vector<TWinControl*> Due;
    // Emptying Controls_ first means a control queued again during the flush goes into a fresh
    // list and does not change the one being walked.
    Due.swap(Controls_);
    for (TWinControl* C : Due) {
      C->RemoveFreeNotification(this);
      // The posted message goes through the control's own CM_RELEASE handling again. Without a
      // window there is no queue to post to, so a form takes its Release path and other controls
      // are deleted directly.
      if (C->HandleAllocated()) PostMessage(C->GetHandle(), CM_RELEASE);
      else if (auto* F = dynamic_cast<TCustomForm*>(C)) F->Release();
      else delete C;
    }
  }
  std::vector<TWinControl*> Controls_;
};

TDeferredReleases& DeferredReleases() {
  // Allocated once and never destroyed, so it can still be used while static objects are torn down
  // at exit.
  static auto* D = new TDeferredReleases();
  return *D;
}

// The form or one that owns it was released and waits for the nested loops to return.
bool ReleasePending(const TCustomForm* Form) {
  // The owner chain is searched because freeing an owner frees what it owns: a dialog owned by a
  // released form has to end its loop too.
  for (const TComponent* C = Form; C; C = C->GetOwner())
    if (DeferredReleases().Contains(C)) return true;
  return false;
}
}  // namespace

// True means the control was queued and the caller must not delete it now; false means no nested
// loop runs and the caller frees it itself.
bool DeferReleaseInLoops(TWinControl* Control) {
  if (NestedLoopDepth() == 0) return false;
  DeferredReleases().Add(Control);
  return true;
}

int TCustomForm::ShowModal() {
  if (Visible_ || !Enabled_ || FormState.Contains(fsModal) || FormStyle_ == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // A drag or other capture in progress would keep drawing mouse input to a window that is about
  // to be disabled, so it is cancelled first.
  if (HWND C = GetCapture()) {
    SendMessage(C, WM_CANCELMODE);
    ReleaseCapture();
  }
  HWND Previous = GetActiveWindow();
  FormState.Include(fsModal);
  if (Application) Application->ModalStarted();
  // Every other visible, enabled top-level window waits.
  std::vector<HWND> Disabled;
  for (HWND W : GetTopLevelWindows()) {
    // Only windows enabled at this moment are recorded. When modal form B opens over modal form A,
    // the windows A disabled are not in B's list and stay disabled after B closes.
    if (IsWindowVisible(W) && IsWindowEnabled(W) && W != Handle_) {
      EnableWindow(W, false);
      Disabled.push_back(W);
    }
  }
  // The form, or the form that owns it, may be freed by a handler the loop runs: then the loop
  // ends without touching it again.
  TComponentWatch Watch(this);
  TNestedLoop Loop;
  auto Restore = [&]() {
    // Handlers may have destroyed some of these windows during the loop, so each handle is checked
    // before use.
    for (HWND W : Disabled)
      if (IsWindow(W)) EnableWindow(W, true);
    if (!Watch.Gone()) FormState.Exclude(fsModal);
    if (Application) Application->ModalFinished();
  };
  int Result = mrNone;
  try {
    Show();
    // Drops a result left from an earlier run or set during OnShow, so the loop starts without
    // one.
    ModalResult_ = mrNone;
    for (;;) {
      Application->HandleMessage();
      // The message just handled may have freed the form, so the watch is asked before any member
      // is read.
      if (Watch.Gone()) break;
      // A form released inside the loop (or whose owner was) is freed once the loops return.
      if (Application->GetTerminated() || ReleasePending(this)) ModalResult_ = mrCancel;
      else if (ModalResult_ != mrNone) CloseModal();
      // CloseModal can also run handlers that free the form, hence the second test. If it refused
      // the close, the result is mrNone again and the loop goes on. Termination or a pending
      // release skips CloseModal, so it cannot be refused.
      if (Watch.Gone() || ModalResult_ != mrNone) break;
    }
    // The other windows are enabled before this one is hidden; otherwise the system would find
    // none of them fit to activate and could switch to another program.
    Restore();
    if (Watch.Gone()) {
      Result = mrCancel;
    } else {
      Result = ModalResult_;
      Hide();
    }
  } catch (...) {
    Restore();
    throw;
  }
  if (Previous && IsWindow(Previous) && IsWindowVisible(Previous)) SetActiveWindow(Previous);
  return Result;
}

// Release frees the form once the messages now pending are handled and no nested loop (a modal
// form, a menu, a drag, a capture) runs any more; a modal loop of the form, or of a form it
// owns, ends meanwhile.
void TCustomForm::Release() {
  // Posting lets the handler that called Release finish first. Without a window the form is
  // deleted at once, so the caller must not touch it afterwards.
  if (Handle_) PostMessage(Handle_, CM_RELEASE);
  else delete this;
}


void TCustomForm::SetActiveControl(TWinControl* C) {
  if (C == ActiveControl_) {
    // The control is already the active one but may have lost the keyboard focus, so only the
    // focus is moved back.
    if (C && Active_ && Visible_ && !C->Focused() && C->CanFocus()) ::SetFocus(C->GetHandle());
    return;
  }
  // Thrown before anything is stored, so a refused control leaves the former active one in place.
  if (C && (!C->CanFocus() || GetParentForm(C) != this))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ActiveControl_ = C;
  // On an inactive form the control is only remembered; WM_ACTIVATE gives it the focus later.
  if (C && Visible_ && Handle_ && (Active_ || GetActiveWindow() == Handle_)) ::SetFocus(C->GetHandle());
}

// Unlike SetActiveControl, this moves the focus even when the form is not active, and it ignores
// null.
void TCustomForm::FocusControl(TWinControl* C) {
  if (!C) return;
  if (!C->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ActiveControl_ = C;
  if (Visible_ && Handle_) ::SetFocus(C->GetHandle());
}

void TCustomForm::SetFocusedControl(TWinControl* C) {
  if (C == FocusedControl_) return;
  TWinControl* Old = FocusedControl_;
  // Leave the old chain up to the common ancestor, enter the new one from there down.
  std::vector<TWinControl*> OldChain, NewChain;
  // Both chains run from the control outwards and stop below the form. Moving from an edit in
  // panel P to a button in group G, also in P, gives edit, P and button, G, P: the edit exits,
  // then G and the button enter, and P hears nothing.
  for (TWinControl* X = Old; X && X != this; X = X->Parent_) OldChain.push_back(X);
  for (TWinControl* X = C; X && X != this; X = X->Parent_) NewChain.push_back(X);
  // Stored before the handlers run, so OnExit and OnEnter already see the new focus. The form
  // itself is never stored as its own active control.
  FocusedControl_ = C;
  if (C != this) ActiveControl_ = C;
  // OnExit and OnEnter may free any control of both chains, or the form: each is watched, and
  // one that went hears nothing more.
  TComponentWatch FormWatch(this);
  std::vector<std::unique_ptr<TComponentWatch>> OldWatch, NewWatch;
  for (TWinControl* X : OldChain) OldWatch.push_back(std::make_unique<TComponentWatch>(X));
  for (TWinControl* X : NewChain) NewWatch.push_back(std::make_unique<TComponentWatch>(X));
  for (size_t i = 0; i < OldChain.size(); ++i) {
    if (std::find(NewChain.begin(), NewChain.end(), OldChain[i]) != NewChain.end()) break;
    if (!OldWatch[i]->Gone()) OldChain[i]->Perform(CM_EXIT);
    if (FormWatch.Gone()) return;
  }
  for (size_t i = NewChain.size(); i-- > 0;) {
    // Walking backwards meets the shared ancestors first, so they are skipped here, whereas the
    // exit loop can stop at the first one.
    if (std::find(OldChain.begin(), OldChain.end(), NewChain[i]) != OldChain.end()) continue;
    if (!NewWatch[i]->Gone()) NewChain[i]->Perform(CM_ENTER);
    if (FormWatch.Gone()) return;
  }
  // The first entry is the new control itself; if a handler freed it, C must not be passed on. The
  // list is empty when C is null or the form.
  if (!NewWatch.empty() && NewWatch.front()->Gone()) return;
  if (Screen) Screen->SetActiveControl(C);
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(C));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle V) {
  if (V == BorderStyle_) return;
  BorderStyle_ = V;
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons V) {
  BorderIcons_ = V;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle V) {
  if (V == FormStyle_) return;
  FormStyle_ = V;
  // Topmost order can be changed on a live window, so it is not recreated, and SWP_NOACTIVATE
  // keeps the activation where it is.
  if (Handle_) SetWindowPos(Handle_, V == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetMenu(TMainMenu* V) {
  if (V == Menu_) return;
  // The notification is moved along with the pointer, so that Notification can clear Menu_ when
  // the current menu is freed.
  if (Menu_) Menu_->RemoveFreeNotification(this);
  Menu_ = V;
  if (V) V->FreeNotification(this);
  // The menu bar lives in the non-client area: its height changes the client area.
  if (Handle_) DrawMenuBar(Handle_);
}

void TCustomForm::SetBorderWidth(int V) {
  BorderWidth_ = V;
  Realign();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  if (static_cast<void*>(AComponent) == static_cast<void*>(Menu_)) Menu_ = nullptr;
  if (AComponent == ActiveControl_) ActiveControl_ = nullptr;
  if (AComponent == FocusedControl_) FocusedControl_ = nullptr;
}

namespace {
// Asks depth first, each control before its own children, and stops at the first nonzero answer. A
// control without a window is passed over together with what it contains.
bool OfferKeyMenu(TWinControl* Parent, TMessage& M) {
  for (int I = 0; I < Parent->GetControlCount(); ++I) {
    auto* W = dynamic_cast<TWinControl*>(Parent->GetControls(I));
    if (!W || !W->HandleAllocated()) continue;
    if (W->Perform(WM_SYSCOMMAND, M.WParam, M.LParam) != 0 || OfferKeyMenu(W, M)) {
      M.Result = 1;
      return true;
    }
  }
  return false;
}
}  // namespace

void TCustomForm::WndProc(TMessage& M) {
  // A form placed inside a parent acts as an ordinary control, so none of the activation, closing
  // or release handling below applies to it.
  if (Parent_) {
    TWinControl::WndProc(M);
    return;
  }
  switch (M.Msg) {
    case WM_ACTIVATE:
      if (LoWord(M.WParam) != WA_INACTIVE) {
        Active_ = true;
        if (Screen) Screen->SetActiveForm(this);
        // The remembered control gets the focus back; failing that, the first one in tab order,
        // and failing that the form's own window, so that keys still reach the form.
        if (ActiveControl_ && ActiveControl_->CanFocus()) ::SetFocus(ActiveControl_->GetHandle());
        else {
          TWinControl* First = FindNextControl(nullptr, true, true, false);
          if (First) FocusControl(First);
          else if (Handle_ && GetFocus() != Handle_) ::SetFocus(Handle_);
        }
        FormState.Include(fsActivated);
        Activate();
      } else {
        Active_ = false;
        Deactivate();
      }
      return;
    case WM_CLOSE: Close(); return;
    case CM_RELEASE:
      // The loops still running may be using this form, so it is queued until they end. After the
      // delete below no member may be touched, which is why the case returns directly.
      if (DeferReleaseInLoops(this)) return;
      delete this;
      return;
    case WM_SYSCOMMAND:
      // Alt without a menu bar: a control that acts as one (a menu toolbar) may take it.
      if ((M.WParam & 0xFFF0) == SC_KEYMENU && OfferKeyMenu(this, M)) return;
      TWinControl::WndProc(M);
      return;
    case CM_DIALOGKEY:
      // GetKeyState is negative while a key is down, so this block runs only without Alt. Ctrl+Tab
      // is left to the default handling, and Shift reverses the direction.
      if (GetKeyState(VK_MENU) >= 0) {
        switch (M.WParam) {
          case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
              SelectNext(ActiveControl_, GetKeyState(VK_SHIFT) >= 0, true);
              M.Result = 1;
              return;
            }
            break;
          case VK_LEFT:
          case VK_RIGHT:
          case VK_UP:
          case VK_DOWN:
            if (ActiveControl_ && ActiveControl_->Parent_) {
              // Arrows move among the controls of the same parent and, unlike Tab, do not require
              // a tab stop.
              ActiveControl_->Parent_->SelectNext(ActiveControl_, M.WParam == VK_RIGHT || M.WParam == VK_DOWN, false);
              M.Result = 1;
              return;
            }
            break;
          default: break;
        }
      }
      break;
    case WM_SETFOCUS:
      // The form itself has the focus: hand it to the active control.
      if (ActiveControl_ && ActiveControl_ != this && ActiveControl_->CanFocus() && ActiveControl_->HandleAllocated()) {
        ::SetFocus(ActiveControl_->GetHandle());
        return;
      }
      // No control can take the focus, so the form counts as focused; SetFocusedControl leaves
      // ActiveControl_ alone in this case.
      SetFocusedControl(this);
      return;
    case WM_NCACTIVATE: M.Result = 1; return;
    default: break;
  }
  TWinControl::WndProc(M);
}

// ---- Hint window ----

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  Visible_ = false;
  Color_ = clInfoBk;
  ParentFont_ = false;
  Font_->SetColor(clInfoText);
  ControlStyle.Exclude(csCaptureMouse);
}

void THintWindow::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  // Replaces the inherited styles altogether: a topmost popup with no parent that does not take
  // the activation. The class style is only added to.
  P.Style = WS_POPUP | WS_BORDER;
  P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  P.WndParent = nullptr;
  P.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void*) {
  TCanvas Measure;
  Measure.GetFont()->Assign(Font_.get());
  TRect R = Rect(0, 0, MaxWidth, 0);
  DrawText(&Measure, AHint, R, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // Adds room for the margins: text measuring 100 by 13 needs a hint of 106 by 15. Paint uses two
  // pixels of each at the left and top.
  R.Right += 6;
  R.Bottom += 2;
  return R;
}

void THintWindow::ActivateHint(TRect R, const std::string& AHint) {
  Text_ = AHint;
  // On the monitor where the hint is asked for, not only the primary one.
  TRect Area = GetMonitorWorkArea(R.TopLeft());
  // The size is taken before Left and Top move, since it is computed from the edges. With an area
  // ending at 1000, a hint from 950 to 1100 is 150 wide and moves to 850. The left and top checks
  // come last, so a hint too large for the monitor still shows its beginning.
  int W = R.Width(), H = R.Height();
  if (R.Right > Area.Right) R.Left = Area.Right - W;
  if (R.Left < Area.Left) R.Left = Area.Left;
  if (R.Bottom > Area.Bottom) R.Top = Area.Bottom - H;
  if (R.Top < Area.Top) R.Top = Area.Top;
  SetBounds(R.Left, R.Top, W, H);
  HandleNeeded();
  ::SetWindowText(Handle_, AHint);
  Visible_ = true;
  SetWindowPos(Handle_, HWND_TOPMOST, R.Left, R.Top, W, H, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

void THintWindow::ActivateHintData(TRect R, const std::string& AHint, void*) { ActivateHint(R, AHint); }

// Only hides the window; the handle is kept and the next ActivateHint uses it again.
void THintWindow::ReleaseHandle() {
  Visible_ = false;
  if (Handle_) ShowWindow(Handle_, SW_HIDE);
}

// True for messages that should end a hint: keys, deactivation (wParam 0), button presses and the
// wheel. Plain mouse movement is not among them.
bool THintWindow::IsHintMsg(const TMsg& Msg) const {
  return (Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST) ||
         ((Msg.message == WM_ACTIVATE || Msg.message == WM_NCACTIVATE) && Msg.wParam == 0) ||
         Msg.message == WM_LBUTTONDOWN || Msg.message == WM_RBUTTONDOWN || Msg.message == WM_MBUTTONDOWN ||
         Msg.message == WM_NCLBUTTONDOWN || Msg.message == WM_MOUSEWHEEL;
}

void THintWindow::Paint() {
  TRect R = GetClientRect();
  R.Left += 2;
  R.Top += 2;
  Canvas_->GetBrush()->SetStyle(bsClear);
  DrawText(Canvas_.get(), Text_, R, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void THintWindow::WndProc(TMessage& M) {
  if (M.Msg == WM_NCHITTEST) {
    // Mouse input passes to the window of the same thread beneath, so the hint does not take it
    // from the control it describes.
    M.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::WndProc(M);
}
