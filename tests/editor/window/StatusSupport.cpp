// What the status tests ask of the image buttons and the status panel, in a unit of its own:
// the image button's names clash with the grid's.
#include <string>

#include "controls/AdvPanel.h"
#include "editor/ImgButton.h"

std::string BoxPicture(TImgButton* Box) { return Box->GetImageResource(); }

TControl* BoxControl(TImgButton* Box) { return Box; }

TWinControl* PanelControl(TAdvPanel* Panel) { return Panel; }
