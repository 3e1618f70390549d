// The program's own tool buttons share one look.
#include "controls/AdvToolBtn.h"
#include "editor/forms/FormResources.h"

namespace FormResources {

// The owner frees the button and the parent shows it; they may differ, as for a button owned by
// the form but placed on a panel. Callers bind OnClick themselves.
TAdvToolButton* OliveToolButton(TComponent* Owner, const char* Name, TWinControl* Parent, int X, int Y,
                                const char* Caption) {
  auto* b = Make<TAdvToolButton>(Owner, Name);
  b->SetParent(Parent);
  b->SetBounds(X, Y, 81, 22);
  b->SetCaption(Caption);
  b->SetRounded(true);
  // Keeps a theme change from replacing the colours set below.
  b->SetAutoThemeAdapt(false);
  b->SetBorderColor(clBlack);
  b->SetBorderDownColor(OliveGreen);
  b->SetBorderHotColor(OliveGreen);
  b->SetColor(OliveGreen);
  b->SetColorDown(OliveGreen);
  b->SetColorHot(OliveGreen);
  b->SetColorChecked(OliveGreen);
  return b;
}

}  // namespace FormResources
