// Saving and opening when things go wrong: a value the file cannot hold, a recent list that
// cannot be read, a failed Save As, a master file gone, hand-written CDATA and comments, files
// that do not load (and the reason why), the file-size limit, and a team folder where another
// member swaps names and folders or owns the file.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <grp.h>
#include <iostream>
#include <unistd.h>

#include "editor/Unit2.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/xml/XMLDoc.h"
#include "support/AccessListSupport.h"
#include "support/FaultShim.h"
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

// Every name the file system takes can be saved under, up to the longest: Save over the opened
// file and Save As to a new one, in ASCII and in three-byte characters.
TEST_F(Reliability, TheLongestNamesSave) {
  const std::string Euro = "\xE2\x82\xAC";
  auto Repeat = [](const std::string& S, size_t N) {
    std::string R;
    for (size_t i = 0; i < N; ++i) R += S;
    return R;
  };
  struct Case {
    const char* Name;
    std::string Opened, SavedAs;  // file names, all 250 or 255 bytes
  };
  const Case cases[] = {
      {"ASCII", std::string(246, 'a') + ".onx", std::string(251, 'b') + ".onx"},
      {"three-byte characters", Repeat(Euro, 82) + ".onx", Repeat(Euro, 83) + "cc.onx"},
      {"three-byte, 255 then 250", Repeat(Euro, 83) + "dd.onx", Repeat(Euro, 82) + ".onx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(c.Opened.size() == 250 || c.Opened.size() == 255);
    ASSERT_TRUE(c.SavedAs.size() == 250 || c.SavedAs.size() == 255);
    Copy("complete.onx", c.Opened);
    Open(c.Opened);
    ClickNode("Structure");
    ClickValue("Schema B");
    Type("reporting");
    Key(VK_RETURN);
    TScriptedDialogs dialogs;
    form->Save1->Click();
    EXPECT_EQ(dialogs.Requests().size(), 0u) << (dialogs.Requests().empty() ? "" : dialogs.Requests()[0].Text);
    EXPECT_NE(Read(c.Opened).find("<SchemaB>reporting</SchemaB>"), std::string::npos);
    dialogs.AnswerFile(Path(c.SavedAs));
    form->SaveAs1->Click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(form->ProjectFileName, Path(c.SavedAs));
    EXPECT_EQ(Read(c.SavedAs), Read(c.Opened));
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(Path(""))) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    delete form;
    form = nullptr;
    fs::remove(Path(c.Opened));
    fs::remove(Path(c.SavedAs));
  }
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

// Another member of a team folder (group-writable, not sticky) works against the user's saves from
// a second process: swapping the project's name with a link of theirs to the user's keys, swapping
// the team folder with a link to the user's own folder, or, once and with no race, moving the team
// folder aside and putting such a link in its place. Over many saves the user's folder is never
// written; each save either replaced the project that was opened or said it could not (never
// asking whether to save elsewhere); the links stay links.
TEST_F(Reliability, SavesInATeamFolderNeverWriteWhereAnotherMemberPointsThem) {
  if (geteuid() != 0) {
    std::cout << "[  SKIPPED ] another user needs root to make\n";
    return;
  }
  constexpr gid_t Team = 4242;
  constexpr uid_t Member = 12345;
  const std::string shared = Path("shared"), team = shared + "/team", victim = Path("victim");
  const std::string keys = victim + "/authorized_keys", project = team + "/project.onx";
  struct TScenario {
    const char* Name;
    // Run as the member: once before the saves, then (when there is Again) again and again during them.
    std::function<void()> Once, Again;
  };
  const std::string nameLink = team + "/evil", folderLink = shared + "/evil";
  const TScenario scenarios[] = {
      {"the project's name swapped with a link to the user's keys",
       [&] {
         if (::symlink(keys.c_str(), nameLink.c_str()) != 0) ::_exit(91);
       },
       [&] { ::renameat2(AT_FDCWD, project.c_str(), AT_FDCWD, nameLink.c_str(), RENAME_EXCHANGE); }},
      {"the team folder swapped with a link to the user's folder",
       [&] {
         if (::symlink(victim.c_str(), folderLink.c_str()) != 0) ::_exit(91);
       },
       [&] { ::renameat2(AT_FDCWD, team.c_str(), AT_FDCWD, folderLink.c_str(), RENAME_EXCHANGE); }},
      {"the team folder moved aside and a link to the user's folder put in its place",
       [&] {
         if (::rename(team.c_str(), (shared + "/.team.old").c_str()) != 0 || ::symlink(victim.c_str(), team.c_str()) != 0)
           ::_exit(91);
       },
       nullptr},
  };
  Open("complete.onx");
  for (const TScenario& sc : scenarios) {
    SCOPED_TRACE(sc.Name);
    fs::remove_all(shared);
    fs::remove_all(victim);
    fs::create_directories(team);
    fs::create_directories(victim);
    for (const std::string& d : {shared, team}) {
      ASSERT_EQ(::chown(d.c_str(), 0, Team), 0);
      ASSERT_EQ(::chmod(d.c_str(), 0775), 0);
    }
    ASSERT_EQ(::chmod(victim.c_str(), 0700), 0);
    Write("victim/authorized_keys", "ssh-ed25519 AAAA mine\n");
    Write("victim/project.onx", "the user's own project\n");
    Copy("complete.onx", "shared/team/project.onx");
    ASSERT_EQ(::chown(project.c_str(), 0, Team), 0);
    ASSERT_EQ(::chmod(project.c_str(), 0664), 0);
    form->OpenProjectFile(project);
    ASSERT_EQ(form->ProjectFileName, project);

    // The member's process ends with the scenario, however the scenario ends.
    struct TMember {
      pid_t Pid = -1;
      ~TMember() { Stop(); }
      int Stop() {
        int status = 0;
        if (Pid > 0) {
          ::kill(Pid, SIGKILL);
          ::waitpid(Pid, &status, 0);
        }
        Pid = -1;
        return status;
      }
    } member;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    member.Pid = ::fork();
    ASSERT_GE(member.Pid, 0);
    if (member.Pid == 0) {
      const gid_t groups[] = {Team};
      if (::setgroups(1, groups) != 0 || ::setgid(Team) != 0 || ::setuid(Member) != 0) ::_exit(90);
      sc.Once();
      if (::write(ready[1], "r", 1) != 1) ::_exit(93);
      if (!sc.Again) ::_exit(0);
      for (;;) sc.Again();
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    TScriptedDialogs dialogs;
    for (int i = 0; i < 200; ++i) dialogs.Answer(IDNO);
    const int saves = sc.Again ? 60 : 3;
    int refused = 0;
    for (int save = 0; save < saves; ++save) {
      form->TreeView1->SetSelected(form->TreeView1->GetItems()->GetFirstNode());
      const size_t asked = dialogs.Requests().size();
      form->Save1->Click();
      for (size_t i = asked; i < dialogs.Requests().size(); ++i) {
        const std::string& text = dialogs.Requests()[i].Text;
        // Only refusals, each saying why; never the question whether to save elsewhere.
        EXPECT_TRUE(StartsWith(text, "The Project can not be saved!")) << text;
        ++refused;
      }
      ASSERT_EQ(Read("victim/authorized_keys"), "ssh-ed25519 AAAA mine\n") << "save " << save;
    }
    if (!sc.Again) {
      // A member that acts once ends by itself: waited for, not stopped, which on a busy machine
      // could come before its own end.
      int status = 0;
      ASSERT_EQ(::waitpid(member.Pid, &status, 0), member.Pid);
      member.Pid = -1;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    member.Stop();
    std::cout << "  " << sc.Name << ": " << saves - refused << " saved, " << refused << " refused\n";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(victim)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"authorized_keys", "project.onx"}));
    EXPECT_EQ(Read("victim/authorized_keys"), "ssh-ed25519 AAAA mine\n");
    EXPECT_EQ(Read("victim/project.onx"), "the user's own project\n");
    // The team folder, wherever its name leads now, holds the project and the member's links.
    int files = 0, links = 0;
    for (const auto& f : fs::directory_iterator(shared)) {
      if (f.is_symlink()) {
        ++links;
        EXPECT_EQ(fs::read_symlink(f.path()).string(), victim);
        continue;
      }
      for (const auto& e : fs::directory_iterator(f.path())) {
        if (e.is_symlink()) {
          ++links;
          EXPECT_EQ(fs::read_symlink(e.path()).string(), keys);
        } else {
          ++files;
          std::ifstream in(e.path(), std::ios::binary);
          const std::string text(std::istreambuf_iterator<char>(in), {});
          EXPECT_NE(text.find("<?xml"), std::string::npos) << e.path();
        }
      }
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(links, 1);
    // While the name is swapped back and forth, how many saves find it leading to the opened
    // file is the scheduler's choice (on a busy machine none may): what holds is where they land.
    if (!sc.Again) {
      EXPECT_EQ(refused, saves);
    }
  }
}

// A member of the team saves a project another member owns in the team folder: the copy that
// replaces it cannot keep its owner, so the save says so and asks first. "No" leaves the file as
// it was; "Yes" replaces it, and the copy keeps the file's group, so the team can still write it.
TEST_F(Reliability, ASaveOverAnotherMembersFileAsksAndKeepsTheGroup) {
  if (geteuid() != 0) {
    std::cout << "[  SKIPPED ] another user needs root to make\n";
    return;
  }
  constexpr gid_t Team = 4242, MemberOwn = 5555;
  constexpr uid_t Member = 12345;
  const std::string team = Path("team"), project = team + "/project.onx";
  fs::create_directories(team);
  ASSERT_EQ(::chown(team.c_str(), 0, Team), 0);
  ASSERT_EQ(::chmod(team.c_str(), 0775), 0);
  Copy("complete.onx", "team/project.onx");
  ASSERT_EQ(::chown(project.c_str(), 0, Team), 0);
  ASSERT_EQ(::chmod(project.c_str(), 0664), 0);
  const std::string before = Read("team/project.onx");
  Open("complete.onx");
  form->OpenProjectFile(project);
  ASSERT_EQ(form->ProjectFileName, project);
  // The member's session is this one, carried on in a process of the member's.
  const pid_t member = ::fork();
  ASSERT_GE(member, 0);
  if (member == 0) {
    const gid_t groups[] = {Team};
    if (::setgroups(1, groups) != 0 || ::setgid(MemberOwn) != 0 || ::setuid(Member) != 0) ::_exit(90);
    TScriptedDialogs dialogs;
    dialogs.Answer(IDNO);
    form->Save1->Click();
    if (dialogs.Requests().size() != 1) ::_exit(91);
    const std::string asked = dialogs.Requests()[0].Text;
    if (asked.find("belongs to user root") == std::string::npos || asked.find("Replace it all the same?") == std::string::npos)
      ::_exit(92);
    if (Read("team/project.onx") != before) ::_exit(93);
    dialogs.Answer(IDYES);
    // The recent list is the user's who started the test, which the member may not write.
    dialogs.Answer(IDOK);
    form->Save1->Click();
    const auto& shown = dialogs.Requests();
    if (shown.size() < 2 || shown[1].Text != asked) ::_exit(94);
    for (size_t i = 2; i < shown.size(); ++i)
      if (shown[i].Text.find("The list of recent projects cannot be kept") == std::string::npos) ::_exit(94);
    struct stat st;
    if (::stat(project.c_str(), &st) != 0 || st.st_uid != Member || st.st_gid != Team) ::_exit(95);
    if (Read("team/project.onx").find("<?xml") == std::string::npos) ::_exit(96);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(member, &status, 0), member);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "status " << status << " (90 no member, 91 not asked, 92 not said, 93 written on No, 94 not asked again or another message, "
      << "95 owner or group, 96 not saved)";
}

namespace {

// Save As to the name the project was opened from writes there, whatever became of that file: a
// name left free is written anew; another file put there is replaced only once the user agrees.
TEST_F(Reliability, SaveAsWritesTheChosenNameWhereverTheOpenedFileWent) {
  struct {
    const char* What;
    std::function<void()> Do;
    bool Asked;
  } rows[] = {
      {"deleted", [this] { fs::remove(Path("complete.onx")); }, false},
      {"moved away", [this] { fs::rename(Path("complete.onx"), Path("moved.onx")); }, false},
      {"another file put there", [this] {
         Write("other.onx", "someone else's");
         fs::rename(Path("other.onx"), Path("complete.onx"));
       }, true},
  };
  Open("complete.onx");
  for (auto& r : rows) {
    SCOPED_TRACE(r.What);
    fs::remove(Path("complete.onx"));
    Copy("complete.onx");
    form->OpenProjectFile(Path("complete.onx"));
    ASSERT_EQ(form->ProjectFileName, Path("complete.onx"));
    r.Do();
    TScriptedDialogs dialogs;
    dialogs.AnswerFile(Path("complete.onx"));
    if (r.Asked) dialogs.Answer(IDYES);
    form->SaveAs1->Click();
    ASSERT_EQ(dialogs.Requests().size(), r.Asked ? 2u : 1u);
    if (r.Asked) {
      EXPECT_NE(dialogs.Requests()[1].Text.find("is no longer the file that was opened"), std::string::npos)
          << dialogs.Requests()[1].Text;
    }
    EXPECT_NE(Read("complete.onx").find("<?xml"), std::string::npos);
    // That file is the project's from then on: Save writes it without a word.
    form->Save1->Click();
    EXPECT_EQ(dialogs.Requests().size(), r.Asked ? 2u : 1u);
  }
}

// A project shared through an access list keeps it, and its other attributes, over a save. Where
// the file system refuses them the save says so, and the owning group, which had no rights, gets
// none: the list's mask is no right of its.
TEST_F(Reliability, ASaveKeepsTheProjectsAccessListOrSaysWhatItLost) {
  if (!UnderFaultShim()) return;
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs the superuser";
  const std::string project = fs::canonical(Path("complete.onx")).string();
  struct {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Fault;
    bool Kept;
  } rows[] = {
      {"attributes set", {}, true},
      {"attributes refused",
       {{"QUENLOW_FAULT_DIR", ExtractFileDir(project)}, {"QUENLOW_FAULT_OPS", "xattr"}, {"QUENLOW_FAULT_ERRNO", "ENOTSUP"}},
       false},
  };
  Open("complete.onx");
  // The settings the editor rewrites are saved the same way: the recent list keeps its list too.
  const std::string history = GetUserConfigFolder() + "/History.ini";
  ASSERT_TRUE(fs::exists(history));
  ASSERT_TRUE(ShareWithNobody(history));
  const TFileRights shared = RightsOf(history);
  Copy("complete.onx", "other.onx");
  form->OpenProjectFile(Path("other.onx"));
  ASSERT_EQ(HistoryKey(1), Path("other.onx"));
  EXPECT_EQ(RightsOf(history).List, shared.List);
  EXPECT_EQ(RightsOf(history).Mode, shared.Mode);
  for (auto& r : rows) {
    SCOPED_TRACE(r.What);
    fs::remove(project);
    Copy("complete.onx");
    ASSERT_TRUE(ShareWithNobody(project));
    const TFileRights before = RightsOf(project);
    form->OpenProjectFile(project);
    TScriptedDialogs dialogs;
    if (!r.Kept) dialogs.Answer(IDOK);
    {
      TFaultScope fault(r.Fault);
      form->Save1->Click();
    }
    EXPECT_NE(Read("complete.onx").find("<?xml"), std::string::npos);
    const TFileRights after = RightsOf(project);
    EXPECT_EQ(after.Owner, before.Owner);
    EXPECT_EQ(after.Group, before.Group);
    if (r.Kept) {
      EXPECT_EQ(dialogs.Requests().size(), 0u);
      EXPECT_EQ(after.Mode, before.Mode);
      EXPECT_EQ(after.List, before.List);
      EXPECT_EQ(after.Note, "shared");
    } else {
      ASSERT_EQ(dialogs.Requests().size(), 1u);
      EXPECT_NE(dialogs.Requests()[0].Text.find("could not keep its access control list"), std::string::npos)
          << dialogs.Requests()[0].Text;
      EXPECT_EQ(after.Mode, 0600u);
    }
  }
}

// A folder that refuses writes, read-only or full: Save and Save As say why and keep the old file
// and the project on screen, under its old name.
TEST_F(Reliability, SavesIntoARefusingFolderSayWhyAndKeepEverything) {
  if (!UnderFaultShim()) return;
  const std::string shelf = Path("shelf");
  fs::create_directories(shelf);
  Copy("complete.onx", "shelf/project.onx");
  const std::string project = fs::canonical(shelf + "/project.onx").string();
  const std::string before = Read("shelf/project.onx");
  // A full disk lets files be made, then refuses their data.
  struct {
    const char* Errno;
    const char* Ops;
    const char* Says;
  } faults[] = {{"EROFS", "", "Read-only file system"}, {"ENOSPC", "write", "No space left on device"}};
  struct {
    const char* What;
    std::function<void(TScriptedDialogs&)> Save;
  } saves[] = {
      {"Save", [this](TScriptedDialogs& D) {
         D.Answer(IDOK);
         form->Save1->Click();
       }},
      {"Save As", [&](TScriptedDialogs& D) {
         D.AnswerFile(fs::canonical(shelf).string() + "/copy.onx");
         D.Answer(IDOK);
         form->SaveAs1->Click();
       }},
  };
  Open("complete.onx");
  form->OpenProjectFile(project);
  for (auto& f : faults)
    for (auto& s : saves) {
      SCOPED_TRACE(std::string(s.What) + " / " + f.Errno);
      TScriptedDialogs dialogs;
      {
        TFaultScope fault({{"QUENLOW_FAULT_DIR", fs::canonical(shelf).string()}, {"QUENLOW_FAULT_ERRNO", f.Errno},
                           {"QUENLOW_FAULT_OPS", f.Ops}});
        s.Save(dialogs);
      }
      EXPECT_EQ(dialogs.Pending(), 0u);
      ASSERT_FALSE(dialogs.Requests().empty());
      const std::string& said = dialogs.Requests().back().Text;
      EXPECT_TRUE(StartsWith(said, "The Project can not be saved!")) << said;
      EXPECT_NE(said.find(f.Says), std::string::npos) << said;
      EXPECT_EQ(Read("shelf/project.onx"), before);
      EXPECT_EQ(std::distance(fs::directory_iterator(shelf), fs::directory_iterator()), 1) << "a file left behind";
      EXPECT_EQ(form->ProjectFileName, project);
      EXPECT_GT(Nodes(), 0);
    }
  // The folder writable again, the same project saves.
  TScriptedDialogs dialogs;
  form->Save1->Click();
  EXPECT_EQ(dialogs.Requests().size(), 0u);
}

// A disk failing part way through a project: opening it says why and keeps the project on screen,
// never showing the part that was read.
TEST_F(Reliability, AProjectThatFailsToReadSaysWhyAndKeepsTheOneOnScreen) {
  if (!UnderFaultShim()) return;
  Copy("complete.onx", "failing.onx");
  const std::string failing = fs::canonical(Path("failing.onx")).string();
  Open("complete.onx");
  const int nodes = Nodes();
  TScriptedDialogs dialogs;
  dialogs.AnswerFile(failing);
  dialogs.Answer(mrOk);
  {
    TFaultScope fault({{"QUENLOW_FAULT_READ_FILE", failing}, {"QUENLOW_FAULT_READ_AFTER", "200"}});
    form->Open1->Click();
  }
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  const std::string said = dialogs.Requests()[1].Text;
  EXPECT_TRUE(StartsWith(said, "File " + failing + " cannot be loaded!\r\n")) << said;
  EXPECT_NE(said.find("Input/output error"), std::string::npos) << said;
  EXPECT_EQ(Nodes(), nodes);
  EXPECT_EQ(form->ProjectFileName, "complete.onx");
}

}  // namespace
