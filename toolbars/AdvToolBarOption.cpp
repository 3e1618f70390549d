// The toolbar's side of its option window: the right handle or the floating option button
// opens it.

#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"

void TAdvCustomToolBar::OptionClick() {
  if (!Parent_) return;
  if (OnOptionClick) {
    TPoint CP, SP;
    if (DockState_ == tdsFloating) {
      CP = {Left_ + Width_ - (ShowClose_ ? 40 : 20), Top_ + CaptionHeight_ - 2};
      SP = ClientToScreen(CP);
    } else {
      CP = {Left_ + Width_ - 12, Top_ + Height_ + 1};
      SP = Parent_->ClientToScreen(CP);
    }
    OnOptionClick(this, CP, SP);
  }
  if (RightHandleHot || RightHandleDown) {
    RightHandleHot = RightHandleDown = false;
    Invalidate();
  }
}
