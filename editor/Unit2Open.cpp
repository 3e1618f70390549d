// The roads into a project: the open dialog, a recent project, the command line and New.
#include "controls/AdvPanel.h"
#include "editor/HistoryFiles.h"
#include "editor/Unit2.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Menus.h"
#include "toolbars/AdvToolBar.h"

void TForm2::Open1Click(TObject*) { OpenProjectDialog(); }

void TForm2::advBtnOpenClick(TObject*) { OpenProjectDialog(); }

void TForm2::New1Click(TObject*) { NewProject(); }

void TForm2::advBtnNewClick(TObject*) { NewProject(); }

void TForm2::AddToHistory() {
  // The list keeps full paths: a name given relative to the folder the program started in
  // must still name the file from anywhere.
  if (History) UpdateHistory([this] {
      History->AddFile(ExpandFileName(ProjectFileName));
      History->RebuildMenu();
    });
}

void TForm2::UpdateHistory(const std::function<void()>& Step) {
  try {
    Step();
  } catch (const std::exception& E) {
    if (FHistoryFailureShown) return;
    FHistoryFailureShown = true;
    MessageBox(GetHandle(), "The list of recent projects cannot be kept:\r\n" + AnsiString(E.what()),
               Application->GetTitle(), MB_ICONWARNING | MB_OK);
  }
}

void TForm2::TellSettingsNotKept(const AnsiString& File, const AnsiString& What) {
  if (!FSettingsNotKeptShown.insert(File).second) return;
  MessageBox(GetHandle(), "The settings were saved to " + File + ".\r\n" + What + ".", Application->GetTitle(),
             MB_ICONWARNING | MB_OK);
}

void TForm2::StartInProjectFolder(TOpenDialog* Dialog) {
  const AnsiString Folder = ExtractFilePath(ProjectFileName);
  Dialog->SetInitialDir(Folder.empty() ? GetCurrentDir() : ExpandFileName(Folder));
  Dialog->SetFileName(ExtractFileName(Dialog->GetFileName()));
}

void TForm2::OpenProjectDialog() {
  StartInProjectFolder(OpenDialog1);
  if (!OpenDialog1->Execute()) return;
  // An empty name is no choice: the project on screen stays.
  const AnsiString name = OpenDialog1->GetFileName();
  if (name.empty()) return;
  OpenProjectRoad(name);
}

void TForm2::HistoryItemClick(TObject*, const AnsiString&) {
  const AnsiString file = History ? History->GetClickedFile() : AnsiString();
  if (file.empty()) return;
  OpenProjectRoad(file);
}

void TForm2::OpenProjectFile(const AnsiString& Path) {
  // A name that does not open (missing, a folder, a pipe, a link loop) is said as on the
  // dialog road, never passed over in silence.
  if (Path.empty()) return;
  OpenProjectRoad(Path);
}

bool TForm2::ProjectMatchesMaster(TXMLDocument& Project, TXMLDocument& Master, const AnsiString& Name) {
  // A master that could not be read was reported when it was read.
  IXMLNode m = Master.GetDocumentElement(), p = Project.GetDocumentElement();
  if (!m || !p || SameText(m->GetLocalName(), p->GetLocalName())) return true;
  MessageBox(GetHandle(), "File " + Name + " is not a project of the master file rules.mf!", "Error",
             MB_ICONERROR | MB_OK);
  return false;
}

void TForm2::OpenProjectRoad(const AnsiString& Name) {
  // The file is read before anything is thrown away, so a file that cannot be opened leaves
  // the project on screen as it was (and stays out of the recent list).
  std::unique_ptr<TXMLDocument> project = NewProjectDocument();
  if (!LoadProjectDocument(*project, Name)) return;
  // So is everything the project needs.
  std::unique_ptr<TXMLDocument> master;
  if (!ReadMasterFile(master)) return;
  if (!ProjectMatchesMaster(*project, *master, Name)) return;
  ResetProject(std::move(master));
  ProjectFileName = Name;
  RememberProjectFile(project->GetFileIdentity());
  xmlProjectFile = std::move(project);
  ClearPasswordMarks();
  ShowProject();
}

void TForm2::ClearPasswordMarks() {
  Connection1PasswordEdited = 0;
  Connection2PasswordEdited = 0;
  EditedPasswords.clear();
}

bool TForm2::ReadMasterFile(std::unique_ptr<TXMLDocument>& Master) {
  Master = NewProjectDocument();
  // Without its master no project can be shown: an open one stays on screen.
  return LoadMasterDocument(*Master, "rules.mf") || TreeView1->GetItems()->GetCount() == 0;
}

void TForm2::ResetProject(std::unique_ptr<TXMLDocument> Master) {
  ClearPropertyGrid();
  xmlMasterFile->Clear();
  xmlProjectFile->Clear();
  xmlDescriptionsFile->Clear();
  xmlModifiedProject->Clear();
  TTreeNodes* items = TreeView1->GetItems();
  if (items->GetCount() > 0) {
    DisposeElementInfos(items->GetFirstNode());
    items->Clear();
  }
  MasterFileName = "rules.mf";
  if (Master) xmlMasterFile = std::move(Master);
  else LoadMasterFile(MasterFileName);
  DescriptionsFileName = "descriptions.xml";
  LoadDescriptionsFile(DescriptionsFileName);
  if (DefaultDescription.empty())
    DefaultDescription = "Enter the values of the selected element in the left column of the table.";
}

void TForm2::ShowEditingPanes() {
  AdvPanel1->SetVisible(true);
  Panel1->SetVisible(true);
  Save1->SetEnabled(true);
  SaveAs1->SetEnabled(true);
  advButtonSave->SetEnabled(true);
  AdvPanel4->SetVisible(true);
  ShowHideDescriptionPanel1->SetEnabled(true);
  ShowHideProjectStatusPanel1->SetEnabled(true);
  StatusBar1->GetPanels()->GetItem(0)->SetText(ProjectFileName);
}

void TForm2::FocusTreeAndRefresh() {
  if (TreeCanFocus() && TreeView1->CanFocus()) TreeView1->SetFocus();
  ShowSelectedElement(TreeView1);
}

void TForm2::ShowProject() {
  BuildElementTree();
  ApplyOptionsActivation();
  ShowEditingPanes();
  AddToHistory();
  if (TTreeNode* first = TreeView1->GetItems()->GetFirstNode()) {
    TreeView1->SetSelected(first);
    first->Expand(false);
  }
  FocusTreeAndRefresh();
}

void TForm2::NewProject() {
  std::unique_ptr<TXMLDocument> master;
  if (!ReadMasterFile(master)) return;
  ClearPasswordMarks();
  ResetProject(std::move(master));
  ProjectFileName = "untitled.onx";
  RememberProjectFile(TFileIdentity());
  xmlProjectFile->SetActive(true);
  xmlProjectFile->SetVersion("1.0");
  xmlProjectFile->SetEncoding("UTF-8");
  BuildElementTree();
  ApplyOptionsActivation();
  ShowEditingPanes();
  if (TTreeNode* first = TreeView1->GetItems()->GetFirstNode()) {
    first->Expand(false);
    TreeView1->SetSelected(first);
  }
  FocusTreeAndRefresh();
  AddToHistory();
}
