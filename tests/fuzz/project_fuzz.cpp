// Loads arbitrary bytes as a project of the fixture master file, builds the element tree, fills
// the property rows of every tree node and runs the save-time checks, as opening a project and
// clicking through it does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/Unit2.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Forms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 20000) return 0;
  static TForm2* form = [] {
    if (!Application) ResetApplication();
    // A message box has no one to answer it here: it counts as closed.
    SetUnexpectedDialogHandler([](const TDialogRequest&) {});
    auto* f = new TForm2(Application);
    f->LoadMasterFile(QUENLOW_FIXTURES "/editor/rules.mf");
    f->LoadDescriptionsFile(QUENLOW_FIXTURES "/editor/descriptions.xml");
    if (f->xmlMasterFile->IsEmpty()) __builtin_trap();
    return f;
  }();

  form->ClearPropertyGrid();
  form->TreeView1->GetItems()->Clear();
  try {
    form->xmlProjectFile->LoadFromXML(std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const EXMLDocError&) {
    return 0;
  }
  // A project of another master file is refused by the window; here it only must not crash.
  try {
    form->BuildElementTree();
    form->ApplyOptionsActivation();
  } catch (const Exception&) {
    return 0;
  }
  IXMLNode masterDoc = form->xmlMasterFile->GetNode();
  IXMLNode projectDoc = form->xmlProjectFile->GetNode();
  for (TTreeNode* n = form->TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext()) {
    TInfo* info = TForm2::NodeInfo(n);
    if (!info || !info->Node) continue;
    IXMLNode m = form->FindNodeByPath(masterDoc, form->GetElementPath(projectDoc, info->Node));
    if (!m) continue;
    n->SetSelected(true);
    form->ClearPropertyGrid();
    form->PropertyRowIndex = 0;
    try {
      form->AddNestedPropertyRows(m->GetFirstChild());
    } catch (const Exception&) {
    }
  }
  (void)form->ValidateProject(form->TreeView1->GetItems()->GetFirstNode(), "");
  (void)form->xmlProjectFile->SaveToXML();
  return 0;
}
