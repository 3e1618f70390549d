// TTimer: a component that calls OnTimer every Interval milliseconds while enabled.
#pragma once

#include "platform/core/Component.h"
#include "platform/windows/Windows.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  std::string ClassName() const override { return "TTimer"; }
  bool GetEnabled() const { return Enabled_; }
  void SetEnabled(bool V);
  Cardinal GetInterval() const { return Interval_; }
  void SetInterval(Cardinal V);
  // Runs while Enabled with a non-zero Interval; ticks without an OnTimer do nothing.
  void SetOnTimer(TNotifyEvent V);
  TNotifyEvent OnTimer;

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();
  bool Enabled_ = true;
  Cardinal Interval_ = 1000;
  HWND Window_ = nullptr;
  bool Running_ = false;
};
