// The run dialog's form resource.
#include "editor/forms/FormResources.h"

#include "controls/AdvDirectoryEdit.h"
#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "editor/RunScriptDialog.h"
#include "htmltext/RTFLabel.h"

using namespace FormResources;

// Builds from the outside in: the panel has to exist before the edit, the label and the buttons
// can take it as parent. The form owns them all.
void CreateRunScriptDialogResource(TRunScriptDialog* F) {
  F->SetName("RunScriptDialog");
  F->SetBorderStyle(bsDialog);
  F->SetCaption("Run Script");
  F->SetClientWidth(313);
  F->SetClientHeight(214);
  F->SetPosition(poMainFormCenter);
  F->GetFont()->SetName("Tahoma");
  F->GetFont()->SetSize(8);

  F->AdvPanel1 = new TAdvPanel(F);
  F->AdvPanel1->SetName("AdvPanel1");
  F->AdvPanel1->SetParent(F);
  // The panel fills the whole client area, so the form needs no colour of its own.
  F->AdvPanel1->SetAlign(alClient);
  F->AdvPanel1->SetColor(OliveGreen);
  F->AdvPanel1->SetColorTo(OliveLight);
  F->AdvPanel1->SetBevelOuter(bvNone);
  F->AdvPanel1->GetFont()->SetName("Tahoma");
  F->AdvPanel1->GetFont()->SetSize(8);

  F->AdvDirectoryEdit1 = new TAdvDirectoryEdit(F);
  F->AdvDirectoryEdit1->SetName("AdvDirectoryEdit1");
  F->AdvDirectoryEdit1->SetParent(F->AdvPanel1);
  // The top of 28 leaves room for the label, which stands above the edit.
  F->AdvDirectoryEdit1->SetBounds(8, 28, 297, 21);
  F->AdvDirectoryEdit1->SetLabelCaption("Ondrel Location Path:");
  F->AdvDirectoryEdit1->SetLabelPosition(lpTopLeft);
  F->AdvDirectoryEdit1->SetBrowseDialogText("Select Ondrel Directory:");
  // The path has to be one where Ondrel is already installed, so browsing offers no new folder.
  F->AdvDirectoryEdit1->SetAllowNewFolder(false);
  F->AdvDirectoryEdit1->SetButtonStyle(AdvEdBtn::bsButton);
  F->AdvDirectoryEdit1->SetButtonWidth(18);
  F->AdvDirectoryEdit1->SetFlat(false);
  F->AdvDirectoryEdit1->SetTabOrder(0);

  F->RTFLabel1 = new TRTFLabel(F);
  F->RTFLabel1->SetName("RTFLabel1");
  F->RTFLabel1->SetParent(F->AdvPanel1);
  F->RTFLabel1->SetBounds(8, 65, 297, 104);
  F->RTFLabel1->SetTransparent(true);
  F->RTFLabel1->SetWordWrap(false);
  // RTF counts font sizes in half points, so fs16 is 8 points, the size of the dialog's font. The
  // label ends at 169, 8 pixels above the buttons; a longer text needs more height.
  F->RTFLabel1->SetRichText(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 To run the script you need to have Ondrel installed on your "
      "computer. If you have Ondrel installed then enter the correct path of the Ondrel installation directory above "
      "and press Run to run Ondrel with your script in command line mode, otherwise install Ondrel on your machine "
      "first to be able to proceed.}");

  // The buttons are 81 wide, so Run ends at 152 and Cancel starts 7 pixels further on.
  F->btnRunScript = OliveToolButton(F, "btnRunScript", F->AdvPanel1, 71, 177, "Run");
  F->btnRunScript->OnClick = [F](TObject* S) { F->btnRunScriptClick(S); };
  F->btnCancelScript = OliveToolButton(F, "btnCancelScript", F->AdvPanel1, 159, 177, "Cancel");
  F->btnCancelScript->OnClick = [F](TObject* S) { F->btnCancelScriptClick(S); };
  // Called once everything above is set, as the closing step of building the form.
  F->Loaded();
}
