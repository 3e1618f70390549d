// The add/remove button for the tests, in a unit of its own: its names clash with the grid's and
// the image button's.
#include "controls/AdvToolBtn.h"

TControl* ToolButtonControl(TAdvToolButton* Button) { return Button; }

std::string ToolButtonCaption(TAdvToolButton* Button) { return Button->GetCaption(); }

bool ToolButtonEnabled(TAdvToolButton* Button) { return Button->GetEnabled(); }
