// Files, folders, paths and the running program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/core/SysUtils.h"

bool FileExists(const std::string& FileName) {
  struct stat st;
  return !FileName.empty() && stat(FileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& Directory) {
  struct stat st;
  return !Directory.empty() && stat(Directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& Dir) { return !Dir.empty() && mkdir(Dir.c_str(), 0777) == 0; }

bool ForceDirectories(const std::string& Dir, unsigned Mode) {
  if (Dir.empty()) return false;
  std::string d = ExcludeTrailingPathDelimiter(Dir);
  if (d.empty() || DirectoryExists(d)) return DirectoryExists(d.empty() ? "/" : d);
  std::string parent = ExtractFileDir(d);
  if (!parent.empty() && parent != d && !ForceDirectories(parent, Mode)) return false;
  return mkdir(d.c_str(), static_cast<mode_t>(Mode & 07777)) == 0 || DirectoryExists(d);
}

bool RemoveDir(const std::string& Dir) { return rmdir(Dir.c_str()) == 0; }
bool DeleteFile(const std::string& FileName) { return unlink(FileName.c_str()) == 0; }
bool RenameFile(const std::string& OldName, const std::string& NewName) {
  // The framework's rename never replaces an existing file.
  if (access(NewName.c_str(), F_OK) == 0) return false;
  return rename(OldName.c_str(), NewName.c_str()) == 0;
}

Int64 FileSize(const std::string& FileName) {
  struct stat st;
  if (stat(FileName.c_str(), &st) != 0) return -1;
  return static_cast<Int64>(st.st_size);
}

std::string ExtractFilePath(const std::string& FileName) {
  size_t p = FileName.rfind('/');
  return p == std::string::npos ? std::string() : FileName.substr(0, p + 1);
}

std::string ExtractFileDir(const std::string& FileName) {
  size_t p = FileName.rfind('/');
  if (p == std::string::npos) return std::string();
  if (p == 0) return "/";
  return FileName.substr(0, p);
}

std::string ExtractFileName(const std::string& FileName) {
  size_t p = FileName.rfind('/');
  return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& FileName) {
  size_t slash = FileName.rfind('/');
  size_t dot = FileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return FileName.substr(dot);
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
  std::string ext = ExtractFileExt(FileName);
  return FileName.substr(0, FileName.size() - ext.size()) + Extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& S) {
  return (!S.empty() && S.back() == '/') ? S : S + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& S) {
  std::string r = S;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

std::string ExpandFileName(const std::string& FileName) {
  std::string path = (!FileName.empty() && FileName[0] == '/') ? FileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + FileName;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t e = path.find('/', i);
    if (e == std::string::npos) e = path.size();
    std::string part = path.substr(i, e - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = e + 1;
  }
  std::string r;
  for (const std::string& p : parts) r += "/" + p;
  if (r.empty()) r = "/";
  if (!FileName.empty() && FileName.back() == '/' && r != "/") r += "/";
  return r;
}

std::string GetCurrentDir() {
  std::vector<char> buf(PATH_MAX);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

bool SetCurrentDir(const std::string& Dir) { return chdir(Dir.c_str()) == 0; }

namespace {

// Why a name that is there cannot be used as a file.
std::string NotAFileReason(mode_t Mode) {
  if (S_ISDIR(Mode)) return SysErrorMessage(EISDIR);
  if (S_ISFIFO(Mode)) return "It is a named pipe, not a file";
  if (S_ISCHR(Mode) || S_ISBLK(Mode)) return "It is a device, not a file";
  if (S_ISSOCK(Mode)) return "It is a socket, not a file";
  return "It is not a regular file";
}

}  // namespace

int OpenRegularFile(const std::string& FileName, int Flags, std::string& Reason) {
  // Look first: opening a named pipe waits for a peer and opening a device can have effects.
  struct stat st;
  if (stat(FileName.c_str(), &st) != 0) {
    if (errno != ENOENT || !(Flags & O_CREAT)) {
      Reason = SysErrorMessage(errno);
      return -1;
    }
  } else if (!S_ISREG(st.st_mode)) {
    Reason = NotAFileReason(st.st_mode);
    return -1;
  }
  // Non-blocking, so a name swapped for a pipe between the look and the open still cannot hang.
  int fd;
  do fd = open(FileName.c_str(), Flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Reason = SysErrorMessage(errno);
    return -1;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Reason = NotAFileReason(st.st_mode);
    close(fd);
    return -1;
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

namespace {
TFileIdentity IdentityOf(const struct stat& St) {
  TFileIdentity r;
  r.Device = static_cast<unsigned long long>(St.st_dev);
  r.Inode = static_cast<unsigned long long>(St.st_ino);
  r.Known = true;
  return r;
}
}  // namespace

TFileIdentity FileIdentity(const std::string& FileName) {
  struct stat st;
  return !FileName.empty() && stat(FileName.c_str(), &st) == 0 ? IdentityOf(st) : TFileIdentity();
}

TFileIdentity FileIdentityOf(int Fd) {
  struct stat st;
  return Fd >= 0 && fstat(Fd, &st) == 0 ? IdentityOf(st) : TFileIdentity();
}

bool WriteAll(int Fd, const std::string& Data) {
  size_t done = 0;
  while (done < Data.size()) {
    ssize_t n = write(Fd, Data.data() + done, Data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadWholeFile(const std::string& FileName, std::string& Data, std::string& Reason, size_t MaxBytes) {
  Data.clear();
  int fd = OpenRegularFile(FileName, O_RDONLY, Reason);
  if (fd < 0) return false;
  const std::string tooLarge = "It is larger than " + std::to_string(MaxBytes) + " bytes";
  // A file that states a size past the limit is refused unread.
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > MaxBytes) {
    Reason = tooLarge;
    close(fd);
    return false;
  }
  char buf[65536];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      Reason = SysErrorMessage(errno);
      close(fd);
      Data.clear();
      return false;
    }
    if (n == 0) break;
    // Counted as read: a file in /proc says it holds nothing and never ends.
    if (static_cast<size_t>(n) > MaxBytes - Data.size()) {
      Reason = tooLarge;
      close(fd);
      Data.clear();
      return false;
    }
    Data.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

std::string ReadFileBytes(const std::string& FileName, size_t MaxBytes) {
  std::string data, reason;
  if (!ReadWholeFile(FileName, data, reason, MaxBytes)) throw EFOpenError("Cannot open file \"" + FileName + "\". " + reason);
  return data;
}

namespace {

// Whether a save may follow the link Link (lstat gave LinkSt): the rule the kernel applies to
// opens. In a sticky folder that everybody may write to (/tmp), a link is followed only when it
// belongs to the user or to the folder's owner; anybody else could have planted it there to
// make the save replace a file of the user's.
bool MayFollowLink(const std::string& Link, const struct stat& LinkSt, std::string& Reason) {
  std::string dir = ExtractFileDir(Link);
  if (dir.empty()) dir = ".";
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return true;  // the rename will say why it cannot be done
  const bool shared = (ds.st_mode & S_ISVTX) && (ds.st_mode & S_IWOTH);
  if (!shared || LinkSt.st_uid == geteuid() || LinkSt.st_uid == ds.st_uid) return true;
  Reason = "It is a symbolic link that another user made in the shared folder \"" + dir + "\"; it is not followed";
  return false;
}

// The file a save must replace: the final target of a chain of symbolic links, so that saving
// keeps the link and changes what it points to. A link that leads nowhere is refused: a save
// never creates a file where a link points.
bool FollowLinks(const std::string& FileName, std::string& Target, std::string& Reason) {
  Target = FileName;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(Target.c_str(), &st) != 0) {
      if (hops == 0) return true;
      Reason = "It is a symbolic link to \"" + Target + "\", which does not exist";
      return false;
    }
    if (!S_ISLNK(st.st_mode)) return true;
    if (!MayFollowLink(Target, st, Reason)) return false;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = readlink(Target.c_str(), buf.data(), buf.size());
    if (n < 0) {
      Reason = SysErrorMessage(errno);
      return false;
    }
    std::string link(buf.data(), static_cast<size_t>(std::min<ssize_t>(n, static_cast<ssize_t>(buf.size()))));
    Target = (!link.empty() && link[0] == '/') ? link : ExtractFilePath(Target) + link;
  }
  Reason = SysErrorMessage(ELOOP);
  return false;
}

mode_t NewFileMode(unsigned Mode) {
  // umask() is the only way to read the mask; set it straight back.
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  mode_t um = umask(0);
  umask(um);
  return static_cast<mode_t>(Mode & 0777) & ~um;
}

}  // namespace

bool WriteFileAtomic(const std::string& FileName, const std::string& Data, std::string& Reason, unsigned NewMode) {
  if (FileName.empty()) {
    Reason = "No file name";
    return false;
  }
  std::string target;
  if (!FollowLinks(FileName, target, Reason)) return false;
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  mode_t mode = NewFileMode(NewMode);
  if (exists) {
    if (!S_ISREG(st.st_mode)) {
      Reason = NotAFileReason(st.st_mode);
      return false;
    }
    // Renaming over a file ignores its mode, so a read-only file is refused here; the mode
    // bits are checked as well as access(), which lets the superuser write anything.
    if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) {
      Reason = "The file is read-only";
      return false;
    }
    // The replacement keeps the file's mode, but never set-user-ID or set-group-ID: those are
    // nothing a saved document should carry, and the temporary file's owner may differ.
    mode = st.st_mode & 01777;
  }
  const std::string dir = ExtractFilePath(target);
  const std::string dirName = dir.empty() ? std::string(".") : ExcludeTrailingPathDelimiter(dir);
  const std::string prefix = dir + "." + ExtractFileName(target) + ".";
  // The data goes to an unnamed file first where the file system has them, so a write cut short
  // (a kill, a crash, a full disk) leaves nothing behind; it gets a temporary name only when
  // whole, and that name is renamed over the target at once. Elsewhere a named temporary file
  // takes its place.
  std::string name;
  int fd = -1;
  auto abandon = [&](int e) {
    if (fd >= 0) close(fd);
    fd = -1;
    if (!name.empty()) unlink(name.c_str());
    Reason = SysErrorMessage(e);
    return false;
  };
  // Fills fd with the data.
  auto fill = [&]() {
    if (fchmod(fd, mode) != 0) return false;
    return WriteAll(fd, Data) && fsync(fd) == 0;
  };
  fd = open(dirName.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (!fill()) return abandon(errno);
    // A name that nobody holds; linkat never replaces a file.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = prefix + std::to_string(getpid()) + "-" + std::to_string(serial++);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name = std::move(candidate);
        break;
      }
      if (errno != EEXIST) break;
    }
    if (name.empty()) {
      // No way to name it (no /proc, say): the named temporary below does the job.
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    std::vector<char> tmpl(prefix.begin(), prefix.end());
    for (int i = 0; i < 6; ++i) tmpl.push_back('X');
    tmpl.push_back('\0');
    fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
      Reason = "Cannot create a temporary file in \"" + dirName + "\": " + SysErrorMessage(errno);
      return false;
    }
    name = tmpl.data();
    if (!fill()) return abandon(errno);
  }
  int c = close(fd);
  fd = -1;
  if (c != 0) return abandon(errno);
  if (rename(name.c_str(), target.c_str()) != 0) return abandon(errno);
  // The rename itself reaches the disk only with its folder: without this a power loss could
  // leave neither the old file nor the new one under the name.
  int dfd = open(dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

void WriteFileBytesAtomic(const std::string& FileName, const std::string& Data, unsigned NewMode) {
  std::string reason;
  if (!WriteFileAtomic(FileName, Data, reason, NewMode))
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + reason);
}

// ---------------------------------------------------------------------------------------------
// The running program

namespace {
std::mutex gArgsLock;
std::vector<std::string> gArgs;
bool gArgsSet = false;

const std::vector<std::string>& Args() {
  std::lock_guard<std::mutex> g(gArgsLock);
  if (!gArgsSet) {
    gArgsSet = true;
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t i = 0;
    while (i < all.size()) {
      size_t e = all.find('\0', i);
      if (e == std::string::npos) e = all.size();
      gArgs.push_back(all.substr(i, e - i));
      i = e + 1;
    }
  }
  return gArgs;
}
}  // namespace

void SetCommandLine(int argc, char** argv) {
  std::lock_guard<std::mutex> g(gArgsLock);
  gArgs.assign(argv, argv + argc);
  gArgsSet = true;
}

std::string GetExecutablePath() {
  std::vector<char> buf(PATH_MAX);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return std::string();
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string GetExecutableFolder() { return ExtractFilePath(GetExecutablePath()); }

Integer ParamCount() {
  const auto& a = Args();
  return a.empty() ? 0 : static_cast<Integer>(a.size() - 1);
}

std::string ParamStr(Integer Index) {
  if (Index == 0) return GetExecutablePath();
  const auto& a = Args();
  if (Index < 0 || static_cast<size_t>(Index) >= a.size()) return std::string();
  return a[static_cast<size_t>(Index)];
}

// ---------------------------------------------------------------------------------------------
// Well-known folders

#include <cstdlib>
#include <pwd.h>

std::string GetAppDataFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return ExcludeTrailingPathDelimiter(xdg);
  const char* home = std::getenv("HOME");
  std::string h = home && home[0] == '/' ? home : "";
  if (h.empty()) {
    struct passwd pw, *res = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_dir) h = res->pw_dir;
  }
  if (h.empty()) return std::string();
  return ExcludeTrailingPathDelimiter(h) + "/.config";
}

std::string GetUserConfigFolder() {
  std::string a = GetAppDataFolder();
  return a.empty() ? a : a + "/Quenlow";
}

std::string GetProgramFilesFolder() {
  const char* p = std::getenv("QUENLOW_PROGRAM_FILES");
  if (p && p[0]) return ExcludeTrailingPathDelimiter(p);
  return "/opt";
}
