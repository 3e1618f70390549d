// Saving and opening when things go wrong: a value the file cannot hold, a recent list that
// cannot be read, a failed Save As, a master file gone, hand-written CDATA and comments, files
// that do not load (and the reason why), and the file-size limit.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editor/Unit2.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/xml/XMLDoc.h"
#include "tests/editor/window/MainWindowSupport.h"

namespace {

namespace fs = std::filesystem;

class Reliability : public MainWindow {
 protected:
  void Open(const std::string& Name) {
    StartWith({Name});
    ShowWindow();
    ASSERT_NE(form->TreeView1->GetItems()->GetFirstNode(), nullptr) << Name;
  }
  IXMLNode ProjectValue(const std::string& Name) const {
    return form->FindDescendantByName(form->xmlProjectFile->GetDocumentElement(), Name);
  }
  std::string ProjectText(const std::string& Name) const {
    IXMLNode n = ProjectValue(Name);
    return n ? n->GetText() : "(no such value)";
  }
  int Nodes() const { return form->TreeView1->GetItems()->GetCount(); }
  static bool StartsWith(const std::string& S, const std::string& Prefix) { return S.rfind(Prefix, 0) == 0; }
};

// A value longer than a file can hold is refused before the old file is touched, and the window
// keeps the project; characters XML cannot hold (NUL) are dropped, so the saved file opens.
TEST_F(Reliability, EverySavedProjectOpensAgain) {
  Open("complete.onx");
  const std::string before = Read("complete.onx");
  const int nodes = Nodes();
  ProjectValue("SchemaA")->SetText(std::string(MaxXMLTextLength + 1, 'a'));
  TScriptedDialogs dialogs;
  dialogs.Answer(mrOk);
  form->Save1->Click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  const std::string& text = dialogs.Requests()[0].Text;
  EXPECT_TRUE(StartsWith(text, "The Project can not be saved!\r\n\r\nCannot save file \"complete.onx\": ")) << text;
  EXPECT_NE(text.find("<SchemaA> is 10000001 bytes long"), std::string::npos) << text;
  EXPECT_TRUE(Read("complete.onx") == before) << "the old file was replaced";
  EXPECT_EQ(Nodes(), nodes);
  ASSERT_EQ(ProjectText("SchemaA").size(), MaxXMLTextLength + 1);

  ProjectValue("SchemaA")->SetText(std::string("d\0b\x01o", 5));
  form->Save1->Click();
  EXPECT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_NE(Read("complete.onx").find("<SchemaA>dbo</SchemaA>"), std::string::npos);
  EXPECT_EQ(Nodes(), nodes);
  EXPECT_EQ(ProjectText("SchemaA"), "dbo");
}

// The recent list is a convenience: a History.ini that cannot be read or written is said once,
// and start-up, Open and Save go on as without it.
TEST_F(Reliability, AnUnreadableRecentListStopsNothing) {
  const std::string ini = GetUserConfigFolder() + "/History.ini";
  struct Cleanup {
    std::string Path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(Path, ec);
    }
  } cleanup{ini};
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a folder", [&] { fs::create_directories(ini + "/x"); }},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0); }},
  };
  Copy("complete.onx", "other.onx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(ini);
    ForceDirectories(GetUserConfigFolder());
    c.make();
    ::alarm(60);  // a wait on the pipe ends the run instead of hanging it
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    Open("complete.onx");
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_TRUE(StartsWith(dialogs.Requests()[0].Text, "The list of recent projects cannot be kept:\r\n"))
        << dialogs.Requests()[0].Text;
    EXPECT_EQ(dialogs.Requests()[0].DlgType, mtWarning);
    const int nodes = Nodes();
    // Open, Save and Save As work, without a further word.
    dialogs.AnswerFile(Path("other.onx"));
    form->Open1->Click();
    EXPECT_EQ(form->ProjectFileName, Path("other.onx"));
    EXPECT_EQ(Nodes(), nodes);
    form->Save1->Click();
    EXPECT_EQ(Nodes(), nodes);
    dialogs.AnswerFile(Path("third.onx"));
    form->SaveAs1->Click();
    EXPECT_EQ(form->ProjectFileName, Path("third.onx"));
    EXPECT_EQ(Read("third.onx"), Read("complete.onx"));
    EXPECT_EQ(Nodes(), nodes);
    form->Save1->Click();
    EXPECT_EQ(dialogs.Requests().size(), 3u);
    EXPECT_EQ(dialogs.Pending(), 0u);
    ::alarm(0);
    delete form;
    form = nullptr;
  }

  // A file without read permission (the superuser reads anything, so the open runs as nobody).
  fs::remove_all(ini);
  ForceDirectories(GetUserConfigFolder());
  Write("readable.onx", Read("complete.onx"));
  StartWith({});
  {
    TIniFile(ini).WriteString("History Files", "1", Path("complete.onx"));
  }
  ::chmod(ini.c_str(), 0);
  TScriptedDialogs dialogs;
  dialogs.AnswerFile(Path("readable.onx"));
  dialogs.Answer(mrOk);
  const bool dropped = ::geteuid() == 0 && ::seteuid(65534) == 0;
  form->Open1->Click();
  if (dropped) {
    EXPECT_EQ(::seteuid(0), 0);
  }
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_TRUE(StartsWith(dialogs.Requests()[1].Text, "The list of recent projects cannot be kept:\r\n"))
      << dialogs.Requests()[1].Text;
  EXPECT_EQ(form->ProjectFileName, Path("readable.onx"));
  EXPECT_GT(Nodes(), 10);
}

// A Save As that fails leaves the save target (and the status bar) as they were.
TEST_F(Reliability, AFailedSaveAsKeepsTheSaveTarget) {
  Open("complete.onx");
  ClickNode("Structure");
  ClickValue("Schema B");
  Type("reporting");
  Key(VK_RETURN);
  TScriptedDialogs dialogs;
  dialogs.AnswerFile(Path("no-such-folder/new.onx"));
  dialogs.Answer(mrOk);
  form->SaveAs1->Click();
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_TRUE(StartsWith(dialogs.Requests()[1].Text, "The Project can not be saved!")) << dialogs.Requests()[1].Text;
  EXPECT_EQ(form->ProjectFileName, "complete.onx");
  EXPECT_EQ(StatusText(), "complete.onx");
  form->Save1->Click();
  EXPECT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_NE(Read("complete.onx").find("<SchemaB>reporting</SchemaB>"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("no-such-folder")));
}

// With the master file gone, neither Open nor New throws the edited project away.
TEST_F(Reliability, AMasterFileGoneKeepsTheEditedProject) {
  Copy("complete.onx", "other.onx");
  Open("complete.onx");
  ClickNode("Structure");
  ClickValue("Schema B");
  Type("reporting");
  Key(VK_RETURN);
  const int nodes = Nodes();
  fs::remove(Path("rules.mf"));
  TScriptedDialogs dialogs;
  dialogs.AnswerFile(Path("other.onx"));
  dialogs.Answer(mrOk);
  form->Open1->Click();
  dialogs.Answer(mrOk);
  form->New1->Click();
  ASSERT_EQ(dialogs.Requests().size(), 3u);
  EXPECT_TRUE(StartsWith(dialogs.Requests()[1].Text, "File rules.mf cannot be loaded!")) << dialogs.Requests()[1].Text;
  EXPECT_TRUE(StartsWith(dialogs.Requests()[2].Text, "File rules.mf cannot be loaded!")) << dialogs.Requests()[2].Text;
  EXPECT_EQ(form->ProjectFileName, "complete.onx");
  EXPECT_EQ(Nodes(), nodes);
  EXPECT_EQ(Value("Schema B"), "reporting");
  EXPECT_EQ(ProjectText("SchemaB"), "reporting");
}

// Hand-written CDATA and comments inside values: the value shows, and is saved escaped.
TEST_F(Reliability, CDataAndCommentsInValuesKeepTheirValues) {
  std::string project = Read("complete.onx");
  project.replace(project.find("<SchemaA>dbo</SchemaA>"), 22, "<SchemaA><![CDATA[a<b & c]]></SchemaA>");
  project.replace(project.find("<SchemaB>sales</SchemaB>"), 24, "<SchemaB>sa<!-- the team's -->les</SchemaB>");
  project.replace(project.find("<Tables>*</Tables>"), 18, "<Tables><!-- all --><![CDATA[*]]> </Tables>");
  Write("hand.onx", project);
  Open("hand.onx");
  ClickNode("Structure");
  EXPECT_EQ(Value("Schema A"), "a<b & c");
  EXPECT_EQ(Value("Schema B"), "sales");
  form->Save1->Click();
  const std::string saved = Read("hand.onx");
  EXPECT_NE(saved.find("<SchemaA>a&lt;b &amp; c</SchemaA>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<SchemaB>sales</SchemaB>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<Tables>*</Tables>"), std::string::npos) << saved;
}

// A file that does not load says why, under the message, on the dialog road and on the command
// line alike (also for what the command line used to pass over in silence).
TEST_F(Reliability, LoadFailuresSayWhy) {
  Write("broken.onx", "<?xml version=\"1.0\"?>\n<ComparisonProject>\n  <a></b>\n</ComparisonProject>\n");
  fs::create_directory(Path("folder.onx"));
  ASSERT_EQ(::mkfifo(Path("pipe.onx").c_str(), 0644), 0);
  fs::create_symlink("loop2.onx", Path("loop1.onx"));
  fs::create_symlink("loop1.onx", Path("loop2.onx"));
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"broken.onx", "line 3, column "},
      {"gone.onx", "No such file or directory"},
      {"folder.onx", "Is a directory"},
      {"pipe.onx", "pipe"},
      {"loop1.onx", "symbolic links"},
  };
  ::alarm(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The command line.
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    StartWith({Path(c.file)});
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const std::string said = dialogs.Requests()[0].Text;
    EXPECT_TRUE(StartsWith(said, "File " + Path(c.file) + " cannot be loaded!\r\n")) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_EQ(Nodes(), 0);
    // The dialog road says the same.
    dialogs.AnswerFile(Path(c.file));
    dialogs.Answer(mrOk);
    form->Open1->Click();
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    EXPECT_EQ(dialogs.Requests()[2].Text, said);
    delete form;
    form = nullptr;
  }
  ::alarm(0);
}

// Past the file-size limit a save fails like a full disk instead of killing the program.
TEST_F(Reliability, TheFileSizeLimitFailsASaveInsteadOfKillingTheProgram) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    Application->Initialize();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    TXMLDocument doc;
    doc.AddChild("r")->SetText(std::string(1 << 16, 'x'));
    try {
      doc.SaveToFile(Path("big.onx"));
    } catch (const EXMLDocError& e) {
      ::_exit(e.Message.find("File too large") != std::string::npos ? 0 : 2);
    }
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_FALSE(fs::exists(Path("big.onx")));
}

}  // namespace

// Between open and save the name can come to lead to another file: a link planted in place of
// the project (another user's, in a shared folder), or a file renamed over it. The save says so
// and asks; "No" writes nothing anywhere. A save that finds the file it opened (or last saved)
// asks nothing, also on the second save, and a new project saved, written and saved again neither.
TEST_F(Reliability, ASaveAsksWhenTheNameNowLeadsToAnotherFile) {
  struct Swap {
    const char* Name;
    std::function<void()> Do;
  } swaps[] = {
      {"a link to another file", [this] {
         fs::remove(Path("complete.onx"));
         fs::create_symlink(Path("keys"), Path("complete.onx"));
       }},
      {"another file renamed over it", [this] {
         Write("newer.onx", "someone else's");
         fs::rename(Path("newer.onx"), Path("complete.onx"));
       }},
  };
  Open("complete.onx");
  for (const Swap& s : swaps) {
    SCOPED_TRACE(s.Name);
    fs::remove(Path("complete.onx"));
    Copy("complete.onx");
    Write("keys", "ssh-ed25519 AAAA mine\n");
    form->OpenProjectFile("complete.onx");
    TScriptedDialogs dialogs;
    // Saving twice: nobody swapped anything, nothing is asked.
    form->Save1->Click();
    form->Save1->Click();
    EXPECT_EQ(dialogs.Requests().size(), 0u);
    s.Do();
    const std::string there = Read("complete.onx");
    dialogs.Answer(IDNO);
    form->Save1->Click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_NE(dialogs.Requests()[0].Text.find("complete.onx is no longer the file that was opened"), std::string::npos)
        << dialogs.Requests()[0].Text;
    EXPECT_EQ(Read("keys"), "ssh-ed25519 AAAA mine\n");
    EXPECT_EQ(Read("complete.onx"), there);
    // Asked again, "Yes" saves there; from then on that is the project's file.
    dialogs.Answer(IDYES);
    form->Save1->Click();
    EXPECT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_NE(Read("complete.onx").find("<?xml"), std::string::npos);
    form->Save1->Click();
    EXPECT_EQ(dialogs.Requests().size(), 2u);
  }
}
