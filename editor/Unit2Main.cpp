// Start-up of the main window, the View menu, Exit and the About box.
#include "controls/AdvMenus.h"
#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "htmltext/RTFLabel.h"
#include "platform/framework/StdCtrls.h"
#include "editor/AboutBox.h"
#include "editor/CommandLine.h"
#include "editor/HistoryFiles.h"
#include "editor/Unit2.h"
#include "platform/core/ComponentWatch.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Process.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Menus.h"

void TForm2::FormCreate(TObject*) {
  VersionText = "1.0";
  ErrorPrefix.clear();
  CaptureLocalAddress();
  SelectedRow = 0;

  // A settings file rewritten without the access list or attributes of the one it replaced is
  // said once for each file; once this window went, there is nobody to tell.
  auto Teller = std::make_shared<TComponentWatch>(this);
  SetIniNotKeptHandler([this, Teller](const std::string& File, const std::string& What) {
    if (!Teller->Gone()) TellSettingsNotKept(File, What);
  });

  History = new THistoryFiles(this);
  History->SetMaxItems(5);
  History->SetShowFullPath(true);
  History->OnClickHistoryItem = [this](TObject* S, const AnsiString& F) { HistoryItemClick(S, F); };
  History->SetParentMenu(RecentProjects1);
  History->SetFileMustExist(true);
  UpdateHistory([this] { History->RebuildMenu(); });

  AdvMainMenu1->BeginUpdate();

  // The hook stays with the application: once this window went, the application shows the
  // problem its own way.
  auto Window = std::make_shared<TComponentWatch>(this);
  Application->OnException = [this, Window](TObject* S, const Exception& E) {
    if (Window->Gone()) Application->ShowException(E);
    else ShowExceptionDialog(S, E);
  };

  const AnsiString help = Application->GetHelpFile();
  if (help.empty() || !FileExists(help))
    Application->SetHelpFile(ExtractFilePath(Application->GetExeName()) + "QuenlowHelp.chm");

  if (ParamCount() > 0) {
    OpenProjectFile(CommandLineFileName());
    if (TreeCanFocus()) {
      // The window is not on screen yet: the tree takes the focus when it first shows.
      if (TreeView1->CanFocus()) TreeView1->SetFocus();
      ShowSelectedElement(TreeView1);
    }
  }
}

bool TForm2::TreeCanFocus() const {
  return AdvPanel1 && AdvPanel1->GetVisible() && TreeView1 && TreeView1->GetVisible() && TreeView1->GetEnabled();
}

void TForm2::FormActivate(TObject*) {
  if (TreeCanFocus() && TreeView1->CanFocus()) TreeView1->SetFocus();
}

namespace {

void TogglePanel(TCustomAdvPanel* Panel, TMenuItem* Item) {
  if (Panel->GetCollaps()) {
    Panel->SetCollaps(false);
    Item->SetImageIndex(25);
  } else {
    Panel->SetCollaps(true);
    Item->SetImageIndex(-1);
  }
}

}  // namespace

void TForm2::ShowHideDescriptionPanel1Click(TObject*) { TogglePanel(AdvPanel3, ShowHideDescriptionPanel1); }

void TForm2::ShowHideProjectStatusPanel1Click(TObject*) { TogglePanel(AdvPanel4, ShowHideProjectStatusPanel1); }

void TForm2::Exit1Click(TObject*) { Close(); }

void TForm2::About1Click(TObject*) {
  // The program creates the box at start-up; a window made without it gets one on first use.
  if (!AboutBox) AboutBox = new TAboutBox(Application);
  AboutBox->ShowModal();
}

// ---- The right pane's panels and buttons -----------------------------------------------------

TWinControl* TForm2::StatusDiagramParent() const { return AdvPanel5; }

TWinControl* TForm2::PropertyGridParent() const { return AdvPanel2; }

void TForm2::SetDescriptionText(const AnsiString& Text) { AdvPanel3->SetText(Text); }

void TForm2::SetDescriptionCaption(const AnsiString& Text) { AdvPanel3->GetCaption()->SetText(Text); }

void TForm2::SetNoteText(const AnsiString& Text) { AdvPanel2->SetText(Text); }

AnsiString TForm2::GetNoteText() const { return AdvPanel2->GetText(); }

AnsiString TForm2::GetDescriptionText() const { return AdvPanel3->GetText(); }

AnsiString TForm2::GetDescriptionCaption() const { return AdvPanel3->GetCaption()->GetText(); }

void TForm2::HideItemControls() {
  btnAddRemoveItem->SetVisible(false);
  chkGridActive->SetVisible(false);
  lActive->SetVisible(false);
}

void TForm2::ShowActiveCheck() {
  chkGridActive->SetVisible(true);
  lActive->SetVisible(true);
}

bool TForm2::ItemButtonShowing() const { return btnAddRemoveItem->GetVisible(); }
