/*
 * Turns WM_TIMER messages of a private window into OnTimer calls; the setters and destructor go
 * through UpdateTimer to start or stop the system timer.
 */
#include "platform/framework/Timer.h"

#include "platform/framework/Forms.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  Window_ = AllocateHWnd([this](HWND H, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
    if (Msg == WM_TIMER) {
      try {
        Timer();
      } catch (const Exception& E) {
        // Without an Application the exception is dropped, so it never unwinds into message
        // dispatch.
        if (Application) Application->HandleException(this, &E);
      }
      return 0;
    }
    return DefWindowProc(H, Msg, W, L);
  });
}

TTimer::~TTimer() {
  Destroying();
  Enabled_ = false;
  UpdateTimer();
  DeallocateHWnd(Window_);
}

void TTimer::UpdateTimer() {
  // Restarting begins a full new period: changing 1000 to 200 makes the next tick due 200 ms from
  // now.
  if (Running_) KillTimer(Window_, 1);
  Running_ = false;
  if (Interval_ != 0 && Enabled_ && !InState(csDestroying)) {
    SetTimer(Window_, 1, Interval_);
    Running_ = true;
  }
}

void TTimer::SetEnabled(bool V) {
  if (V == Enabled_) return;
  Enabled_ = V;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal V) {
  if (V == Interval_) return;
  Interval_ = V;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent V) {
  OnTimer = std::move(V);
  UpdateTimer();
}

void TTimer::Timer() {
  // KillTimer leaves already queued WM_TIMER messages, so Enabled_ is checked again.
  if (Enabled_ && OnTimer) OnTimer(this);
}
