// The six image buttons of the main window's status diagram.
#include "editor/ImgButton.h"
#include "editor/Unit2.h"
#include "editor/forms/FormResources.h"

namespace {

// Used for border, face, pressed and hover colours alike, so none of those four stands out from
// the others.
constexpr TColor PanelGreen = 9224369;

TImgButton* StatusButton(TForm2* F, const char* Name, TWinControl* Parent, int X, int Y, const char* Image) {
  TImgButton* b = new TImgButton(F);
  b->SetName(Name);
  b->SetParent(Parent);
  b->SetBounds(X, Y, 40, 40);
  b->SetFlat(true);
  b->SetNoText(true);
  b->SetRounded(false);
  b->SetOverMargin(0);
  b->SetOverColor(clBlack);
  b->SetBorderColor(PanelGreen);
  b->SetColor(PanelGreen);
  b->SetDownColor(PanelGreen);
  b->SetHoverColor(PanelGreen);
  b->SetImageSize(0);
  b->SetImageResLoad(true);
  b->SetImageResource(Image);
  // The component name doubles as the tooltip, so renaming a button changes what the user reads.
  b->SetHint(Name);
  b->SetShowHint(true);
  // All six buttons share this handler, which gets the clicked one as its sender.
  b->OnClick = [F](TObject* S) { F->ImageButtonClick(S); };
  return b;
}

}  // namespace

void CreateForm2StatusButtons(TForm2* F) {
  // Three columns, 186 apart, by two rows, 56 apart; with 40 pixel buttons that leaves 16 between
  // the rows.
  TWinControl* parent = F->StatusDiagramParent();
  F->Connection1 = StatusButton(F, "Connection1", parent, 176, 8, "CON");
  F->Connection2 = StatusButton(F, "Connection2", parent, 176, 64, "CON");
  F->Structure = StatusButton(F, "Structure", parent, 362, 8, "STRUCT");
  F->Data = StatusButton(F, "Data", parent, 362, 64, "DATA");
  F->Reports = StatusButton(F, "Reports", parent, 548, 8, "REP");
  F->Emails = StatusButton(F, "Emails", parent, 548, 64, "EMAILS");
}
