// The recent-files list on its own: its INI file, its order, limit and persistence, and the menu
// items it keeps under its parent item.
#include <gtest/gtest.h>

#include <cctype>

#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "editor/HistoryFiles.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "support/TestSupport.h"
#include "toolbars/AdvToolBar.h"

namespace {

namespace fs = std::filesystem;

class HistoryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    previous_ = SetUnexpectedDialogHandler(
        [](const TDialogRequest& R) { ADD_FAILURE() << "Unexpected " << DescribeDialogRequest(R); });
    dir_ = fs::temp_directory_path() / ("history-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    owner_ = std::make_unique<TComponent>(nullptr);
    parent_ = new TMenuItem(owner_.get());
  }
  void TearDown() override {
    owner_.reset();
    SetUnexpectedDialogHandler(std::move(previous_));
    ResetApplication();
    fs::remove_all(dir_);
  }

  // A list as the program configures it, over an INI file of the test folder.
  THistoryFiles* Make(bool FileMustExist = true) {
    auto* h = new THistoryFiles(owner_.get());
    h->SetIniFile(Ini());
    h->SetParentMenu(parent_);
    h->SetFileMustExist(FileMustExist);
    return h;
  }
  std::string Ini() const { return (dir_ / "History.ini").string(); }
  std::string File(const std::string& Name) const {
    const std::string path = (dir_ / Name).string();
    if (!fs::exists(path)) std::ofstream(path) << "x";
    return path;
  }
  std::string Key(int K) const { return TIniFile(Ini()).ReadString("History Files", std::to_string(K), "?"); }
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (int i = 0; i < parent_->GetCount(); ++i) out.push_back(parent_->GetItems(i)->GetCaption());
    return out;
  }

  fs::path dir_;
  std::unique_ptr<TComponent> owner_;
  TMenuItem* parent_ = nullptr;

 private:
  TUnexpectedDialogHandler previous_;
};

TEST_F(HistoryFiles, TheConstructorKeepsItsFileInTheUserFolder) {
  THistoryFiles h(nullptr);
  EXPECT_EQ(h.GetMaxItems(), 5);
  EXPECT_EQ(h.GetIniKey(), "History Files");
  EXPECT_TRUE(h.GetShowFullPath());
  EXPECT_TRUE(h.GetShowNumber());
  EXPECT_FALSE(h.GetFileMustExist());
  EXPECT_FALSE(h.GetSorted());
  EXPECT_EQ(h.GetSeparator(), sepNone);
  EXPECT_EQ(h.GetIniFile(), GetUserConfigFolder() + "/History.ini");
  EXPECT_TRUE(DirectoryExists(GetUserConfigFolder()));
}

TEST_F(HistoryFiles, MostRecentFirstFiveShownSixKeptAndPersisted) {
  THistoryFiles* h = Make();
  // A fresh user: no file yet, an empty menu; the first file writes keys 1 to 5.
  h->RebuildMenu();
  EXPECT_EQ(parent_->GetCount(), 0);
  h->AddFile(File("a.onx"));
  EXPECT_EQ(Key(1), File("a.onx"));
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(Key(k), "");
  EXPECT_EQ(Key(6), "?");

  for (const char* f : {"b.onx", "c.onx", "d.onx", "e.onx", "f.onx"}) h->AddFile(File(f));
  // Key 6 holds the former fifth entry; the menu shows five.
  EXPECT_EQ(Key(1), File("f.onx"));
  EXPECT_EQ(Key(5), File("b.onx"));
  EXPECT_EQ(Key(6), File("a.onx"));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"&1 " + File("f.onx"), "&2 " + File("e.onx"), "&3 " + File("d.onx"),
                                                  "&4 " + File("c.onx"), "&5 " + File("b.onx")}));
  // A file already listed moves to the top, once.
  h->AddFile(File("d.onx"));
  EXPECT_EQ(Key(1), File("d.onx"));
  EXPECT_EQ(Key(2), File("f.onx"));
  EXPECT_EQ(Key(4), File("c.onx"));

  // Another list over the same file (the next start of the program) shows the same.
  const std::vector<std::string> shown = Captions();
  delete h;
  EXPECT_EQ(parent_->GetCount(), 0);
  Make()->RebuildMenu();
  EXPECT_EQ(Captions(), shown);
}

TEST_F(HistoryFiles, PathsAreComparedExactly) {
  THistoryFiles* h = Make(false);
  h->AddFile(dir_.string() + "/Project.onx");
  h->AddFile(dir_.string() + "/project.onx");
  // Two files here, not one under another spelling.
  EXPECT_EQ(Key(1), dir_.string() + "/project.onx");
  EXPECT_EQ(Key(2), dir_.string() + "/Project.onx");
  EXPECT_EQ(parent_->GetCount(), 2);
}

TEST_F(HistoryFiles, AnEntryShowsItsPathAsItIs) {
  THistoryFiles* h = Make();
  const std::vector<std::string> names = {"R&D.onx", "a && b.onx", "&.onx", "50% \"q\" \xC3\xA9.onx"};
  for (const std::string& n : names) h->AddFile(File(n));
  ASSERT_EQ(parent_->GetCount(), static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string caption = parent_->GetItems(static_cast<int>(i))->GetCaption();
    const std::string k = std::to_string(i + 1);
    EXPECT_EQ(StripHotkey(caption), k + " " + File(names[names.size() - 1 - i])) << caption;
    EXPECT_EQ(GetHotkey(caption), k[0]) << caption;
  }
}

TEST_F(HistoryFiles, MissingFilesDropOutAndLaterKeysMoveUp) {
  THistoryFiles* h = Make();
  for (const char* f : {"a.onx", "b.onx", "c.onx", "d.onx", "e.onx", "f.onx"}) h->AddFile(File(f));
  fs::remove(dir_ / "e.onx");
  h->RebuildMenu();
  EXPECT_EQ(Key(2), File("d.onx"));
  EXPECT_EQ(Key(5), File("a.onx"));
  EXPECT_EQ(Key(6), "");
  ASSERT_EQ(parent_->GetCount(), 5);
  EXPECT_EQ(parent_->GetItems(4)->GetCaption(), "&5 " + File("a.onx"));
  EXPECT_EQ(parent_->GetItems(4)->GetTag(), 5);

  // All gone: no entries, every key empty.
  for (const char* f : {"a.onx", "b.onx", "c.onx", "d.onx", "f.onx"}) fs::remove(dir_ / f);
  h->RebuildMenu();
  EXPECT_EQ(parent_->GetCount(), 0);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(Key(k), "") << k;

  // Blanks only: skipped when adding, dropped when the menu is built.
  TIniFile(Ini()).WriteString("History Files", "1", "   ");
  h->RebuildMenu();
  EXPECT_EQ(Key(1), "");
  TIniFile(Ini()).WriteString("History Files", "1", "   ");
  h->AddFile(File("g.onx"));
  EXPECT_EQ(Key(1), File("g.onx"));
  EXPECT_EQ(Key(2), "");
}

// Whatever places hold missing files, blanks, or an entry after the last place, the list keeps
// the same entries in the same order: each missing file drops out, those after it move up one
// place (the one after the last place too), and the places left at the end are emptied.
TEST_F(HistoryFiles, TheListKeepsItsEntriesInOrderWhateverIsMissing) {
  struct Case {
    const char* Name;
    const char* Keys;  // keys 1..6: a letter is a file ("A" one that is missing), "." a blank
    const char* Want;  // keys 1..6 after the menu is built
  };
  const Case Cases[] = {
      {"nothing missing", "abcdef", "abcdef"},
      {"the first missing", "Abcdef", "bcdef."},
      {"two apart", "aBcDef", "acef.."},
      {"all missing", "ABCDEF", "......"},
      {"the one after the last place missing too", "abCdeF", "abde.."},
      {"blanks stay where they are", "a.Bc.d", "a.c.d."},
      {"the last place missing", "abcdEf", "abcdf."},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();
    SetUp();
    auto Value = [&](char L) -> std::string {
      if (L == '.') return "";
      const std::string Path = (dir_ / (std::string(1, static_cast<char>(std::tolower(L))) + ".onx")).string();
      return std::isupper(static_cast<unsigned char>(L)) ? Path : File(std::string(1, L) + ".onx");
    };
    {
      TIniFile ini(Ini());
      for (int k = 1; k <= 6; ++k) ini.WriteString("History Files", std::to_string(k), Value(C.Keys[k - 1]));
    }
    THistoryFiles* h = Make();
    h->RebuildMenu();
    std::vector<std::string> Items;
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(Key(k), Value(C.Want[k - 1])) << "key " << k;
      if (k <= 5 && C.Want[k - 1] != '.') Items.push_back("&" + std::to_string(k) + " " + Value(C.Want[k - 1]));
    }
    EXPECT_EQ(Captions(), Items);
  }
}

TEST_F(HistoryFiles, ChoosingAnEntryNamesItsFile) {
  THistoryFiles* h = Make();
  h->AddFile(File("a.onx"));
  h->AddFile(File("b.onx"));
  // Without a handler nothing is remembered.
  parent_->GetItems(1)->Click();
  EXPECT_EQ(h->GetClickedFile(), "");
  std::vector<std::string> chosen;
  h->OnClickHistoryItem = [&](TObject* Sender, const AnsiString& F) {
    EXPECT_EQ(Sender, h);
    chosen.push_back(F);
  };
  parent_->GetItems(1)->Click();
  EXPECT_EQ(h->GetClickedFile(), File("a.onx"));
  EXPECT_EQ(chosen, std::vector<std::string>{File("a.onx")});
}

TEST_F(HistoryFiles, LocalPathSeparatorsNumbersAndSorting) {
  THistoryFiles* h = Make(false);
  h->SetLocalPath(dir_.string() + "/");
  h->SetSeparator(sepBoth);
  std::vector<std::string> created;
  h->OnCreateItem = [&](TObject*, TMenuItem* Item, const AnsiString& F) { created.push_back(Item->GetCaption() + "|" + F); };
  // A bare name lands in the local folder and is captioned by its name alone.
  h->AddFile("zeta.onx");
  h->AddFile("/elsewhere/alpha.onx");
  EXPECT_EQ(Key(1), "/elsewhere/alpha.onx");
  EXPECT_EQ(Key(2), dir_.string() + "/zeta.onx");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"-", "&1 /elsewhere/alpha.onx", "&2 zeta.onx", "-"}));
  EXPECT_EQ(created.back(), "&2 zeta.onx|" + dir_.string() + "/zeta.onx");

  h->SetSeparator(sepNone);
  h->SetShowNumber(false);
  h->SetShowFullPath(false);
  h->SetSorted(true);
  h->AddFile("/elsewhere/Beta.onx");
  // Sorted without regard to case: alpha, Beta, zeta.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"alpha.onx", "Beta.onx", "zeta.onx"}));
}

TEST_F(HistoryFiles, MisconfigurationIsReported) {
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  dialogs.Answer(mrOk);
  THistoryFiles h(nullptr);
  h.SetIniFile(Ini());
  h.RebuildMenu();
  h.SetParentMenu(parent_);
  h.SetPosition(3);
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].Text, "ParentMenu not assigned");
  EXPECT_EQ(dialogs.Requests()[1].Text, "Position out of range");
  EXPECT_EQ(h.GetPosition(), 0);
  h.SetParentMenu(nullptr);
  // A file that cannot be written says so, and the menu stays as it was.
  h.SetIniFile((dir_ / "no-folder" / "History.ini").string());
  try {
    h.AddFile(File("a.onx"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message.rfind("Unable to write to " + (dir_ / "no-folder" / "History.ini").string(), 0), 0u) << E.Message;
  }
}

}  // namespace

// The settings folder and the list of recent projects are for the user alone; a folder that is
// there keeps its mode.
TEST_F(HistoryFiles, TheUserFolderAndTheListAreForTheUserAlone) {
  const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  const mode_t oldMask = ::umask(022);
  ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  {
    THistoryFiles h(nullptr);
    h.SetParentMenu(parent_);
    h.AddFile(File("a.onx"));
  }
  struct stat st;
  ASSERT_EQ(::stat(GetUserConfigFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat((GetUserConfigFolder() + "/History.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ::chmod(GetUserConfigFolder().c_str(), 0750);
  { THistoryFiles h(nullptr); }
  ASSERT_EQ(::stat(GetUserConfigFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  ::umask(oldMask);
  if (saved.empty()) ::unsetenv("XDG_CONFIG_HOME");
  else ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

// The list under a menu of a menu-bar toolbar: the drop-down lends the menu's items to a popup of
// its own while open; the chosen item's click sees the menu as it is. Choosing an entry opens its
// file, and a handler that rebuilds the menu leaves exactly what it built.
namespace {

class HistoryInToolBarMenu : public HistoryFiles {
 protected:
  // A form with a menu-bar toolbar whose one menu holds "Open" and then the list's entries.
  void Build() {
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 400, 300);
    auto* dock = new TAdvDockPanel(form_);
    dock->SetBounds(0, 0, 400, 60);
    dock->SetParent(form_);
    bar_ = new TAdvToolBar(form_);
    bar_->SetParent(dock);
    auto* menu = new TMainMenu(form_);
    file_ = new TMenuItem(form_);
    file_->SetCaption("&File");
    auto* open = new TMenuItem(form_);
    open->SetCaption("Open");
    file_->Add(open);
    menu->GetItems()->Add(file_);
    history_ = new THistoryFiles(form_);
    history_->SetIniFile(Ini());
    history_->SetParentMenu(file_);
    history_->SetPosition(1);
    for (const char* f : {"a.onx", "b.onx", "c.onx"}) history_->AddFile(File(f));
    bar_->SetMenu(menu);
    form_->Show();
    Application->ProcessMessages();
  }
  // Drops the menu from its toolbar button and chooses its item at Index by the keys (the
  // drop-down opens with its first item selected).
  void Choose(int Index) {
    MenuIdleHandler = [Index] {
      MenuIdleHandler = nullptr;
      for (int i = 0; i < Index; ++i) {
        InputKeyDown(VK_DOWN);
        InputKeyUp(VK_DOWN);
      }
      InputKeyDown(VK_RETURN);
      InputKeyUp(VK_RETURN);
    };
    TControl* b = bar_->GetArrangedControl(0);
    const TPoint p = b->ClientToScreen({4, b->GetHeight() / 2});
    InputMouseMove(p);
    InputMouseDown(mbLeft, p);
    InputMouseUp(mbLeft, p);
    Application->ProcessMessages();
    MenuIdleHandler = nullptr;
  }
  std::vector<std::string> FileCaptions() const {
    std::vector<std::string> out;
    for (int i = 0; i < file_->GetCount(); ++i) out.push_back(file_->GetItems(i)->GetCaption());
    return out;
  }
  TForm* form_ = nullptr;
  TAdvToolBar* bar_ = nullptr;
  TMenuItem* file_ = nullptr;
  THistoryFiles* history_ = nullptr;
};

TEST_F(HistoryInToolBarMenu, ChoosingAnEntryOpensItsFile) {
  Build();
  std::vector<std::string> opened;
  history_->OnClickHistoryItem = [&](TObject*, const AnsiString& f) { opened.push_back(f); };
  // "Open", then the newest first: c, b, a.
  Choose(2);
  EXPECT_EQ(opened, std::vector<std::string>{File("b.onx")});
  EXPECT_EQ(file_->GetCount(), 4);
}

TEST_F(HistoryInToolBarMenu, AHandlerSeesItsMenuAndRebuildsIt) {
  Build();
  int seen = -1;
  auto* open = file_->GetItems(0);
  open->OnClick = [&seen, file = file_, form = form_](TObject* s) {
    // Deleting the items frees this handler: only locals from there on.
    TMenuItem* menu = file;
    TForm* owner = form;
    seen = static_cast<TMenuItem*>(s)->GetParent() == menu ? menu->GetCount() : -1;
    // The handler builds its menu anew: two items.
    while (menu->GetCount() > 0) delete menu->GetItems(0);
    for (const char* c : {"New one", "New two"}) {
      auto* n = new TMenuItem(owner);
      n->SetCaption(c);
      menu->Add(n);
    }
  };
  Choose(0);
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(FileCaptions(), (std::vector<std::string>{"New one", "New two"}));
}

}  // namespace
