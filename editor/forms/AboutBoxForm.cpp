// The About box's form resource.
#include "editor/forms/FormResources.h"

#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "editor/AboutBox.h"
#include "platform/core/Resources.h"
#include "platform/framework/ImageCtrls.h"

// Every component is made with F as owner, which frees it; the parent only decides where it is
// shown.
void CreateAboutBoxResource(TAboutBox* F) {
  F->SetName("AboutBox");
  F->SetBorderStyle(bsDialog);
  F->SetCaption("About Quenlow");
  F->SetClientWidth(277);
  F->SetClientHeight(188);
  F->SetColor(11394767);
  F->SetPosition(poMainFormCenter);
  F->GetFont()->SetName("MS Sans Serif");
  F->GetFont()->SetHeight(-11);

  F->Panel1 = new TAdvPanel(F);
  F->Panel1->SetName("Panel1");
  F->Panel1->SetParent(F);
  F->Panel1->SetBounds(8, 8, 261, 141);
  // The gradient runs between the values of OliveLight and OliveGreen, so a change of the theme
  // has to be repeated here.
  F->Panel1->SetColor(13627626);
  F->Panel1->SetColorTo(9224369);
  F->Panel1->SetBevelOuter(bvNone);
  F->Panel1->SetText(
      "<IND x=\"80\"><b>Quenlow</b><br><IND x=\"80\">Project editor edition<br><br><IND x=\"80\">Version 4.0.1"
      "<br><br><br><br><IND x=\"10\">Copyright \xC2\xA9 The Quenlow developers");

  F->ProgramIcon = new TImage(F);
  F->ProgramIcon->SetName("ProgramIcon");
  F->ProgramIcon->SetParent(F->Panel1);
  F->ProgramIcon->SetBounds(10, 8, 58, 52);
  F->ProgramIcon->SetProportional(true);
  // Without the embedded picture the box still opens, with the icon left empty.
  if (const TEmbeddedResource* icon = FindResource("ABOUTICON", "PNG"))
    F->ProgramIcon->GetPicture()->LoadFromMemory(icon->Data, icon->Size);

  // Centred: 98 + 81 is 179, which leaves 98 of the 277 pixels on the right.
  F->btnCloseAboutBox = FormResources::OliveToolButton(F, "btnCloseAboutBox", F, 98, 158, "Close");
  F->btnCloseAboutBox->OnClick = [F](TObject* S) { F->btnCloseAboutBoxClick(S); };
  F->Loaded();
}
