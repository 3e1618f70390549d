// Run > "Run Script with Ondrel": the save before it, the product's folder remembered in
// Locations.ini, and the product started on the project: a stand-in of the product's name
// records the arguments it was given.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "controls/AdvDirectoryEdit.h"
#include "controls/AdvToolBtn.h"
#include "editor/RunScriptDialog.h"
#include "editor/Unit2.h"
#include "platform/core/IniFiles.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Menus.h"
#include "support/ScreenSupport.h"
#include "tests/editor/window/MainWindowSupport.h"

namespace {

namespace fs = std::filesystem;

class RunScript : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    programFiles_ = Path("program files");
    fs::create_directories(programFiles_);
    ::setenv("QUENLOW_PROGRAM_FILES", programFiles_.c_str(), 1);
    fs::remove(Locations());
  }
  void TearDown() override {
    ::unsetenv("QUENLOW_PROGRAM_FILES");
    fs::remove(Locations());
    MainWindow::TearDown();
  }
  static std::string Locations() { return GetUserConfigFolder() + "/Locations.ini"; }
  static std::string StoredFolder() { return TIniFile(Locations()).ReadString("Ondrel Path", "1", "(none)"); }

  // A stand-in product in Folder: it writes each argument on a line of args.txt beside itself.
  std::string Install(const std::string& Folder, bool Executable = true) {
    fs::create_directories(Folder);
    const std::string program = Folder + "/ondrelv4.exe";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
                              "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n";
    ::chmod(program.c_str(), Executable ? 0755 : 0644);
    return program;
  }
  static std::string WaitForArgs(const std::string& Folder) {
    const std::string file = Folder + "/args.txt";
    for (int i = 0; i < 100 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs the command; While is called once the dialog shows, with the dialog, and must close it.
  void Run(const std::function<void(TRunScriptDialog*)>& While) {
    if (!RunScriptDialog) RunScriptDialog = new TRunScriptDialog(Application);
    TRunScriptDialog* dialog = RunScriptDialog;
    auto* timer = new TTimer(dialog);
    timer->SetInterval(20);
    timer->OnTimer = [&, timer](TObject*) {
      timer->SetEnabled(false);
      shown_ = true;
      While(dialog);
      // Whatever the steps left open is closed, so the test never hangs.
      if (dialog->GetVisible() && dialog->GetModalResult() == mrNone) dialog->SetModalResult(mrCancel);
    };
    shown_ = false;
    form->RunScript1Click(nullptr);
    delete timer;
  }

  std::string programFiles_;
  bool shown_ = false;
};

TEST_F(RunScript, FirstRunFindsTheInstalledProductAndStartsItOnTheProject) {
  // Blanks, quotes and shell characters in the paths reach the product as they are.
  const std::string folder = programFiles_ + "/Ondrel V4";
  Install(folder);
  const std::string project = "my \"odd\" $(touch x) & 'p'.onx";
  Copy("complete.onx", project);
  StartWith({});
  ShowWindow();
  form->OpenProjectFile(Path(project));
  // The project is ok: the command is offered.
  EXPECT_TRUE(form->RunScript1->GetEnabled());
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  std::string shownFolder;
  Run([&](TRunScriptDialog* D) {
    shownFolder = D->AdvDirectoryEdit1->GetText();
    EXPECT_EQ(D->GetCaption(), "Run Script");
    EXPECT_EQ(D->GetClientWidth(), 313);
    EXPECT_EQ(D->GetClientHeight(), 214);
    ASSERT_TRUE(SaveScreenArea({D->GetHandle()}, OutputPath("run-dialog.png")));
    // The explanation fills the label; the buttons carry their captions; the gap between is bare.
    EXPECT_GT(DarkPixels(D, {8, 65, 305, 169}), 800);
    EXPECT_GT(DarkPixels(D, {71, 177, 152, 199}), 40);
    EXPECT_GT(DarkPixels(D, {159, 177, 240, 199}), 40);
    EXPECT_EQ(DarkPixels(D, {8, 150, 305, 172}), 0);
    D->btnRunScript->Click();
    EXPECT_EQ(D->GetModalResult(), mrOk);
  });
  EXPECT_TRUE(shown_);
  EXPECT_EQ(shownFolder, folder);
  EXPECT_EQ(StoredFolder(), folder);
  EXPECT_EQ(form->LocationsFile, Locations());
  EXPECT_EQ(form->LocationsSection, "Ondrel Path");
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text,
            "The command has been sent to Ondrel. The program is running in the background.");
  EXPECT_EQ(WaitForArgs(folder), Path(project) + "\n");
  EXPECT_FALSE(fs::exists(Path("x")));
}

TEST_F(RunScript, AFolderWithoutTheProductIsStillRemembered) {
  // Not installed: the bare Program Files folder is offered.
  StartWith({"complete.onx"});
  ShowWindow();
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  const std::string typed = Path("elsewhere") + "/";
  Run([&](TRunScriptDialog* D) {
    EXPECT_EQ(D->AdvDirectoryEdit1->GetText(), programFiles_);
    D->AdvDirectoryEdit1->SetText(typed);
    D->btnRunScript->Click();
    // The dialog stays for another try.
    EXPECT_EQ(D->GetModalResult(), mrNone);
    D->btnCancelScript->Click();
  });
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text, "The file \"ondrelv4.exe\" does not exist in " + typed + "!");
  EXPECT_EQ(StoredFolder(), typed);

  // Cancel after a change stores nothing; the next run shows the stored folder.
  Run([&](TRunScriptDialog* D) {
    EXPECT_EQ(D->AdvDirectoryEdit1->GetText(), typed);
    D->AdvDirectoryEdit1->SetText("/changed");
    D->btnCancelScript->Click();
  });
  EXPECT_EQ(StoredFolder(), typed);

  // A key present but empty shows empty; the default is not used.
  TIniFile(Locations()).WriteString("Ondrel Path", "1", "");
  Run([&](TRunScriptDialog* D) { EXPECT_EQ(D->AdvDirectoryEdit1->GetText(), ""); });
}

TEST_F(RunScript, AProductThatCannotStartIsReportedAndTheDialogStays) {
  const std::string folder = programFiles_ + "/Ondrel V4";
  Install(folder, false);
  StartWith({"complete.onx"});
  ShowWindow();
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  Run([&](TRunScriptDialog* D) {
    D->btnRunScript->Click();
    EXPECT_EQ(D->GetModalResult(), mrNone);
  });
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text, "Ondrel could not be started from " + folder + "/ondrelv4.exe!");
}

// Locations.ini that cannot be written is said, as a warning, and the run goes on: the dialog
// shows the default folder and its Run button starts the product. A full disk (the file-size
// limit stands in for it: the project, saved first, fits under it; the long folder does not) and
// a folder in the file's place.
TEST_F(RunScript, ASettingsWriteThatFailsIsSaidAndTheRunGoesOn) {
  struct TCase {
    const char* Name;
    std::string ProgramFiles;  // the Program Files folder, so the default product folder
    std::function<void()> Fail, Restore;
  };
  // 3,000 bytes of path: the folder stored is longer than the saved project.
  std::string deep = Path("deep");
  for (int i = 0; i < 12; ++i) deep += "/" + std::string(240, char('a' + i));
  struct sigaction ignore {}, oldAction {};
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const TCase cases[] = {
      {"a full disk", deep,
       [&] {
         ignore.sa_handler = SIG_IGN;
         ::sigaction(SIGXFSZ, &ignore, &oldAction);
         rlimit limit = saved;
         limit.rlim_cur = 2600;
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       [&] {
         ::setrlimit(RLIMIT_FSIZE, &saved);
         ::sigaction(SIGXFSZ, &oldAction, nullptr);
       }},
      {"a folder in its place", programFiles_, [&] { fs::create_directories(Locations() + "/x"); },
       [&] { fs::remove_all(Locations()); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ::setenv("QUENLOW_PROGRAM_FILES", c.ProgramFiles.c_str(), 1);
    const std::string folder = c.ProgramFiles + "/Ondrel V4";
    Install(folder);
    fs::remove(folder + "/args.txt");
    StartWith({"complete.onx"});
    ShowWindow();
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    dialogs.Answer(mrOk);
    dialogs.Answer(mrOk);
    std::string shownFolder;
    {
      // Put back however the run ends: a limit left behind would fail every test after this one.
      struct TPutBack {
        const std::function<void()>& Restore;
        ~TPutBack() { Restore(); }
      } putBack{c.Restore};
      c.Fail();
      Run([&](TRunScriptDialog* D) {
        shownFolder = D->AdvDirectoryEdit1->GetText();
        D->btnRunScript->Click();
      });
    }
    EXPECT_TRUE(shown_);
    EXPECT_EQ(shownFolder, folder);
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
      const std::string& text = dialogs.Requests()[i].Text;
      EXPECT_EQ(text.rfind("The product's folder cannot be remembered:\r\nUnable to write to " + Locations(), 0), 0u)
          << text;
      EXPECT_EQ(dialogs.Requests()[i].DlgType, mtWarning);
    }
    EXPECT_EQ(dialogs.Requests()[2].Text,
              "The command has been sent to Ondrel. The program is running in the background.");
    EXPECT_EQ(WaitForArgs(folder), form->ProjectFileName + "\n");
    EXPECT_FALSE(fs::is_regular_file(Locations()));
    delete form;
    form = nullptr;
  }
}

TEST_F(RunScript, OnlyASavedProjectGoesOn) {
  TScriptedDialogs dialogs;
  StartWith({});
  // No project: said, nothing else.
  dialogs.Answer(mrOk);
  Run([](TRunScriptDialog*) { ADD_FAILURE() << "the dialog showed"; });
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text, "There is no project to run!");

  // A project the save refuses, and an untitled one whose save is cancelled.
  Copy("problems.onx");
  form->OpenProjectFile(Path("problems.onx"));
  EXPECT_FALSE(form->RunScript1->GetEnabled());
  dialogs.Answer(mrOk);
  Run([](TRunScriptDialog*) { ADD_FAILURE() << "the dialog showed"; });
  EXPECT_EQ(dialogs.Requests().back().Text.rfind("The Project can not be saved!", 0), 0u);
  form->OpenProjectFile(Path("complete.onx"));
  form->ProjectFileName = "untitled.onx";
  dialogs.Cancel();
  Run([](TRunScriptDialog*) { ADD_FAILURE() << "the dialog showed"; });
  EXPECT_EQ(dialogs.Requests().back().Kind, dkSaveFile);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_FALSE(fs::exists(Locations()));
}

}  // namespace
