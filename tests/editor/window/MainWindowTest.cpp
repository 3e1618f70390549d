// The main window driven as a user drives it: the roads into a project, the selection of tree
// nodes with the right pane they fill, typing into value cells, choosing from lists, and the
// project document read back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "editor/AboutBox.h"
#include "editor/HistoryFiles.h"
#include "editor/PasswordCodec.h"
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "grid/asgcombo.h"
#include "platform/core/IniFiles.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/graphics/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/windows/Windows.h"
#include "support/ScreenSupport.h"
#include "support/TestSupport.h"
#include "tests/editor/window/MainWindowSupport.h"

namespace {

// ---- Roads into a project ----------------------------------------------------------------------

TEST_F(MainWindow, StartsEmptyWithTheCommandsOfNoProject) {
  StartWith({});
  EXPECT_FALSE(PanelVisible(form->AdvPanel1));
  EXPECT_FALSE(form->Panel1->GetVisible());
  EXPECT_FALSE(PanelVisible(form->AdvPanel4));
  EXPECT_FALSE(form->Save1->GetEnabled());
  EXPECT_FALSE(form->SaveAs1->GetEnabled());
  EXPECT_FALSE(form->RunScript1->GetEnabled());
  EXPECT_FALSE(form->ShowHideDescriptionPanel1->GetEnabled());
  EXPECT_TRUE(form->New1->GetEnabled());
  EXPECT_EQ(StatusText(), "Create a New or Open an existing Project");
  EXPECT_EQ(form->VersionText, "1.0");
  EXPECT_EQ(form->SelectedRow, 0);
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), 0);
  // No help file here: the one beside the program is taken.
  EXPECT_EQ(Application->GetHelpFile(), ExtractFilePath(Application->GetExeName()) + "QuenlowHelp.chm");
}

TEST_F(MainWindow, CommandLineOpensTheProjectAtStartUp) {
  // A name the shell split at its blank comes back whole.
  Copy("complete.onx", "my project.onx");
  StartWith({"my", "project.onx"});
  EXPECT_TRUE(PanelVisible(form->AdvPanel1));
  EXPECT_TRUE(form->Panel1->GetVisible());
  EXPECT_TRUE(PanelVisible(form->AdvPanel4));
  EXPECT_TRUE(form->Save1->GetEnabled());
  EXPECT_TRUE(form->ShowHideProjectStatusPanel1->GetEnabled());
  EXPECT_EQ(form->ProjectFileName, "my project.onx");
  EXPECT_EQ(StatusText(), "my project.onx");
  ASSERT_NE(form->TreeView1->GetSelected(), nullptr);
  EXPECT_EQ(form->TreeView1->GetSelected(), form->TreeView1->GetItems()->GetFirstNode());
  EXPECT_TRUE(form->TreeView1->GetSelected()->GetExpanded());
  EXPECT_EQ(HistoryKey(1), Path("my project.onx"));

  // The window shows: the tree takes the focus.
  form->Show();
  Pump();
  EXPECT_TRUE(form->TreeView1->Focused());
}

TEST_F(MainWindow, CommandLineNamingNoFileOpensNothing) {
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  StartWith({"nowhere.onx"});
  // Said as on the dialog road.
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text,
            "File nowhere.onx cannot be loaded!\r\nCannot read file \"nowhere.onx\": No such file or directory");
  EXPECT_FALSE(PanelVisible(form->AdvPanel1));
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), 0);
}

TEST_F(MainWindow, OpenDialogRoads) {
  StartWith({});
  ShowWindow();
  TScriptedDialogs dialogs;
  dialogs.Cancel();
  form->Open1->Click();
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), 0);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Filter, "Command Line Files (*.onx)|*.onx");

  dialogs.AnswerFile(Path("complete.onx"));
  ClickToolBarButton(form->advBtnOpen);
  EXPECT_EQ(form->ProjectFileName, Path("complete.onx"));
  EXPECT_EQ(StatusText(), Path("complete.onx"));
  const int nodes = form->TreeView1->GetItems()->GetCount();
  EXPECT_GT(nodes, 10);

  // An empty name counts as Cancel, and a file that cannot be read leaves the project as it
  // was, out of the recent list.
  dialogs.AnswerFile("");
  form->Open1->Click();
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), nodes);
  dialogs.AnswerFile(Path("gone.onx"));
  dialogs.Answer(mrOk);
  form->Open1->Click();
  EXPECT_EQ(dialogs.Requests().back().Text.rfind("File " + Path("gone.onx") + " cannot be loaded!\r\n", 0), 0u);
  Copy("not-well-formed.onx");
  dialogs.AnswerFile(Path("not-well-formed.onx"));
  dialogs.Answer(mrOk);
  form->Open1->Click();
  EXPECT_EQ(dialogs.Requests().back().Text.rfind("File " + Path("not-well-formed.onx") + " cannot be loaded!\r\n", 0), 0u);
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), nodes);
  EXPECT_EQ(form->ProjectFileName, Path("complete.onx"));
  EXPECT_EQ(StatusText(), Path("complete.onx"));
  EXPECT_EQ(HistoryKey(1), Path("complete.onx"));
  EXPECT_EQ(HistoryKey(2), "");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The open and save choosers start in the folder of the open project, however it was opened,
// else in the working folder where the master file and the projects are; never in the folder of
// a file chosen earlier for another project, nor in a list of recent files.
TEST_F(MainWindow, TheChoosersStartInTheFolderOfTheOpenProject) {
  std::filesystem::create_directories(Path("a"));
  std::filesystem::create_directories(Path("b"));
  Copy("complete.onx", "a/first.onx");
  Copy("complete.onx", "b/second.onx");
  const std::string Here = std::filesystem::canonical(Path("")).string();
  StartWith({});
  ShowWindow();
  TScriptedDialogs dialogs;
  // A new project cannot be saved before it is filled in: its Save As asks for nothing yet.
  const struct {
    const char* Name;
    std::function<void()> Before;
    std::string Folder;
    bool SavesAs;
  } Cases[] = {
      {"no project open", [] {}, Here, false},
      {"a project chosen in the open dialog", [&] {
         dialogs.AnswerFile(Path("a/first.onx"));
         form->Open1->Click();
       },
       Here + "/a", true},
      {"a project opened by its name, after another was chosen elsewhere", [&] { form->OpenProjectFile(Path("b/second.onx")); },
       Here + "/b", true},
      {"a new project", [&] { form->New1->Click(); }, Here, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Before();
    for (TMenuItem* Item : {form->Open1, form->SaveAs1}) {
      if (Item == form->SaveAs1 && !C.SavesAs) continue;
      dialogs.Cancel();
      Item->Click();
      ASSERT_FALSE(dialogs.Requests().empty());
      const TDialogRequest& R = dialogs.Requests().back();
      EXPECT_EQ(R.Kind, Item == form->Open1 ? dkOpenFile : dkSaveFile);
      EXPECT_EQ(R.InitialDir, C.Folder) << Item->GetCaption();
      EXPECT_EQ(ExtractFilePath(R.FileName), "") << "the folder of a name chosen before is not offered";
    }
  }
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(MainWindow, AFileOfAnotherDocumentElementIsNoProject) {
  StartWith({"complete.onx"});
  ShowWindow();
  const int nodes = form->TreeView1->GetItems()->GetCount();
  Write("other.onx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<other/>\r\n");
  TScriptedDialogs dialogs;
  dialogs.AnswerFile(Path("other.onx"));
  dialogs.Answer(mrOk);
  form->Open1->Click();
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[1].Text, "File " + Path("other.onx") + " is not a project of the master file rules.mf!");
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), nodes);
  EXPECT_EQ(form->ProjectFileName, "complete.onx");
  EXPECT_EQ(form->xmlProjectFile->GetDocumentElement()->GetLocalName(), "ComparisonProject");
}

TEST_F(MainWindow, RecentProjectsReopenAndForgetMissingFiles) {
  Copy("complete.onx", "a.onx");
  Copy("missing.onx", "b.onx");
  StartWith({"a.onx"});
  form->OpenProjectFile(Path("b.onx"));
  ASSERT_EQ(form->RecentProjects1->GetCount(), 2);
  EXPECT_EQ(form->RecentProjects1->GetItems(0)->GetCaption(), "&1 " + Path("b.onx"));
  EXPECT_EQ(form->RecentProjects1->GetItems(1)->GetCaption(), "&2 " + Path("a.onx"));
  form->RecentProjects1->GetItems(1)->Click();
  EXPECT_EQ(form->ProjectFileName, Path("a.onx"));
  EXPECT_EQ(HistoryKey(1), Path("a.onx"));
  // A recent file deleted meanwhile: its message, and the project on screen stays.
  std::filesystem::remove(Path("b.onx"));
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  form->RecentProjects1->GetItems(1)->Click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text.rfind("File " + Path("b.onx") + " cannot be loaded!\r\n", 0), 0u);
  EXPECT_EQ(form->ProjectFileName, Path("a.onx"));
}

TEST_F(MainWindow, NewMakesTheSameFreshProjectEachTime) {
  StartWith({});
  form->New1->Click();
  EXPECT_EQ(form->ProjectFileName, "untitled.onx");
  EXPECT_EQ(StatusText(), "untitled.onx");
  EXPECT_TRUE(PanelVisible(form->AdvPanel1));
  const std::string first = form->xmlProjectFile->GetXML();
  const int nodes = form->TreeView1->GetItems()->GetCount();
  EXPECT_NE(first.find("<Connections>"), std::string::npos);
  ClickToolBarButton(form->advBtnNew);
  EXPECT_EQ(form->xmlProjectFile->GetXML(), first);
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), nodes);
  // No file of that name here: the recent list keeps no entry for it.
  EXPECT_EQ(HistoryKey(1), "");
  EXPECT_EQ(form->RecentProjects1->GetCount(), 0);
}

TEST_F(MainWindow, WithoutMasterFileEveryRoadSaysSoAndShowsNoTree) {
  std::filesystem::remove(Path("rules.mf"));
  StartWith({});
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  form->New1->Click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text.rfind("File rules.mf cannot be loaded!\r\n", 0), 0u);
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), 0);
  EXPECT_TRUE(form->Panel1->GetVisible());
}

// A master file whose count of occurrences to create lies past the bound of its container, or
// past any count a tree can be given, is refused as it loads, on every road, with the reason; the
// window shows no tree, and the next road with a sound master file works.
TEST_F(MainWindow, AMasterFileWhoseCountsPassTheirBoundsIsRefused) {
  const std::string sound = Read("rules.mf");
  using Edits = std::vector<std::pair<std::string, std::string>>;
  // The e-mails' container allows 0 to 5 of them, the connections' 1 to 2.
  const struct {
    const char* Name;
    Edits Changes;
    const char* Reason;
  } cases[] = {
      {"past the container's max", {{"default=\"3\"", "default=\"6\""}},
       "<Email> asks for 6 occurrences, more than the 5 <Emails> allows"},
      {"past the connections' max", {{"default=\"2\"", "default=\"3\""}},
       "<litem> asks for 3 occurrences, more than the 2 <Connections> allows"},
      {"200,000,000 past the max", {{"default=\"3\"", "default=\"200000000\""}},
       "<Email> asks for 200000000 occurrences, more than the 5 <Emails> allows"},
      {"200,000,000 without a max", {{" max=\"5\"", ""}, {"default=\"3\"", "default=\"200000000\""}},
       "<Email> asks for 200000000 occurrences, more than the 1000 a tree is given"},
      {"2,000,000,000 within a max as large", {{"max=\"5\"", "max=\"2000000000\""}, {"default=\"3\"", "default=\"2000000000\""}},
       "<Email> asks for 2000000000 occurrences, more than the 1000 a tree is given"},
      {"counts each within the bound, past it together",
       {{" max=\"5\"", ""},
        {"default=\"3\"", "default=\"1000\""},
        {"<Host property", "<Copy category=\"true\" multiple=\"true\" mandatory=\"should\" default=\"200\"/><Host property"}},
       "<Copy> brings the elements the tree would make to more than the 200000 a tree is given"},
  };
  StartWith({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string master = sound;
    for (const auto& [from, to] : c.Changes) master = Replaced(master, from, to);
    Write("rules.mf", master);
    for (const char* road : {"New", "Open"}) {
      SCOPED_TRACE(road);
      TScriptedDialogs dialogs;
      if (std::string(road) == "Open") dialogs.AnswerFile(Path("complete.onx"));
      dialogs.Answer(mrOk);
      if (std::string(road) == "New") form->New1->Click();
      else form->Open1->Click();
      ASSERT_FALSE(dialogs.Requests().empty());
      EXPECT_EQ(dialogs.Requests().back().Text, std::string("File rules.mf cannot be loaded!\r\n") + c.Reason);
      EXPECT_TRUE(form->xmlMasterFile->IsEmpty());
      EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), 0);
    }
  }
  // Still usable: the sound master file builds the tree again.
  Write("rules.mf", sound);
  form->New1->Click();
  const int nodes = form->TreeView1->GetItems()->GetCount();
  EXPECT_GT(nodes, 10);
  EXPECT_NE(form->xmlProjectFile->GetXML().find("<Connections>"), std::string::npos);
  // With a project on screen, a road that meets such a master file leaves that project there.
  Write("rules.mf", Replaced(sound, "default=\"3\"", "default=\"2000000000\""));
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  form->New1->Click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text.rfind("File rules.mf cannot be loaded!\r\n", 0), 0u);
  EXPECT_EQ(form->TreeView1->GetItems()->GetCount(), nodes);
  EXPECT_FALSE(form->xmlMasterFile->IsEmpty());
}

// ---- View menu, About ------------------------------------------------------------------------

TEST_F(MainWindow, ViewCommandsToggleTheirPanels) {
  StartWith({"complete.onx"});
  for (TMenuItem* item : {form->ShowHideDescriptionPanel1, form->ShowHideProjectStatusPanel1}) {
    SCOPED_TRACE(item->GetName());
    EXPECT_EQ(item->GetImageIndex(), 25);
    item->Click();
    EXPECT_EQ(item->GetImageIndex(), -1);
    item->Click();
    EXPECT_EQ(item->GetImageIndex(), 25);
  }
  EXPECT_FALSE(PanelCollapsed(form->AdvPanel3));
  form->ShowHideDescriptionPanel1->Click();
  EXPECT_TRUE(PanelCollapsed(form->AdvPanel3));
  EXPECT_EQ(form->ShowHideDescriptionPanel1->GetCaption(), "Show Description Panel");
}

TEST_F(MainWindow, MenuCaptionsShortcutsAndImages) {
  StartWith({});
  struct Item {
    TMenuItem* M;
    const char* Caption;
    int Image;
    TShortCut Key;
  };
  const Item items[] = {
      {form->New1, "&New", 6, 16462},         {form->Open1, "&Open...", 7, 16463},
      {form->Save1, "&Save", 8, 16467},       {form->SaveAs1, "Save &As...", 30, 49235},
      {form->Exit1, "E&xit", -1, 16453},      {form->RunScript1, "Run Script with Ondrel", 24, 0},
      {form->ShowHideDescriptionPanel1, "Show Description Panel", 25, 16452},
      {form->ShowHideProjectStatusPanel1, "Show Project Status Panel", 25, 16464},
      {form->QuenlowHelp1, "Quenlow Help", 40, 16456}, {form->About1, "About ...", -1, 16449},
  };
  for (const Item& i : items) {
    SCOPED_TRACE(i.Caption);
    EXPECT_EQ(i.M->GetCaption(), i.Caption);
    EXPECT_EQ(i.M->GetImageIndex(), i.Image);
    EXPECT_EQ(i.M->GetShortCut(), i.Key);
  }
  EXPECT_EQ(form->View1->GetCaption(), " View");
  EXPECT_EQ(form->New1->GetHint(), "Create a New Project");
  EXPECT_EQ(form->RecentProjects1->GetHint(), "Reopen a previously opened Project");
  EXPECT_GE(form->ImageList1->GetCount(), 41);
  // Exit closes the main window, which ends the program.
  form->Exit1->Click();
  EXPECT_TRUE(Application->GetTerminated());
}

TEST_F(MainWindow, TheMenuHasItsStyledLookFromTheFirstPaint) {
  // Before any project: every item is drawn by the styler, New and Open like the rest.
  StartWith({});
  ShowWindow();
  std::function<void(TMenuItem*)> expectStyled = [&](TMenuItem* Parent) {
    for (int i = 0; i < Parent->GetCount(); ++i) {
      TMenuItem* item = Parent->GetItems(i);
      EXPECT_TRUE(item->OnAdvancedDrawItem) << item->GetName();
      expectStyled(item);
    }
  };
  expectStyled(form->File1->GetParent());

  // The File drop-down as it shows: the styler's icon bar beside Open and beside Exit alike.
  HWND W = form->GetHandle();
  TRect file;
  ASSERT_TRUE(GetMenuItemRect(W, form->File1->GetParent(), 0, &file));
  const TPoint at{(file.Left + file.Right) / 2, (file.Top + file.Bottom) / 2};
  InputMouseDown(mbLeft, at);
  InputMouseUp(mbLeft, at);
  Pump();
  ASSERT_EQ(GetMenuPopupCount(), 1);
  HWND drop = GetMenuPopupWindow(1);
  UpdateAllWindows();
  TBitmap shot;
  ASSERT_TRUE(RenderMenuPopup(drop, &shot));
  SaveScreenArea({W, drop}, OutputPath("main-menu-file-at-start.png"));
  TRect dropRect, openRect, exitRect;
  GetWindowRect(drop, &dropRect);
  ASSERT_TRUE(GetMenuItemRect(drop, nullptr, 1, &openRect));
  ASSERT_TRUE(GetMenuItemRect(drop, nullptr, form->File1->GetCount() - 1, &exitRect));
  // Drawn plain, a row is one grey from end to end; styled, its icon bar stands apart from the
  // item's background, in the same colours on every row.
  std::vector<std::pair<TColor, TColor>> looks;
  for (const TRect& r : {openRect, exitRect}) {
    const int y = (r.Top + r.Bottom) / 2 - dropRect.Top;
    looks.push_back({ColorToRGB(shot.GetCanvas()->GetPixels(r.Left - dropRect.Left + 4, y)),
                     ColorToRGB(shot.GetCanvas()->GetPixels(r.Right - dropRect.Left - 6, y))});
    EXPECT_NE(looks.back().first, looks.back().second) << y;
    EXPECT_NE(looks.back().second, ColorToRGB(clMenu)) << y;
  }
  EXPECT_EQ(looks[0], looks[1]);
  CancelMenu();
}

// ---- Selection and the right pane ------------------------------------------------------------------

TEST_F(MainWindow, SelectingNodesFillsTheRightPane) {
  StartWith({"complete.onx"});
  ShowWindow();
  // The root: no values, no Active check box.
  EXPECT_FALSE(form->chkGridActive->GetVisible());
  EXPECT_FALSE(form->AdvStringGrid1->GetVisible());
  EXPECT_NE(form->GetNoteText().find("This item has no properties."), std::string::npos);

  ClickNode("Structure");
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Structure");
  EXPECT_EQ(form->GetDescriptionCaption(), "Structure Element Description");
  EXPECT_EQ(form->GetDescriptionText(), "Compare the structure (tables, views, procedures) of the two databases.");
  EXPECT_TRUE(form->chkGridActive->GetVisible());
  EXPECT_TRUE(form->chkGridActive->GetChecked());
  EXPECT_TRUE(form->AdvStringGrid1->GetVisible());
  EXPECT_EQ(form->GetNoteText(), "");
  ExpectRows({{"Schema A", "dbo"}, {"Schema B", "sales"}, {"Compare Tables", "True"}, {"Ignore Comments", "False"}});

  // A grouping node without values: the note without adding (no add button here).
  ClickNode("Connections");
  EXPECT_FALSE(form->AdvStringGrid1->GetVisible());
  EXPECT_EQ(form->GetNoteText(),
            "<P align=\"center\">This item has no properties.<br><br>Select a sub-item in the tree to view and edit "
            "their properties.</P>");
  EXPECT_TRUE(Node("Connections")->GetExpanded());

  // Expanding a node that is not selected selects it.
  Node("Reports")->Expand(false);
  EXPECT_EQ(form->TreeView1->GetSelected(), Node("Reports"));
}

// Opening a whole subtree at once selects only the node it was asked for: none of the nodes
// below it on the way, whichever road opens it.
TEST_F(MainWindow, ExpandAllSelectsNothingOnTheWay) {
  StartWith({"complete.onx"});
  ShowWindow();
  TTreeView* tree = form->TreeView1;
  TTreeNode* root = tree->GetItems()->GetFirstNode();
  ASSERT_EQ(tree->GetSelected(), root);
  int changes = 0;
  auto change = tree->OnChange;
  tree->OnChange = [&](TObject* S, TTreeNode* N) {
    ++changes;
    change(S, N);
  };
  auto expectAllExpanded = [&] {
    for (TTreeNode* n = root; n; n = n->GetNext())
      if (n->GetHasChildren()) { EXPECT_TRUE(n->GetExpanded()) << n->GetText(); }
  };
  struct Road {
    const char* Name;
    std::function<void()> Run;
  };
  const std::vector<Road> roads = {
      {"numpad * on the selected root",
       [&] {
         tree->SetFocus();
         Key(VK_MULTIPLY);
       }},
      {"FullExpand", [&] { tree->FullExpand(); }},
      {"Expand(true) on the root", [&] { root->Expand(true); }},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.Name);
    tree->FullCollapse();
    tree->SetSelected(root);
    Pump();
    changes = 0;
    r.Run();
    Pump();
    expectAllExpanded();
    EXPECT_EQ(tree->GetSelected(), root);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(form->GetDescriptionCaption(), root->GetText() + " Element Description");
  }

  // Asked for a node that is not selected, the expand-all selects that node alone.
  tree->FullCollapse();
  tree->SetSelected(root);
  Pump();
  changes = 0;
  Node("Connections")->Expand(true);
  Pump();
  EXPECT_EQ(tree->GetSelected(), Node("Connections"));
  EXPECT_EQ(changes, 1);
  for (TTreeNode* n = Node("Connections")->GetFirstChild(); n; n = n->GetNextSibling())
    if (n->GetHasChildren()) { EXPECT_TRUE(n->GetExpanded()) << n->GetText(); }
}

}  // namespace

namespace {

TEST_F(MainWindow, AboutBoxShowsNameVersionAndIcon) {
  StartWith({});
  auto* box = new TAboutBox(Application);
  EXPECT_EQ(box->GetCaption(), "About Quenlow");
  EXPECT_EQ(box->GetClientWidth(), 277);
  EXPECT_EQ(box->GetClientHeight(), 188);
  box->Show();
  Pump();
  ASSERT_TRUE(SaveScreenArea({box->GetHandle()}, OutputPath("about-box.png")));
  // The icon was read from the resources; Close ends the box with OK.
  EXPECT_FALSE(AboutIconEmpty(box));
  ClickAboutClose(box);
  EXPECT_EQ(box->GetModalResult(), mrOk);
  delete box;
}

}  // namespace
