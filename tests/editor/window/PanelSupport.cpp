#include "controls/AdvPanel.h"
#include "toolbars/AdvToolBar.h"

bool IsPanelCollapsed(TAdvPanel* Panel) { return Panel->GetCollaps(); }

bool PanelVisible(TAdvPanel* Panel) { return Panel->GetVisible(); }

// The toolbar buttons do not take clicks of the mouse yet: their click event stands in.
void ClickToolBarButton(TAdvToolBarButton* Button) {
  if (Button->GetEnabled() && Button->OnClick) Button->OnClick(Button);
}
