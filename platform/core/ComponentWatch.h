// Tells whether a component was freed: for loops that hand out messages and then go on using
// the component that started them.
#pragma once

#include "platform/core/Component.h"

class TComponentWatch : public TComponent {
 public:
  explicit TComponentWatch(TComponent* Watched) : TComponent(nullptr), Watched_(Watched) {
    if (Watched_) Watched_->FreeNotification(this);
  }
  bool Gone() const { return Watched_ == nullptr; }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Watched_) Watched_ = nullptr;
  }

 private:
  TComponent* Watched_;
};
