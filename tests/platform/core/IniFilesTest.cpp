#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"

namespace {

std::string Dir(const std::string& name) {
  std::string d = std::string(std::getenv("HOME")) + "/" + name;
  ForceDirectories(d);
  return d;
}

void WriteText(const std::string& f, const std::string& s) { WriteFileBytesAtomic(f, s); }

TEST(IniFile, MissingFileAndKeysGiveDefaults) {
  TIniFile ini(Dir("ini1") + "/absent.ini");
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
  std::string f = Dir("ini2") + "/t.ini";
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
  std::string f = Dir("ini3") + "/w.ini";
  WriteText(f, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  TIniFile ini(f);
  ini.WriteString("a", "X", "one");      // existing key, other case
  ini.WriteString("A", "z", " padded ");  // new key, read back trimmed
  ini.WriteInteger("New", "n", -5);
  ini.WriteBool("New", "b", true);
  ini.WriteString("New", "evil", "a\nb=c\r[Z]");  // stays on one line
  TIniFile again(f);
  EXPECT_EQ(again.ReadString("A", "x", ""), "one");
  EXPECT_EQ(again.ReadString("A", "z", ""), "padded");
  EXPECT_EQ(again.ReadInteger("new", "N", 0), -5);
  EXPECT_TRUE(again.ReadBool("new", "b", false));
  EXPECT_EQ(again.ReadString("New", "evil", ""), "a b=c [Z]");
  EXPECT_FALSE(again.SectionExists("Z"));
  std::string text = ReadFileBytes(f);
  EXPECT_EQ(text.find("; keep me\n[A]\nx=one\nz= padded \n\n[B]\ny=2\n"), 0u) << text;
  again.DeleteKey("b", "Y");
  EXPECT_EQ(again.ReadString("B", "y", "gone"), "gone");
  again.EraseSection("a");
  TStringList l;
  again.ReadSections(&l);
  EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"B", "New"}));
}

TEST(IniFile, FailedWriteNamesTheFileAndKeepsIt) {
  std::string d = Dir("ini4");
  // A folder that does not exist, and a name that is a folder, fail even for root.
  TIniFile nowhere(d + "/missing/x.ini");
  try {
    nowhere.WriteString("S", "k", "v");
    ADD_FAILURE() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message, "Unable to write to " + d + "/missing/x.ini");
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
    EXPECT_EQ(e.Message, "Unable to write to " + f);
  }
  chmod(d.c_str(), 0755);
  EXPECT_EQ(ReadFileBytes(f), "[S]\nk=old\n");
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
  std::string base = Dir("fold");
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
