// The application object (loop, exceptions, hints, help), the screen and the globals.
#include <pango/pangocairo.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <climits>
#include <iostream>

#include "platform/core/ComponentWatch.h"
#include "platform/framework/Forms.h"

// Drives the program's message loop and keeps state shared by its forms and controls. A pass takes
// one message or idles; a key is offered to its control first, what is left is dispatched, and
// mouse messages end with a lookup of the control under the pointer. That lookup feeds the hints:
// HintControl_ is the control a hint is for, one timer shows the hint and another hides it. The
// application and the screen keep plain pointers to controls and forms, so ControlDestroyed,
// Notification and RemoveForm must run before those objects are gone.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// Has no destructor, so both objects live until ResetApplication deletes them or the process ends.
struct TGlobals {
  TGlobals() {
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
  }
};
TGlobals& EnsureGlobals() {
  static TGlobals G;
  return G;
}
// Created on first use of the library (after every other static is in place).
[[maybe_unused]] const bool GlobalsReady = (EnsureGlobals(), true);

// Both timers run on the application's one window, so the ids must differ: the window procedure
// tells them apart by id alone.
constexpr UINT_PTR HintShowTimer = 1;
constexpr UINT_PTR HintHideTimer = 2;
}  // namespace

// The order matters: the application's destructor still needs its window handle, so the window
// layer is reset after both deletes, and before the new application allocates a handle.
void ResetApplication() {
  delete Application;
  Application = nullptr;
  delete Screen;
  Screen = nullptr;
  ResetWindowLayer();
  Application = new TApplication(nullptr);
  Screen = new TScreen(nullptr);
}

// ---- Help ----

void THelpManager::RegisterViewer(IHelpViewer* V) {
  // Null and repeated viewers are ignored, so CloseAll reaches a viewer once. The list does not
  // own them: a viewer must unregister before it is freed.
  if (V && std::find(Viewers_.begin(), Viewers_.end(), V) == Viewers_.end()) Viewers_.push_back(V);
}
void THelpManager::UnregisterViewer(IHelpViewer* V) { Viewers_.erase(std::remove(Viewers_.begin(), Viewers_.end(), V), Viewers_.end()); }
// Without a viewer the request returns false; the three requests below work the same way.
bool THelpManager::ShowTableOfContents(const std::string& F) { return GetViewer() && GetViewer()->ShowTableOfContents(F); }
bool THelpManager::ShowKeyword(const std::string& F, const std::string& K) { return GetViewer() && GetViewer()->ShowKeyword(F, K); }
bool THelpManager::ShowTopic(const std::string& F, const std::string& T) { return GetViewer() && GetViewer()->ShowTopic(F, T); }
bool THelpManager::ShowContext(const std::string& F, int C) { return GetViewer() && GetViewer()->ShowContext(F, C); }
void THelpManager::CloseAll() {
  for (IHelpViewer* V : Viewers_) V->CloseAll();
}

// ---- Application ----

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // The callback captures this, so the window must not outlive the application; the destructor
  // releases it.
  Handle_ = AllocateHWnd([this](HWND H, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
    if (Msg == WM_TIMER) {
      // Showing a hint runs OnShowHint and control code, so an Exception is reported here and does
      // not unwind through the window's message dispatch.
      try {
        if (W == HintShowTimer) HintTimerExpired();
        else if (W == HintHideTimer) CancelHint();
      } catch (const Exception& E) {
        HandleException(this, &E);
      }
      return 0;
    }
    return DefWindowProc(H, Msg, W, L);
  });
}

TApplication::~TApplication() {
  Destroying();
  // Forgotten before DestroyComponents frees it, since this object owns the hint window. A control
  // that goes away meanwhile may still call HideHint, which then skips the window but needs
  // Handle_ for its timers; hence the handle is released last.
  HintWindow_ = nullptr;
  DestroyComponents();
  if (Handle_) DeallocateHWnd(Handle_);
  HelpManager_.CloseAll();
}

void TApplication::Initialize() {
  // A write past the file-size limit (ulimit -f) must fail with EFBIG and be reported like a
  // full disk, not kill the program and every unsaved edit with it.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::string TApplication::GetExeName() const {
  char Buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t N = readlink("/proc/self/exe", Buf, sizeof(Buf) - 1);
  if (N <= 0) return std::string();
  return std::string(Buf, static_cast<size_t>(N));
}

bool TApplication::GetActive() const { return GetActiveWindow() != nullptr; }

// The try block sits inside the loop, so a handler that throws an Exception loses only its own
// message. Terminated_ is tested between messages, never in the middle of one.
void TApplication::Run() {
  if (MainForm_ && !MainForm_->GetVisible()) MainForm_->Show();
  while (!Terminated_) {
    try {
      HandleMessage();
    } catch (const Exception& E) {
      HandleException(this, &E);
    }
  }
}

void TApplication::Terminate() {
  Terminated_ = true;
  // The flag alone would not wake a loop that sleeps in WaitMessage; the posted message does.
  PostQuitMessage(0);
}

// Offers a key to the control as CN_BASE plus the message number before normal dispatch. A nonzero
// result means the key is used up, and the caller then neither translates nor dispatches it.
bool TApplication::IsKeyMsg(TMsg& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST || !Msg.hwnd) return false;
  TWinControl* C = nullptr;
  // A window without a control of its own passes the key to its nearest ancestor that has one.
  for (HWND H = Msg.hwnd; H && !C; H = GetParent(H)) C = FindControl(H);
  if (!C) return false;
  return C->Perform(CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::ProcessMessage(TMsg& Msg) {
  if (Msg.message == WM_QUIT) {
    Terminated_ = true;
    return true;
  }
  // Runs before dispatch, so the hint is gone when the message's handlers run.
  if (HintWindow_ && HintShown_ && HintWindow_->IsHintMsg(Msg)) CancelHint();
  bool Handled = false;
  try {
    Handled = IsKeyMsg(Msg);
  } catch (const Exception& E) {
    HandleException(this, &E);
    // A key whose handler failed counts as handled; otherwise it would be dispatched a second
    // time.
    Handled = true;
  }
  if (!Handled) {
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
  // Tracking follows dispatch, so it sees any capture the handlers took or released. Button
  // releases are listed because the pointer may by then be over another control without moving
  // again.
  switch (Msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      DoMouseIdle();
      break;
    default: break;
  }
  return true;
}

void TApplication::ProcessMessages() {
  TMsg Msg;
  while (PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    ProcessMessage(Msg);
    // Stops at the quit message; ProcessMessage has set Terminated_, so an outer Run ends as well.
    if (Msg.message == WM_QUIT) break;
  }
}

void TApplication::Idle(const TMsg&) {
  DoMouseIdle();
  // Without an OnIdle handler the thread sleeps until a message comes. A handler that sets Done to
  // false gets called again on the next pass that finds the queue empty.
  bool Done = true;
  if (OnIdle) {
    try {
      OnIdle(this, Done);
    } catch (const Exception& E) {
      HandleException(this, &E);
    }
  }
  if (Done) WaitMessage();
}

void TApplication::HandleMessage() {
  TMsg Msg;
  if (PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) ProcessMessage(Msg);
  else Idle(Msg);
}

// A null E is reported as an unknown exception. OnException replaces the default report; if it
// throws, the original message goes to the error stream and nothing escapes.
void TApplication::HandleException(TObject* Sender, const Exception* E) {
  Exception Unknown("Unknown exception");
  const Exception& Ex = E ? *E : Unknown;
  if (OnException) {
    try {
      OnException(Sender, Ex);
    } catch (...) {
      std::cerr << "Exception in the exception handler: " << Ex.Message << std::endl;
    }
  } else {
    ShowException(Ex);
  }
}

// Call this only inside a catch block: the bare throw raises the current exception again to learn
// its type, and ends the program if there is none. Types other than the two caught here pass on to
// the caller.
void TApplication::HandleCurrentException(TObject* Sender) {
  try {
    throw;
  } catch (const Exception& E) {
    HandleException(Sender, &E);
  } catch (const std::exception& E) {
    Exception W(E.what());
    HandleException(Sender, &W);
  }
}

void TApplication::ShowException(const Exception& E) {
  std::string T = Title_.empty() ? std::string("Error") : Title_;
  std::cerr << T << ": " << E.Message << std::endl;
}

void TApplication::BringToFront() {
  if (MainForm_ && MainForm_->HandleAllocated()) SetActiveWindow(MainForm_->GetHandle());
}

// Compares addresses only. For the hinted control the pending timer and the visible hint go too,
// or ActivateHint would later call into a freed object.
void TApplication::ControlDestroyed(TControl* C) {
  if (C == MouseControl_) MouseControl_ = nullptr;
  if (C == HintControl_) {
    HintControl_ = nullptr;
    StopHintTimer();
    HideHint();
  }
  if (C == HintWindow_) HintWindow_ = nullptr;
  if (C == MainForm_) MainForm_ = nullptr;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Only removals matter here; they clear the same pointers as ControlDestroyed, for components
  // that are reported through their owner.
  if (Operation != opRemove || !AComponent) return;
  if (AComponent == MainForm_) MainForm_ = nullptr;
  if (AComponent == HintWindow_) HintWindow_ = nullptr;
  if (AComponent == MouseControl_) MouseControl_ = nullptr;
  if (AComponent == HintControl_) {
    HintControl_ = nullptr;
    StopHintTimer();
    HideHint();
  }
}

// ---- Hints and mouse tracking ----

void TApplication::SetShowHint(bool V) {
  ShowHint_ = V;
  if (!V) CancelHint();
}

void TApplication::SetHint(const std::string& V) {
  if (V == Hint_) return;
  // Stored before the event, so a handler that reads the hint gets the new text, and one that sets
  // the same text again does not recurse.
  Hint_ = V;
  if (OnHint) OnHint(this);
}

static bool ControlShowsHint(TControl* C) {
  return C && C->GetShowHint() && !C->GetHint().empty();
}

// Sends leave and enter messages when the control under the pointer changes, then picks the
// control whose hint is due. Dragging from A, which holds the capture, onto B sends A its leave
// and keeps MouseControl_ null; B gets its enter on the first call after the capture ends.
void TApplication::DoMouseIdle() {
  TPoint P;
  GetCursorPos(&P);
  TControl* Capture = GetCaptureControl();
  TControl* C = FindDragTarget(P, true);
  if (C != MouseControl_) {
    TControl* Old = MouseControl_;
    // Cleared before the leave message, so its handlers do not find the old control still
    // recorded.
    MouseControl_ = nullptr;
    // The leave and enter handlers may free the control being entered (or its form).
    TComponentWatch Entered(C);
    if (Old && (!Capture || Old == Capture)) Old->Perform(CM_MOUSELEAVE);
    // No enter while another control holds the capture: it comes after the release.
    if (C && !Entered.Gone() && (!Capture || C == Capture)) {
      MouseControl_ = C;
      C->Perform(CM_MOUSEENTER);
    }
    if (Entered.Gone()) C = nullptr;
    if (C) SetHint(GetLongHint(C->GetHint()));
    else SetHint("");
  }
  if (!ShowHint_) return;
  TControl* HC = nullptr;
  // The nearest control with a hint text or ShowHint set decides, and it needs both to show one. A
  // button with a text but ShowHint off therefore also hides the hint of its panel.
  for (TControl* X = C; X; X = X->GetParent())
    if (!X->GetHint().empty() || X->GetShowHint()) {
      HC = X;
      break;
    }
  if (!ControlShowsHint(HC)) HC = nullptr;
  if (HC != HintControl_) {
    // Read before HideHint resets it: moving on from a visible hint uses the shorter pause.
    bool WasShown = HintShown_;
    HideHint();
    HintControl_ = HC;
    if (HC) StartHintTimer(WasShown ? HintShortPause : HintPause);
    else StopHintTimer();
  }
}

void TApplication::StartHintTimer(int Value) {
  StopHintTimer();
  // Waits at least 10 milliseconds, so a pause of 0 still goes through the timer.
  HintTimer_ = SetTimer(Handle_, HintShowTimer, static_cast<UINT>(std::max(Value, 10)));
}

void TApplication::StopHintTimer() {
  KillTimer(Handle_, HintShowTimer);
  HintTimer_ = 0;
}

void TApplication::HintTimerExpired() {
  // Window timers repeat, so this one is stopped to fire once per start.
  StopHintTimer();
  TPoint P;
  GetCursorPos(&P);
  ActivateHint(P);
}

void TApplication::ActivateHint(TPoint CursorPos) {
  TControl* C = HintControl_ ? HintControl_ : FindDragTarget(CursorPos, true);
  if (!C || !ShowHint_) return;
  THintInfo Info;
  Info.HintControl = C;
  Info.CursorPos = C->ScreenToClient(CursorPos);
  Info.CursorRect = C->GetClientRect();
  // Places the hint 20 pixels below the pointer: (100, 50) gives (100, 70).
  Info.HintPos = {CursorPos.X, CursorPos.Y + 20};
  Info.HintMaxWidth = GetMonitorWorkArea(CursorPos).Width();
  Info.HintColor = HintColor;
  Info.HideTimeout = HintHidePause;
  Info.HintStr = GetShortHint(C->GetHint());
  // The control may edit Info through the pointer, and a nonzero result refuses the hint.
  // OnShowHint comes second and can still change the text or veto it. Info lives on the stack, so
  // neither may keep its address.
  bool CanShow = C->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)) == 0;
  if (CanShow && OnShowHint) OnShowHint(Info.HintStr, CanShow, Info);
  if (!CanShow || Info.HintStr.empty()) {
    HideHint();
    return;
  }
  if (!HintWindow_) {
    HintWindow_ = HintWindowClass ? HintWindowClass(this) : new THintWindow(this);
  }
  HintWindow_->SetColor(Info.HintColor);
  TRect R = HintWindow_->CalcHintRect(Info.HintMaxWidth, Info.HintStr, Info.HintData);
  // Only the size of the calculated rectangle is kept. A size of 80 by 16 at (100, 70) gives the
  // rectangle (100, 70, 180, 86).
  R = Bounds(Info.HintPos.X, Info.HintPos.Y, R.Width(), R.Height());
  HintWindow_->ActivateHintData(R, Info.HintStr, Info.HintData);
  HintShown_ = true;
  HintActive_ = true;
  // With a timeout of 0 or less the hint stays until something else hides it.
  if (Info.HideTimeout > 0) SetTimer(Handle_, HintHideTimer, static_cast<UINT>(Info.HideTimeout));
}

// Keeps HintControl_ and the window object; only the window's handle is released. The hide timer
// is stopped so that it cannot cut the next hint short.
void TApplication::HideHint() {
  KillTimer(Handle_, HintHideTimer);
  if (HintWindow_) HintWindow_->ReleaseHandle();
  HintShown_ = false;
  HintActive_ = false;
}

void TApplication::CancelHint() {
  StopHintTimer();
  HideHint();
  // With no control recorded, the next mouse move starts the pause afresh, even over the same
  // control.
  HintControl_ = nullptr;
}

// ---- Help requests ----

bool TApplication::HelpContext(int Context) { return HelpManager_.ShowContext(HelpFile_, Context); }
bool TApplication::HelpKeyword(const std::string& K) { return HelpManager_.ShowKeyword(HelpFile_, K); }
bool TApplication::HelpJump(const std::string& T) { return HelpManager_.ShowTopic(HelpFile_, T); }
bool TApplication::HelpShowTableOfContents() { return HelpManager_.ShowTableOfContents(HelpFile_); }

// ---- Screen ----

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TFont* TScreen::GetMenuFont() {
  if (!MenuFont_) MenuFont_ = std::make_unique<TFont>();
  return MenuFont_.get();
}
TFont* TScreen::GetHintFont() {
  if (!HintFont_) {
    HintFont_ = std::make_unique<TFont>();
    // Set only on creation, so a color a caller gives this font later is kept.
    HintFont_->SetColor(clInfoText);
  }
  return HintFont_.get();
}
TFont* TScreen::GetIconFont() {
  if (!IconFont_) IconFont_ = std::make_unique<TFont>();
  return IconFont_.get();
}
void TScreen::ControlDestroyed(TControl* C) {
  if (C == ActiveControl_) ActiveControl_ = nullptr;
}

TScreen::~TScreen() = default;

void TScreen::SetCursor(TCursor V) {
  if (V == Cursor_) return;
  Cursor_ = V;
  if (V != crDefault) ::SetCursor(V);
  else {
    // Let the control under the pointer choose again.
    TPoint P;
    GetCursorPos(&P);
    HWND W = WindowFromPoint(P);
    // The low word says the pointer is in the client area, the high word names the mouse message.
    // Cursor_ already holds the default when the window handles this.
    if (W) SendMessage(W, WM_SETCURSOR, reinterpret_cast<WPARAM>(W), MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    else ::SetCursor(crDefault);
  }
}

int TScreen::GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }
TRect TScreen::GetDesktopRect() const { return ::GetDesktopRect(); }
TRect TScreen::GetWorkAreaRect() const { return GetWorkArea(); }

// Updates the monitor objects in place and never removes any, so pointers handed out earlier stay
// valid. Callers must use the returned count: after going from two monitors to one, Monitors_
// still has two entries but the result is 1.
int TScreen::RefreshMonitors() {
  const std::vector<TMonitorInfo> Now = ::GetMonitors();
  while (Monitors_.size() < Now.size()) Monitors_.push_back(std::make_unique<TMonitor>());
  for (size_t I = 0; I < Now.size(); ++I) {
    TMonitor& M = *Monitors_[I];
    M.MonitorNum = static_cast<int>(I);
    M.BoundsRect = Now[I].Bounds;
    M.WorkareaRect = Now[I].WorkArea;
    M.Primary = Now[I].Primary;
  }
  return static_cast<int>(Now.size());
}

// The refreshed monitor that shows M.
TMonitor* TScreen::MonitorLike(const TMonitorInfo& M) {
  const int N = RefreshMonitors();
  for (int I = 0; I < N; ++I)
    if (Monitors_[static_cast<size_t>(I)]->BoundsRect == M.Bounds) return Monitors_[static_cast<size_t>(I)].get();
  return Monitors_.front().get();
}

int TScreen::GetMonitorCount() { return RefreshMonitors(); }
TMonitor* TScreen::GetMonitors(int Index) {
  const int N = RefreshMonitors();
  return Index >= 0 && Index < N ? Monitors_[static_cast<size_t>(Index)].get() : nullptr;
}
TMonitor* TScreen::GetPrimaryMonitor() {
  const int N = RefreshMonitors();
  for (int I = 0; I < N; ++I)
    if (Monitors_[static_cast<size_t>(I)]->Primary) return Monitors_[static_cast<size_t>(I)].get();
  return Monitors_.front().get();
}
TMonitor* TScreen::MonitorFromPoint(TPoint P) { return MonitorLike(MonitorOfPoint(P)); }
TMonitor* TScreen::MonitorFromRect(const TRect& R) { return MonitorLike(MonitorOfRect(R)); }
TMonitor* TScreen::MonitorFromWindow(HWND W) {
  TRect R;
  // A child window counts as being where its top-level window is; a null or unreadable window
  // gives the primary monitor.
  if (!W || !GetWindowRect(GetAncestorRoot(W), &R)) return GetPrimaryMonitor();
  return MonitorFromRect(R);
}

const std::vector<std::string>& TScreen::GetFonts() {
  if (Fonts_.empty()) {
    PangoFontFamily** Families = nullptr;
    int N = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &Families, &N);
    for (int i = 0; i < N; ++i) Fonts_.emplace_back(pango_font_family_get_name(Families[i]));
    // Only the array belongs to the caller; the families stay with the font map, so their names
    // are copied first. The sorted list is kept for later calls.
    g_free(Families);
    std::sort(Fonts_.begin(), Fonts_.end());
  }
  return Fonts_;
}

void TScreen::AddForm(TCustomForm* F) {
  if (std::find(Forms_.begin(), Forms_.end(), F) == Forms_.end()) Forms_.push_back(F);
}

void TScreen::RemoveForm(TCustomForm* F) {
  Forms_.erase(std::remove(Forms_.begin(), Forms_.end(), F), Forms_.end());
  if (ActiveForm_ == F) ActiveForm_ = nullptr;
  // Walks up from the active control, so the form must be removed while that control still exists.
  if (ActiveControl_ && GetParentForm(ActiveControl_) == F) ActiveControl_ = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* F) {
  if (F == ActiveForm_) return;
  ActiveForm_ = F;
  // The active form moves to the front of the list.
  auto It = std::find(Forms_.begin(), Forms_.end(), F);
  // Rotating keeps the order of the others: activating C in A, B, C gives C, A, B. A form not in
  // the list, or null, moves nothing but still fires the event.
  if (It != Forms_.end()) std::rotate(Forms_.begin(), It, It + 1);
  if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* C) {
  if (C == ActiveControl_) return;
  ActiveControl_ = C;
  if (OnActiveControlChange) OnActiveControlChange(this);
}
