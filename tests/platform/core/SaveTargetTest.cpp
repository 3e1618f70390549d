// A save replaces the file it was meant for or refuses: names swapped and folders replaced by
// links while it runs (another user of a team folder doing it, in a second process), a shared
// file's group, and the umask other threads rely on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include "platform/core/SysUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t Attacker = 12345, Member = 23456;
constexpr gid_t Team = 4242, MemberOwn = 5555;

// A folder others can reach (the test's home is for root alone).
struct Scratch {
  std::string Root;
  Scratch() {
    // In memory where there is such a folder: every save waits for the disk otherwise.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / "quenlow-save-XXXXXX").string();
    Root = mkdtemp(tmpl.data());
    chmod(Root.c_str(), 0711);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  std::string Folder(const std::string& Name, mode_t Mode, uid_t Uid = 0, gid_t Gid = 0) const {
    const std::string d = Root + "/" + Name;
    fs::create_directories(d);
    EXPECT_EQ(chown(d.c_str(), Uid, Gid), 0);
    EXPECT_EQ(chmod(d.c_str(), Mode), 0);
    return d;
  }
};

std::string Read(const std::string& F) {
  std::string data, reason;
  return ReadWholeFile(F, data, reason, 1 << 20) ? data : "(" + reason + ")";
}

void Put(const std::string& F, const std::string& Data, mode_t Mode, uid_t Uid = 0, gid_t Gid = 0) {
  std::error_code ec;
  fs::remove(F, ec);
  std::string reason;
  ASSERT_TRUE(WriteFileAtomic(F, Data, reason)) << reason;
  ASSERT_EQ(chown(F.c_str(), Uid, Gid), 0);
  ASSERT_EQ(chmod(F.c_str(), Mode), 0);
}

// What a folder holds: "name=text" for files, "name->target" for links.
std::vector<std::string> Listing(const std::string& D) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(D)) {
    const std::string n = e.path().filename();
    if (e.is_symlink()) r.push_back(n + "->" + fs::read_symlink(e.path()).string());
    else if (e.is_directory()) r.push_back(n + "/");
    else r.push_back(n + "=" + Read(e.path()));
  }
  std::sort(r.begin(), r.end());
  return r;
}

// Runs Body as user Uid (with group Gid and the team group) in a child process; returns at once
// once Body has said it is ready (the child goes on until Stop), or after it ended.
struct AsUser {
  pid_t Pid = -1;
  AsUser(uid_t Uid, gid_t Gid, const std::function<void(int Ready)>& Body) {
    int p[2];
    if (pipe(p) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      close(p[0]);
      const gid_t groups[] = {Team};
      if (setgroups(1, groups) != 0 || setgid(Gid) != 0 || setuid(Uid) != 0) _exit(90);
      Body(p[1]);
      _exit(0);
    }
    close(p[1]);
    char c;
    while (read(p[0], &c, 1) < 0 && errno == EINTR) {
    }
    close(p[0]);
  }
  static void Ready(int Fd) {
    char c = 1;
    if (write(Fd, &c, 1) != 1) _exit(91);
    close(Fd);
  }
  // Holds the child still (until Resume), once it has stopped.
  void Pause() {
    int status = 0;
    kill(Pid, SIGSTOP);
    waitpid(Pid, &status, WUNTRACED);
  }
  void Resume() { kill(Pid, SIGCONT); }
  int Stop() {
    if (Pid <= 0) return -1;
    kill(Pid, SIGKILL);
    return Wait();
  }
  int Wait() {
    int status = 0;
    waitpid(Pid, &status, 0);
    Pid = -1;
    return status;
  }
};

bool NeedRoot() {
  if (geteuid() == 0) return true;
  std::cout << "[  SKIPPED ] two users need root to make\n";
  return false;
}

// Another member of the team folder keeps swapping names while the victim saves: the project
// with a link to the victim's keys (renameat2 exchange), and the team folder with a link to the
// victim's folder. However the save falls, the victim's folder is never written, the link is never
// replaced, and the save either put the new text in place of the project it was given or refused
// and left the project as it was. The save by name and the save through the folder held since the
// file was opened (the editor's) both run many times.
TEST(SaveTarget, NamesSwappedDuringTheSaveNeverLeadItElsewhere) {
  if (!NeedRoot()) return;
  Scratch s;
  const std::string home = s.Folder("victim", 0700), ssh = s.Folder("victim/.ssh", 0700);
  const std::string keys = ssh + "/authorized_keys";
  Put(keys, "ssh-ed25519 AAAA mine\n", 0600);
  const std::string shared = s.Folder("shared", 0775, 0, Team);
  struct Case {
    const char* What;
    std::string Swapped, Other, LinkTo;  // Swapped and the link Other, in the folder of both
  } cases[] = {
      {"the project swapped with a link to the keys", shared + "/team/project.onx", shared + "/team/evil", keys},
      {"the team folder swapped with a link to the victim's folder", shared + "/team", shared + "/alt", ssh},
  };
  const std::string project = shared + "/team/project.onx";
  const std::string payload = "<project>\nssh-ed25519 AAAA attacker\n</project>\n";
  for (const Case& c : cases)
    for (bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (held ? ", the folder held since the load" : ", saved by name"));
      std::error_code ec;
      fs::remove_all(shared + "/team", ec);
      s.Folder("shared/team", 0775, 0, Team);
      AsUser swapper(Attacker, Team, [&](int Ready) {
        if (symlink(c.LinkTo.c_str(), c.Other.c_str()) != 0) _exit(92);
        AsUser::Ready(Ready);
        for (;;) renameat2(AT_FDCWD, c.Swapped.c_str(), AT_FDCWD, c.Other.c_str(), RENAME_EXCHANGE);
      });
      int saved = 0, refused = 0;
      for (int round = 0; round < 200; ++round) {
        swapper.Pause();
        // Names back in place, and the project as it was opened.
        if (fs::is_symlink(c.Swapped)) {
          ASSERT_EQ(renameat2(AT_FDCWD, c.Swapped.c_str(), AT_FDCWD, c.Other.c_str(), RENAME_EXCHANGE), 0);
        }
        Put(project, "old", 0664, 0, Team);
        TFileAnchor anchor;
        std::string reason;
        ASSERT_TRUE(anchor.Open(project, reason)) << reason;
        const TFileIdentity opened = anchor.GetFileIdentity();
        swapper.Resume();
        const bool ok = held ? WriteFileAt(anchor, opened, payload, reason) : WriteFileAtomic(project, payload, reason);
        swapper.Pause();
        (ok ? saved : refused)++;
        ASSERT_EQ(Read(c.LinkTo == keys ? keys : ssh + "/authorized_keys"), "ssh-ed25519 AAAA mine\n") << "the keys were written";
        ASSERT_EQ(Listing(ssh), std::vector<std::string>{"authorized_keys=ssh-ed25519 AAAA mine\n"});
        // The team folder, under whichever name it is now, holds the project (new or old) and,
        // in the first case, the link.
        const std::string team = fs::is_symlink(shared + "/team") ? shared + "/alt" : shared + "/team";
        const bool swapped = fs::is_symlink(team + "/project.onx");
        std::vector<std::string> expect{(swapped ? "evil=" : "project.onx=") + (ok ? payload : std::string("old"))};
        if (c.Other == shared + "/team/evil") expect.push_back((swapped ? "project.onx->" : "evil->") + keys);
        std::sort(expect.begin(), expect.end());
        ASSERT_EQ(Listing(team), expect) << (ok ? "saved" : "refused: " + reason);
        if (!ok) {
          EXPECT_NE(reason, "");
        }
        swapper.Resume();
      }
      swapper.Stop();
      fs::remove_all(shared + "/alt", ec);
      std::cout << "  " << saved << " saved, " << refused << " refused\n";
      EXPECT_GT(saved, 0);
    }
}

// A folder on the path replaced by a link, with no race: the save by name refuses another
// user's link (in a folder others may write to, sticky or not) and creates nothing where it leads;
// the save through the folder held since the load writes the file that was opened.
TEST(SaveTarget, AFolderReplacedByALinkIsNotFollowed) {
  if (!NeedRoot()) return;
  Scratch s;
  const std::string ssh = s.Folder("victim/.ssh", 0700);
  const std::string shared = s.Folder("shared", 0775, 0, Team);
  s.Folder("shared/team", 0775, 0, Team);
  const std::string project = shared + "/team/project.onx";
  Put(project, "old", 0664, 0, Team);
  TFileAnchor anchor;
  std::string reason;
  ASSERT_TRUE(anchor.Open(project, reason)) << reason;
  AsUser mover(Attacker, Team, [&](int Ready) {
    if (rename((shared + "/team").c_str(), (shared + "/.team.old").c_str()) != 0 ||
        symlink(ssh.c_str(), (shared + "/team").c_str()) != 0)
      _exit(93);
    AsUser::Ready(Ready);
  });
  ASSERT_EQ(mover.Wait(), 0);
  EXPECT_FALSE(WriteFileAtomic(project, "new", reason));
  EXPECT_NE(reason.find("another user"), std::string::npos) << reason;
  EXPECT_TRUE(fs::is_empty(ssh));
  ASSERT_TRUE(WriteFileAt(anchor, anchor.GetFileIdentity(), "new", reason)) << reason;
  EXPECT_EQ(Read(shared + "/.team.old/project.onx"), "new");
  EXPECT_TRUE(fs::is_empty(ssh));
}

// A member of the team saves over shared files: the copy keeps the file's group; a file of
// another owner is not replaced unless the caller agreed after being told, and keeps its group then.
TEST(SaveTarget, ASharedFileKeepsItsGroup) {
  if (!NeedRoot()) return;
  Scratch s;
  const std::string team = s.Folder("team", 0775, 0, Team);
  struct Case {
    const char* Name;
    uid_t Owner;
    bool Agreed;
    bool Saved;
  } cases[] = {
      {"own.onx", Member, false, true},
      {"theirs.onx", 0, false, false},
      {"theirs-agreed.onx", 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string f = team + "/" + c.Name;
    Put(f, "old", 0664, c.Owner, Team);
    AsUser member(Member, MemberOwn, [&](int Ready) {
      AsUser::Ready(Ready);
      TFileAnchor anchor;
      std::string reason;
      if (!anchor.Open(f, reason)) _exit(94);
      const bool told = !OwnershipChangeOnSave(anchor).empty();
      // Agreed, the save goes through the anchor; else it is the plain save by name.
      const bool ok = c.Agreed ? WriteFileAt(anchor, anchor.GetFileIdentity(), "new", reason, 0666, true)
                               : WriteFileAtomic(f, "new", reason);
      if (!ok && reason.find("belongs to user root and group") == std::string::npos) _exit(95);
      _exit((ok ? 1 : 0) | (told ? 2 : 0));
    });
    const int status = member.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status) & 1, c.Saved ? 1 : 0) << WEXITSTATUS(status);
    EXPECT_EQ((WEXITSTATUS(status) & 2) != 0, c.Owner != Member) << "told of the change";
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(Read(f), c.Saved ? "new" : "old");
    EXPECT_EQ(st.st_gid, Team);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
  }
}

// Learning the umask must not change it: files another thread creates meanwhile keep the mask.
TEST(SaveTarget, SavesLeaveTheUmaskAsItIs) {
  Scratch s;
  const std::string d = s.Folder("umask", 0700);
  const mode_t old = umask(022);
  std::atomic<bool> stop{false};
  std::atomic<int> loose{0}, made{0};
  std::thread other([&] {
    const std::string f = d + "/other";
    while (!stop) {
      int fd = open(f.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
      struct stat st;
      if (fd >= 0 && fstat(fd, &st) == 0 && (st.st_mode & 022)) ++loose;
      if (fd >= 0) close(fd);
      unlink(f.c_str());
      ++made;
    }
  });
  std::string reason;
  for (int i = 0; i < 2000; ++i) {
    const std::string f = d + "/new-" + std::to_string(i % 8);
    unlink(f.c_str());
    ASSERT_TRUE(WriteFileAtomic(f, "x", reason)) << reason;
  }
  stop = true;
  other.join();
  EXPECT_EQ(loose.load(), 0) << "of " << made.load() << " files made meanwhile";
  struct stat st;
  ASSERT_EQ(stat((d + "/new-0").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "a new file gets the mask";
  EXPECT_EQ(umask(old), 022u);
}

}  // namespace
