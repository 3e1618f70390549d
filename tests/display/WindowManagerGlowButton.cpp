// The glow button of the window-manager click table.
#include "controls/AdvGlowButton.h"

TControl* MakeGlowButton(TWinControl* Parent, const TRect& Bounds, const std::string& Caption, TNotifyEvent OnClick) {
  auto* B = new TAdvGlowButton(Parent);
  B->SetParent(Parent);
  B->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  B->SetCaption(Caption);
  B->OnClick = std::move(OnClick);
  return B;
}
