// Opening and saving files: special files never hang or get replaced, a save goes through
// symbolic links and never over a read-only file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <iostream>

#include "platform/core/Classes.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "support/TestSupport.h"

namespace {

// Fails the test (by ending the process) instead of waiting for ever on a named pipe.
struct Watchdog {
  Watchdog() { alarm(20); }
  ~Watchdog() { alarm(0); }
};

std::string Kind(const std::string& f) {
  struct stat st;
  if (lstat(f.c_str(), &st) != 0) return "missing";
  return S_ISLNK(st.st_mode) ? "link" : S_ISFIFO(st.st_mode) ? "fifo" : S_ISDIR(st.st_mode) ? "dir" : "file";
}

TEST(Files, PipesDevicesAndFoldersAreRefusedAtOnce) {
  Watchdog w;
  std::string d = HomeDir("special");
  std::string fifo = d + "/pipe.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct { std::string Name, Says; } targets[] = {
      {fifo, "named pipe"}, {"/dev/null", "device"}, {d, "Is a directory"}};
  struct { const char* What; std::function<void(const std::string&)> Open; } openers[] = {
      {"ReadFileBytes", [](const std::string& f) { ReadFileBytes(f); }},
      {"stream read", [](const std::string& f) { TFileStream s(f, fmOpenRead); }},
      {"stream write", [](const std::string& f) { TFileStream s(f, fmOpenWrite); }},
      {"stream create", [](const std::string& f) { TFileStream s(f, fmCreate); }},
      {"memory stream", [](const std::string& f) { TMemoryStream m; m.LoadFromFile(f); }},
      {"string list", [](const std::string& f) { TStringList l; l.LoadFromFile(f); }},
      {"save", [](const std::string& f) { WriteFileBytesAtomic(f, "x"); }},
  };
  for (auto& t : targets)
    for (auto& o : openers) {
      SCOPED_TRACE(t.Name + " / " + o.What);
      try {
        o.Open(t.Name);
        ADD_FAILURE() << "opened";
      } catch (const Exception& e) {
        EXPECT_NE(e.Message.find(t.Says), std::string::npos) << e.Message;
        EXPECT_NE(e.Message.find(t.Name), std::string::npos) << e.Message;
      }
    }
  EXPECT_EQ(Kind(fifo), "fifo");
  EXPECT_EQ(Kind(d), "dir");
}

// A file that states no size is measured before it is kept; one that ends within the limit is
// still read whole, and one past the limit is refused naming it.
TEST(Files, AFileStatingNoSizeIsReadWholeWithinTheLimit) {
  const std::string F = "/proc/kallsyms";  // megabytes, fixed while the system runs, stating 0
  std::ifstream In(F, std::ios::binary);
  const std::string Expected((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  struct stat st;
  if (Expected.size() < (size_t(2) << 20) || stat(F.c_str(), &st) != 0 || st.st_size != 0)
    GTEST_SKIP() << "no large file stating no size here";
  std::string Bytes, Reason;
  ASSERT_TRUE(ReadWholeFile(F, Bytes, Reason, Expected.size() + 4096)) << Reason;
  EXPECT_EQ(Bytes, Expected);
  EXPECT_FALSE(ReadWholeFile(F, Bytes, Reason, Expected.size() / 2, "a test"));
  EXPECT_EQ(Reason, "It is larger than " + std::to_string(Expected.size() / 2) + " bytes, the limit of a test");
  EXPECT_EQ(Bytes, "");
}

TEST(Files, SaveRefusesReadOnlyFilesForEveryone) {
  std::string f = HomeDir("ro") + "/locked.txt";
  WriteFileBytesAtomic(f, "kept");
  chmod(f.c_str(), 0444);
  try {
    WriteFileBytesAtomic(f, "new");
    ADD_FAILURE() << "saved over a read-only file";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message.find("read-only"), std::string::npos) << e.Message;
  }
  EXPECT_EQ(ReadFileBytes(f), "kept");
  struct stat st;
  stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  // Any write bit lets the owner save; the mode is kept.
  chmod(f.c_str(), 0640);
  WriteFileBytesAtomic(f, "new");
  stat(f.c_str(), &st);
  EXPECT_EQ(ReadFileBytes(f), "new");
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Files, SaveWritesThroughSymbolicLinks) {
  std::string real = HomeDir("links/real"), at = HomeDir("links/at");
  WriteFileBytesAtomic(real + "/target.txt", "old");
  chmod((real + "/target.txt").c_str(), 0600);
  struct { const char* Link; std::string To; std::string Target; } cases[] = {
      {"abs", real + "/target.txt", real + "/target.txt"},
      {"rel", "../real/target.txt", real + "/target.txt"},
      {"chain", at + "/abs", real + "/target.txt"},     // a link to a link
  };
  int n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.Link);
    std::string link = at + "/" + c.Link;
    ASSERT_EQ(symlink(c.To.c_str(), link.c_str()), 0);
    std::string text = "saved " + std::to_string(++n);
    WriteFileBytesAtomic(link, text);
    EXPECT_EQ(Kind(link), "link");
    EXPECT_EQ(ReadFileBytes(c.Target), text);
  }
  struct stat st;
  stat((real + "/target.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "the target keeps its mode";
  // Nothing but the links and the targets is left behind.
  size_t entries = 0;
  for (const std::string& f : {at, real})
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(f)) ++entries;
  EXPECT_EQ(entries, 4u);
  // A loop of links is refused and stays.
  symlink((at + "/loop2").c_str(), (at + "/loop1").c_str());
  symlink((at + "/loop1").c_str(), (at + "/loop2").c_str());
  EXPECT_THROW(WriteFileBytesAtomic(at + "/loop1", "x"), EFCreateError);
  EXPECT_EQ(Kind(at + "/loop1"), "link");
}

// Links a save must not follow: one that leads to no file (the save would create a file where
// the link says) and one that another user planted in a sticky folder everybody may write to
// (the kernel refuses to follow those on open). Each is refused, the link stays, and the file it
// names is untouched. Links the user made there are followed as anywhere.
TEST(Files, SaveRefusesLinksItMustNotFollow) {
  std::string shared = HomeDir("sticky"), home = HomeDir("victim");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string keys = home + "/authorized_keys";
  WriteFileBytesAtomic(keys, "ssh-ed25519 AAAA mine");
  const bool root = geteuid() == 0;
  struct Case {
    const char* Name;
    std::string To;
    uid_t Owner;  // of the link
    const char* Says;
  } refused[] = {
      {"dangling.onx", home + "/created-by-save", geteuid(), "does not exist"},
      {"planted.onx", keys, root ? 12345u : geteuid(), "another user"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.Name);
    if (c.Owner == geteuid() && std::string(c.Says) == "another user") {
      std::cout << "[  SKIPPED ] a link of another user needs root to make\n";
      continue;
    }
    const std::string link = shared + "/" + c.Name;
    ASSERT_EQ(symlink(c.To.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.Owner, static_cast<gid_t>(-1)), 0);
    try {
      WriteFileBytesAtomic(link, "<project/>\nssh-ed25519 AAAA attacker");
      ADD_FAILURE() << "saved through the link";
    } catch (const EFCreateError& e) {
      EXPECT_NE(e.Message.find(c.Says), std::string::npos) << e.Message;
      EXPECT_NE(e.Message.find(link), std::string::npos) << e.Message;
    }
    EXPECT_EQ(Kind(link), "link");
  }
  EXPECT_EQ(ReadFileBytes(keys), "ssh-ed25519 AAAA mine");
  EXPECT_EQ(Kind(home + "/created-by-save"), "missing");
  // The user's own link in the same folder, and another user's link in a folder that is not
  // shared, are followed.
  const std::string own = shared + "/own.onx";
  ASSERT_EQ(symlink(keys.c_str(), own.c_str()), 0);
  WriteFileBytesAtomic(own, "own");
  EXPECT_EQ(ReadFileBytes(keys), "own");
  if (root) {
    const std::string other = home + "/other.onx";
    ASSERT_EQ(symlink(keys.c_str(), other.c_str()), 0);
    ASSERT_EQ(lchown(other.c_str(), 12345, static_cast<gid_t>(-1)), 0);
    WriteFileBytesAtomic(other, "through a link in a folder of one's own");
    EXPECT_EQ(ReadFileBytes(keys), "through a link in a folder of one's own");
  }
  chmod(shared.c_str(), 0755);
}

// A new file is for the user alone (it may hold passwords, and the key to them is in the
// program); a file that is there keeps its mode, without set-user-ID and set-group-ID.
TEST(Files, NewFilesArePrivateAndReplacementsDropSetIdBits) {
  const std::string d = HomeDir("modes");
  const mode_t old = umask(022);
  struct { const char* Name; mode_t Before; mode_t After; } cases[] = {
      {"new.ini", 0, 0600},        {"shared.ini", 0644, 0644}, {"setuid.ini", 04755, 0755},
      {"setgid.ini", 02750, 0750}, {"both.ini", 06700, 0700},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string f = d + "/" + c.Name;
    if (c.Before) {
      WriteFileBytesAtomic(f, "[a]\n");
      ASSERT_EQ(chmod(f.c_str(), c.Before), 0);
    }
    TIniFile(f).WriteString("a", "b", "c");
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.After);
  }
  // The folder for the settings.
  const std::string folder = d + "/config/Quenlow";
  ASSERT_TRUE(ForceDirectories(folder, PrivateFolderMode));
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  umask(old);
}

// Settings are small: an INI file that never ends (a link to /proc/self/pagemap states a size
// of 0) or is merely huge is read up to a limit, counted as read; reading gives the defaults,
// and a write refuses, naming the file, without replacing it.
TEST(Files, IniReadsStopAtTheLimit) {
  const std::string d = HomeDir("bigini");
  const std::string pagemap = d + "/pagemap.ini", huge = d + "/huge.ini";
  ASSERT_EQ(symlink("/proc/self/pagemap", pagemap.c_str()), 0);
  {
    std::string head = "[a]\nb=from the file\n";
    WriteFileBytesAtomic(huge, head);
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(MaxIniFileSize) + 1), 0);
  }
  for (const std::string& f : {pagemap, huge}) {
    SCOPED_TRACE(f);
    TIniFile ini(f);
    EXPECT_EQ(ini.ReadString("a", "b", "default"), "default");
    try {
      ini.WriteString("a", "b", "x");
      ADD_FAILURE() << "written";
    } catch (const EIniFileException& e) {
      EXPECT_NE(e.Message.find(f), std::string::npos) << e.Message;
      EXPECT_NE(e.Message.find("larger than " + std::to_string(MaxIniFileSize) + " bytes"), std::string::npos) << e.Message;
    }
  }
  EXPECT_EQ(Kind(pagemap), "link");
  EXPECT_EQ(FileSize(huge), static_cast<Int64>(MaxIniFileSize) + 1);
}

// A save killed half way (here by the file-size limit's signal, as a SIGKILL would) leaves the
// old file as it was and no temporary file beside it.
TEST(Files, ASaveKilledHalfWayLeavesNothingBehind) {
  const std::string d = HomeDir("killed-save");
  std::filesystem::remove_all(d);
  ForceDirectories(d);
  const std::string f = d + "/project.onx";
  std::string reason;
  ASSERT_TRUE(WriteFileAtomic(f, "old", reason)) << reason;
  for (int run = 0; run < 3; ++run) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 4096;
      setrlimit(RLIMIT_FSIZE, &limit);
      std::string why;
      WriteFileAtomic(f, std::string(1 << 20, 'x'), why);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  }
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(d)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"project.onx"});
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(f, bytes, reason));
  EXPECT_EQ(bytes, "old");
  // The next save goes through, and keeps the file's mode.
  chmod(f.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomic(f, "new", reason)) << reason;
  ASSERT_TRUE(ReadWholeFile(f, bytes, reason));
  EXPECT_EQ(bytes, "new");
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  std::filesystem::remove_all(d);
}

}  // namespace
