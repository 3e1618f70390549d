// Tells whether a component was freed: for loops that hand out messages and then go on using
// the component that started them.
#pragma once

#include "platform/core/Component.h"

class TComponentWatch : public TComponent {
 public:
  explicit TComponentWatch(TComponent* Watched) : TComponent(nullptr), Watched_(Watched) {
    if (Watched_) Watched_->FreeNotification(this);
  }
  // Unlinked without a notice: nobody holds a watch, and the watched component would pass the
  // watch's end on to everything it owns (painting takes a watch per cell).
  ~TComponentWatch() override {
    if (Watched_) Watched_->RemoveFreeNotification(this);
  }
  bool Gone() const { return Watched_ == nullptr; }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Watched_) Watched_ = nullptr;
  }

 private:
  TComponent* Watched_;
};

// Runs a control's press handling (Handle) with InPress set, so that what the press asks for (a
// drop-down, a drag) is only noted and runs after the framework is done with the press. True when
// the control is still there to run it: what runs inside the handling may free it.
template <class THandle>
bool HandlePressFirst(TComponent* Control, bool& InPress, THandle Handle) {
  TComponentWatch Watch(Control);
  InPress = true;
  Handle();
  if (Watch.Gone()) return false;
  InPress = false;
  return true;
}
