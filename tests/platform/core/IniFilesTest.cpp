#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "support/TestSupport.h"

namespace {

void WriteText(const std::string& f, const std::string& s) { WriteFileBytesAtomic(f, s); }

TEST(IniFile, MissingFileAndKeysGiveDefaults) {
  TIniFile ini(HomeDir("ini1") + "/absent.ini");
  EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("S", "K", 7), 7);
  EXPECT_TRUE(ini.ReadBool("S", "K", true));
  TStringList l;
  ini.ReadSections(&l);
  EXPECT_EQ(l.GetCount(), 0);
  ini.EraseSection("S");  // nothing to erase: no file is made
  EXPECT_FALSE(FileExists(ini.GetFileName()));
}

TEST(IniFile, ReadsTolerantly) {
  std::string f = HomeDir("ini2") + "/t.ini";
  WriteText(f,
            "stray=before any section\r\n"
            "; comment\r\n"
            "[ History Files ]\r\n"
            "  1 =  /a/b.onx  \r\n"
            "\r\n"
            "garbage line\r\n"
            "=novalue\r\n"
            "2=\r\n"
            "q=\"quoted\"\r\n"
            "n=0x10\r\n"
            "bad=12a\r\n"
            "[other]\n"
            "1=x\n"
            "[HISTORY files]\n"
            "1=second section ignored\n");
  TIniFile ini(f);
  struct { const char* Section; const char* Key; const char* Want; } cases[] = {
      {"history files", "1", "/a/b.onx"}, {"History Files", " 1 ", "/a/b.onx"}, {"History Files", "2", ""},
      {"History Files", "q", "quoted"},   {"History Files", "3", "def"},       {"Missing", "1", "def"},
      {"Other", "1", "x"},                {"", "stray", "def"}};
  for (auto& c : cases) EXPECT_EQ(ini.ReadString(c.Section, c.Key, "def"), c.Want) << c.Section << "/" << c.Key;
  EXPECT_EQ(ini.ReadInteger("History Files", "n", 0), 16);
  EXPECT_EQ(ini.ReadInteger("History Files", "bad", -1), -1);
  TStringList l;
  ini.ReadSections(&l);
  EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"History Files", "other"}));
  ini.ReadSection("history files", &l);
  EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"1", "2", "q", "n", "bad"}));
  ini.ReadSectionValues("other", &l);
  EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"1=x"}));
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_TRUE(ini.ValueExists("other", "1"));
  EXPECT_FALSE(ini.ValueExists("other", "2"));
}

TEST(IniFile, WriteRoundTripKeepsTheRest) {
  std::string f = HomeDir("ini3") + "/w.ini";
  WriteText(f, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  TIniFile ini(f);
  ini.WriteString("a", "X", "one");      // existing key, other case
  ini.WriteString("A", "z", " padded ");  // new key, outer blanks kept by quotes
  ini.WriteInteger("New", "n", -5);
  ini.WriteBool("New", "b", true);
  ini.WriteString("New", "evil", "a\nb=c\r[Z]");  // stays on one line, reads back as written
  TIniFile again(f);
  EXPECT_EQ(again.ReadString("A", "x", ""), "one");
  EXPECT_EQ(again.ReadString("A", "z", ""), " padded ");
  EXPECT_EQ(again.ReadInteger("new", "N", 0), -5);
  EXPECT_TRUE(again.ReadBool("new", "b", false));
  EXPECT_EQ(again.ReadString("New", "evil", ""), "a\nb=c\r[Z]");
  EXPECT_FALSE(again.SectionExists("Z"));
  std::string text = ReadFileBytes(f);
  // A value with a line break marks the file as one with escapes, at its head.
  EXPECT_EQ(text.find("; values beginning with \\: are escaped\n; keep me\n[A]\nx=one\nz=\" padded \"\n\n[B]\ny=2\n"), 0u) << text;
  again.DeleteKey("b", "Y");
  EXPECT_EQ(again.ReadString("B", "y", "gone"), "gone");
  again.EraseSection("a");
  TStringList l;
  again.ReadSections(&l);
  EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"B", "New"}));
}

TEST(IniFile, FailedWriteNamesTheFileAndKeepsIt) {
  std::string d = HomeDir("ini4");
  // A folder that does not exist, and a name that is a folder, fail even for root.
  TIniFile nowhere(d + "/missing/x.ini");
  try {
    nowhere.WriteString("S", "k", "v");
    ADD_FAILURE() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message.rfind("Unable to write to " + d + "/missing/x.ini: ", 0), 0u) << e.Message;
    EXPECT_NE(e.Message.find("No such file or directory"), std::string::npos) << e.Message;
  }
  ForceDirectories(d + "/adir.ini");
  EXPECT_THROW(TIniFile(d + "/adir.ini").WriteString("S", "k", "v"), EIniFileException);
  EXPECT_TRUE(DirectoryExists(d + "/adir.ini"));

  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  std::string f = d + "/ro.ini";
  WriteText(f, "[S]\nk=old\n");
  chmod(d.c_str(), 0555);
  TIniFile ini(f);
  try {
    ini.WriteString("S", "k", "new");
    ADD_FAILURE() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message.rfind("Unable to write to " + f + ": ", 0), 0u) << e.Message;
  }
  chmod(d.c_str(), 0755);
  EXPECT_EQ(ReadFileBytes(f), "[S]\nk=old\n");
}

TEST(IniFile, WriteBackKeepsEveryValueAsRead) {
  std::string f = HomeDir("ini5") + "/q.ini";
  const std::string text = "\xEF\xBB\xBF[S]\nz = \" spaced \"\nq=\"\"abc\"\"\ns='single'\nplain=a \"b\"\n";
  WriteText(f, text);
  TIniFile ini(f);
  const char* keys[] = {"z", "q", "s", "plain"};
  std::vector<std::string> before;
  for (const char* k : keys) before.push_back(ini.ReadString("S", k, "?"));
  EXPECT_EQ(before, (std::vector<std::string>{" spaced ", "\"abc\"", "single", "a \"b\""}));
  // Writing each value back, and writing another key, changes none of them.
  for (size_t i = 0; i < before.size(); ++i) ini.WriteString("S", keys[i], before[i]);
  ini.WriteString("S", "other", "1");
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ini.ReadString("S", keys[i], "?"), before[i]) << keys[i];
  std::string after = ReadFileBytes(f);
  EXPECT_EQ(after.rfind("\xEF\xBB\xBF[S]\n", 0), 0u) << "the byte-order mark is written back";

  // Any one-line value reads back as written.
  const std::string values[] = {" lead", "trail\t", "  ", "\"x\"", "'y'", "\"", "'", "\"half", "half'",
                                "\"a\" and \"b\"", "\" mixed '", "", "=", ";not a comment", "[not a section]"};
  for (const std::string& v : values) {
    ini.WriteString("T", "v", v);
    EXPECT_EQ(TIniFile(f).ReadString("T", "v", "?"), v) << "[" << v << "]";
  }
}

// Values a line cannot carry as they stand (line breaks, NUL, the escape mark itself) read back
// as written, also after a write of another key; a file written before reads as it always did.
TEST(IniFile, EveryValueReadsBackAsWritten) {
  const std::string f = HomeDir("ini7") + "/v.ini";
  const std::string values[] = {std::string("a\0b", 3), "two\nlines", "cr\rlf\r\n", "\n lead and trail \n",
                                "\\:", "\\:a\\nb", "\\n", "C:\\new\\r", std::string("\0", 1), "\"\n\""};
  for (const std::string& v : values) {
    SCOPED_TRACE(v);
    TIniFile ini(f);
    ini.WriteString("S", "v", v);
    ini.WriteString("S", "w", "1");
    EXPECT_EQ(TIniFile(f).ReadString("S", "v", "?"), v);
    TStringList l;
    TIniFile(f).ReadSection("S", &l);
    EXPECT_EQ(l.GetCount(), 2);
  }
  // Files written before the escapes: every value reads as it always did, also one that begins
  // with the mark, before and after a value with a line break is written into the file.
  const std::string old[] = {"C:\\new\\table", "\\:\\q", "\\:abc", "\\:a\\nb", "\\:", "\\:\\\\", "\\:\\0", "\"\\:x\"", "\\n"};
  std::string text = "[S]\n";
  for (size_t i = 0; i < std::size(old); ++i) text += "k" + std::to_string(i) + "=" + old[i] + "\n";
  auto ExpectOld = [&](const std::string& When) {
    for (size_t i = 0; i < std::size(old); ++i) {
      const std::string want = old[i].front() == '"' ? old[i].substr(1, old[i].size() - 2) : old[i];
      EXPECT_EQ(TIniFile(f).ReadString("S", "k" + std::to_string(i), "?"), want) << When << ": " << old[i];
    }
  };
  WriteText(f, text);
  ExpectOld("as written before");
  TIniFile(f).WriteString("S", "plain", "\\:one line");
  ExpectOld("after a one-line value");
  TIniFile(f).WriteString("S", "lines", "two\nlines");
  ExpectOld("after a value with a line break");
  EXPECT_EQ(TIniFile(f).ReadString("S", "plain", "?"), "\\:one line");
  EXPECT_EQ(TIniFile(f).ReadString("S", "lines", "?"), "two\nlines");
}

// A name the format cannot hold is refused with a reason, and the file stays as it was: it would
// otherwise be written, read back as the default, and written once more at every save.
TEST(IniFile, NamesTheFormatCannotHoldAreRefused) {
  const std::string f = HomeDir("ini8") + "/n.ini";
  WriteText(f, "[S]\nk=1\n");
  struct { std::string Section, Key, Says; } cases[] = {
      {"S", "a=b", "holds \"=\""},
      {"S", ";k", "starts with"},
      {"S", "[k", "starts with"},
      {"S", "", "is empty"},
      {"S", "  ", "is empty"},
      {"S", "two\nlines", "line break"},
      {"S", std::string("n\0ul", 4), "line break or NUL"},
      {"a]b", "k", "holds \"]\""},
      {"two\nlines", "k", "line break"},
      {"S\r", "k", "line break"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("[" + c.Section + "] " + c.Key);
    try {
      TIniFile(f).WriteString(c.Section, c.Key, "v");
      ADD_FAILURE() << "written";
    } catch (const Exception& e) {
      EXPECT_TRUE(dynamic_cast<const EIniFileException*>(&e)) << e.Message;
      EXPECT_NE(e.Message.find(c.Says), std::string::npos) << e.Message;
    }
    EXPECT_EQ(ReadFileBytes(f), "[S]\nk=1\n");
  }
  // Names that the format holds, odd as they are, read back.
  const std::pair<std::string, std::string> fine[] = {{"a[b", "k]"}, {"", "x;y"}, {"; s", "k\"q\""}, {"S", " spaced "}};
  for (auto& n : fine) {
    TIniFile(f).WriteString(n.first, n.second, "v");
    TIniFile(f).WriteString(n.first, n.second, "w");
    EXPECT_EQ(TIniFile(f).ReadString(n.first, n.second, "?"), "w") << n.first << "/" << n.second;
  }
}

TEST(IniFile, FileThatCannotBeReadIsNeverWrittenOver) {
  std::string d = HomeDir("ini6");
  // A named pipe and a loop of links are there but cannot be read, even by root.
  std::string fifo = d + "/pipe.ini", loop = d + "/loop.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
  for (const std::string& f : {fifo, loop}) {
    SCOPED_TRACE(f);
    TIniFile ini(f);
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
    for (int op = 0; op < 3; ++op) {
      try {
        if (op == 0) ini.WriteString("S", "k", "v");
        if (op == 1) ini.EraseSection("S");
        if (op == 2) ini.DeleteKey("S", "k");
        ADD_FAILURE() << "written";
      } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message.rfind("Unable to write to " + f + ": the file cannot be read: ", 0), 0u) << e.Message;
      }
    }
    struct stat st;
    ASSERT_EQ(lstat(f.c_str(), &st), 0);
    EXPECT_TRUE(f == fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
  }
  // A read-only file is kept as it is.
  std::string ro = d + "/ro.ini";
  WriteText(ro, "[S]\nk=old\n");
  chmod(ro.c_str(), 0444);
  EXPECT_THROW(TIniFile(ro).WriteString("S", "k", "new"), EIniFileException);
  EXPECT_EQ(ReadFileBytes(ro), "[S]\nk=old\n");
  if (geteuid() != 0) {
    std::string hidden = d + "/hidden.ini";
    WriteText(hidden, "[S]\nk=old\n");
    chmod(hidden.c_str(), 0200);
    EXPECT_THROW(TIniFile(hidden).WriteString("S", "n", "new"), EIniFileException);
    chmod(hidden.c_str(), 0600);
    EXPECT_EQ(ReadFileBytes(hidden), "[S]\nk=old\n");
  }
  // The registry's file is guarded the same way.
  std::string reg = RegistryFileName(HKEY_CURRENT_USER);
  ForceDirectories(ExtractFileDir(reg));
  ASSERT_EQ(mkfifo(reg.c_str(), 0644), 0);
  TRegistry r;
  EXPECT_FALSE(r.OpenKey("\\Software\\Pipe", true));
  struct stat st;
  ASSERT_EQ(stat(reg.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  unlink(reg.c_str());
}

// Both stores read back every value after a batch of writes (written in one go at its end, seen
// by reads meanwhile) and after another process changed the file in place, also while a batch
// of their own was open: what the other process wrote stays beside the batch's changes.
TEST(IniFile, StoresReadBackEveryValueAfterABatchAndAnotherWriter) {
  struct Store {
    const char* Name;
    std::function<std::unique_ptr<TCustomIniFile>()> Open;
    std::function<std::string()> File;
  };
  const std::string f = HomeDir("ini9") + "/batch.ini";
  const Store Stores[] = {
      {"ini file", [&] { return std::unique_ptr<TCustomIniFile>(new TIniFile(f)); }, [&] { return f; }},
      {"registry", [] { return std::unique_ptr<TCustomIniFile>(new TRegistryIniFile("Software\\Quenlow\\Batch")); },
       [] { return RegistryFileName(HKEY_CURRENT_USER); }},
  };
  // Values of one width, so that another process can change one without changing the size.
  auto Value = [](int k) {
    char b[16];
    std::snprintf(b, sizeof b, "value-%04d", k);
    return std::string(b);
  };
  const char* Sections[] = {"Columns", "Toolbar", "Other"};
  constexpr int N = 300;
  // Another process replaces one value in place, the file's size kept.
  auto ChangeElsewhere = [](const std::string& File, const std::string& From, const std::string& To) {
    const std::string Text = ReadFileBytes(File);
    const size_t At = Text.find(From);
    ASSERT_NE(At, std::string::npos);
    const pid_t Child = fork();
    if (Child == 0) {
      const int Fd = ::open(File.c_str(), O_WRONLY);
      const bool Ok = Fd >= 0 && pwrite(Fd, To.data(), To.size(), static_cast<off_t>(At)) == static_cast<ssize_t>(To.size());
      _exit(Ok ? 0 : 1);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  };
  for (const Store& St : Stores) {
    SCOPED_TRACE(St.Name);
    std::unique_ptr<TCustomIniFile> S = St.Open();
    S->WriteString("Other", "before", "1");
    const std::string Before = ReadFileBytes(St.File());
    S->BeginUpdate();
    for (int k = 0; k < N; ++k) S->WriteString(Sections[k % 3], "k" + std::to_string(k), Value(k));
    S->WriteString("Other", "spaced", "  two\nlines  ");
    S->DeleteKey("Other", "before");
    EXPECT_EQ(S->ReadString("Columns", "k3", "?"), Value(3)) << "reads see the batch";
    EXPECT_EQ(S->ReadString("Other", "before", "gone"), "gone");
    EXPECT_EQ(ReadFileBytes(St.File()), Before) << "nothing written before the batch ends";
    S->EndUpdate();
    EXPECT_NE(ReadFileBytes(St.File()), Before);
    auto ReadsBack = [&](TCustomIniFile& R, int Changed, const std::string& Now) {
      for (int k = 0; k < N; ++k)
        ASSERT_EQ(R.ReadString(Sections[k % 3], "k" + std::to_string(k), "?"), k == Changed ? Now : Value(k)) << k;
      EXPECT_EQ(R.ReadString("Other", "spaced", "?"), "  two\nlines  ");
      EXPECT_EQ(R.ReadString("Other", "before", "gone"), "gone");
    };
    ReadsBack(*S, -1, "");
    ReadsBack(*St.Open(), -1, "");
    // The parse is kept once the file has aged; another process's change is read all the same.
    usleep(120000);
    ReadsBack(*S, -1, "");
    ChangeElsewhere(St.File(), Value(7), "VALUE-0007");
    ReadsBack(*S, 7, "VALUE-0007");
    // A batch open meanwhile writes its changes over the file as the other process left it.
    usleep(120000);
    S->BeginUpdate();
    S->WriteString("Toolbar", "k8", "eight");
    ReadsBack(*S, 7, "VALUE-0007");
    ChangeElsewhere(St.File(), Value(9), "VALUE-0009");
    S->EndUpdate();
    std::unique_ptr<TCustomIniFile> Fresh = St.Open();
    EXPECT_EQ(Fresh->ReadString("Toolbar", "k8", "?"), "eight");
    EXPECT_EQ(Fresh->ReadString("Columns", "k9", "?"), "VALUE-0009");
    EXPECT_EQ(Fresh->ReadString("Toolbar", "k7", "?"), "VALUE-0007");
    // A batch left open is written as its object goes.
    S->BeginUpdate();
    S->WriteString("Other", "last", "1");
    S.reset();
    EXPECT_EQ(St.Open()->ReadString("Other", "last", "?"), "1");
  }
  TRegistry().DeleteKey("\\Software\\Quenlow\\Batch");
}

TEST(Registry, RoundTripUnderTheConfigFolder) {
  {
    TRegistry r;
    ASSERT_FALSE(r.OpenKey("\\Software\\Quenlow\\Grid", false));
    ASSERT_TRUE(r.OpenKey("\\Software\\Quenlow\\Grid", true));
    r.WriteInteger("Col0", 64);
    r.WriteString("Title", "T\xC3\xADtulo");
    r.WriteBool("On", true);
    EXPECT_THROW(r.ReadInteger("Title"), ERegistryException);
    EXPECT_THROW(r.ReadInteger("Missing"), ERegistryException);
  }
  EXPECT_TRUE(FileExists(GetUserConfigFolder() + "/registry/HKEY_CURRENT_USER.ini"));
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\software\\quenlow\\grid"));
  EXPECT_EQ(r.ReadInteger("col0"), 64);
  EXPECT_EQ(r.ReadString("Title"), "T\xC3\xADtulo");
  EXPECT_TRUE(r.ReadBool("On"));
  TStringList names;
  r.GetValueNames(&names);
  EXPECT_EQ(names.GetCount(), 3);
  ASSERT_TRUE(r.OpenKey("\\Software", false));
  r.GetKeyNames(&names);
  EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"Quenlow"}));

  TRegIniFile ri("Software\\Quenlow");
  EXPECT_EQ(ri.ReadInteger("Grid", "Col0", 0), 64);
  ri.WriteString("Toolbar", "Pos", "3");
  TRegistryIniFile ri2("Software\\Quenlow");
  EXPECT_EQ(ri2.ReadString("toolbar", "pos", ""), "3");
  TStringList secs;
  ri2.ReadSections(&secs);
  EXPECT_EQ(secs.ToVector(), (std::vector<std::string>{"Grid", "Toolbar"}));
  ri2.EraseSection("Grid");
  EXPECT_EQ(ri2.ReadInteger("Grid", "Col0", -1), -1);
  EXPECT_TRUE(r.DeleteKey("\\Software"));
  EXPECT_FALSE(r.KeyExists("\\Software\\Quenlow"));
}

// A value name the registry file would store as another value's name is refused before anything
// changes, in both interfaces; reading it finds nothing, so the other value is never taken for it.
TEST(Registry, ValueNamesThatWouldOverwriteAnotherAreRefused) {
  const struct {
    const char* Name;
    const char* Other;  // the value it would overwrite
  } Cases[] = {{"@", ""}, {" a", "a"}, {"a ", "a"}, {"\ta", "a"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string("\"") + C.Name + "\"");
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Quenlow\\Names", true));
    r.WriteString(C.Other, "kept");
    EXPECT_THROW(r.WriteString(C.Name, "other"), ERegistryException);
    EXPECT_EQ(r.ReadString(C.Other), "kept");
    EXPECT_FALSE(r.ValueExists(C.Name));
    EXPECT_EQ(r.ReadString(C.Name), "");
    EXPECT_FALSE(r.DeleteValue(C.Name));
    EXPECT_EQ(r.ReadString(C.Other), "kept");

    TRegistryIniFile ri("Software\\Quenlow");
    EXPECT_THROW(ri.WriteString("Names", C.Name, "other"), ERegistryException);
    EXPECT_EQ(ri.ReadString("Names", C.Name, "none"), "none");
    ri.DeleteKey("Names", C.Name);
    EXPECT_EQ(ri.ReadString("Names", C.Other, "none"), "kept");
    EXPECT_TRUE(r.DeleteKey("\\Software"));
  }
}

TEST(Folders, ConfigAndPaths) {
  EXPECT_EQ(GetAppDataFolder(), std::string(std::getenv("XDG_CONFIG_HOME")));
  EXPECT_EQ(GetUserConfigFolder(), GetAppDataFolder() + "/Quenlow");
  EXPECT_EQ(GetProgramFilesFolder(), std::getenv("QUENLOW_PROGRAM_FILES") ? std::getenv("QUENLOW_PROGRAM_FILES") : "/opt");
  struct { const char* In; const char* Path; const char* Name; const char* Ext; } cases[] = {
      {"/a/b/c.txt", "/a/b/", "c.txt", ".txt"}, {"c", "", "c", ""}, {"/a.b/c", "/a.b/", "c", ""},
      {"/x/", "/x/", "", ""}, {"f.tar.gz", "", "f.tar.gz", ".gz"}};
  for (auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.In), c.Path) << c.In;
    EXPECT_EQ(ExtractFileName(c.In), c.Name) << c.In;
    EXPECT_EQ(ExtractFileExt(c.In), c.Ext) << c.In;
  }
  EXPECT_EQ(ChangeFileExt("/p/app", ".INI"), "/p/app.INI");
  EXPECT_EQ(ChangeFileExt("/p/a.exe", ".INI"), "/p/a.INI");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
  std::string base = HomeDir("fold");
  EXPECT_TRUE(ForceDirectories(base + "/x/y/z"));
  EXPECT_TRUE(DirectoryExists(base + "/x/y/z"));
  EXPECT_FALSE(CreateDir(base + "/q/r"));  // one level only
  EXPECT_TRUE(CreateDir(base + "/q"));
  EXPECT_FALSE(FileExists(base + "/q"));
  std::string old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(base));
  EXPECT_EQ(GetCurrentDir(), base);
  EXPECT_EQ(ExpandFileName("x"), base + "/x");
  SetCurrentDir(old);
  EXPECT_TRUE(FileExists(GetExecutablePath()));
  EXPECT_EQ(GetExecutableFolder(), ExtractFilePath(GetExecutablePath()));
  EXPECT_EQ(GetExecutableFolder().back(), '/');
}

}  // namespace
