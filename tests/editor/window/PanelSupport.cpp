#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "editor/AboutBox.h"
#include "platform/framework/ImageCtrls.h"
#include "toolbars/AdvToolBar.h"

bool IsPanelCollapsed(TAdvPanel* Panel) { return Panel->GetCollaps(); }

bool PanelVisible(TAdvPanel* Panel) { return Panel->GetVisible(); }

// The toolbar buttons do not take clicks of the mouse yet: their click event stands in.
void ClickToolBarButton(TAdvToolBarButton* Button) {
  if (Button->GetEnabled() && Button->OnClick) Button->OnClick(Button);
}

bool AboutIconEmpty(TAboutBox* Box) { return !Box->ProgramIcon->GetPicture()->GetGraphic() ||
                                              Box->ProgramIcon->GetPicture()->GetGraphic()->GetEmpty(); }

void ClickAboutClose(TAboutBox* Box) { Box->btnCloseAboutBox->Click(); }
