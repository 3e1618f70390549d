// Files, folders, paths and the running program.
#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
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

namespace {

// Reads Fd to its end, keeping the first Keep bytes in Data and counting the rest: 1 when it ended
// within MaxBytes, 0 past MaxBytes, -1 on a read error (errno set).
int ReadCounted(int Fd, std::string& Data, size_t Keep, size_t MaxBytes, size_t& Total) {
  char buf[65536];
  Total = 0;
  while (true) {
    ssize_t n = read(Fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return 1;
    if (static_cast<size_t>(n) > MaxBytes - Total) return 0;
    Total += static_cast<size_t>(n);
    if (Data.size() < Keep) Data.append(buf, std::min(static_cast<size_t>(n), Keep - Data.size()));
  }
}

}  // namespace

namespace {

// ReadWholeFile; ReadFault tells a file that was opened but failed to read.
bool ReadWhole(const std::string& FileName, std::string& Data, std::string& Reason, size_t MaxBytes,
               const std::string& LimitName, TFileIdentity* Identity, bool& ReadFault) {
  ReadFault = false;
  Data.clear();
  int fd = OpenRegularFile(FileName, O_RDONLY, Reason);
  if (fd < 0) return false;
  const std::string tooLarge = "It is larger than " + std::to_string(MaxBytes) + " bytes" +
                               (LimitName.empty() ? std::string() : ", the limit of " + LimitName);
  // A file that states a size past the limit is refused unread.
  struct stat st;
  const size_t stated = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  if (static_cast<unsigned long long>(stated) > MaxBytes) {
    Reason = tooLarge;
    close(fd);
    return false;
  }
  // Counted as read: a file in /proc states a size of 0 and may never end. Only what the file
  // states (or a first block) is kept while reading; a file going on past that is measured to its
  // end without keeping its bytes, then read again from its start. An endless one is so refused as
  // fast as it can be read, not as fast as memory can be filled up to the limit. A file that cannot
  // be read again is kept whole as it is read.
  const bool again = lseek(fd, 0, SEEK_CUR) == 0;
  const size_t keep = again ? std::min(std::max(stated, size_t(1) << 20), MaxBytes) : MaxBytes;
  Data.reserve(stated);
  size_t total = 0;
  int r = ReadCounted(fd, Data, keep, MaxBytes, total);
  if (r == 1 && total > Data.size()) {
    Data.clear();
    Data.reserve(total);
    r = lseek(fd, 0, SEEK_SET) == 0 ? ReadCounted(fd, Data, MaxBytes, MaxBytes, total) : -1;
  }
  if (r != 1) {
    Reason = r == 0 ? tooLarge : SysErrorMessage(errno);
    ReadFault = r < 0;
    Data.clear();
  } else if (Identity) {
    *Identity = FileIdentityOf(fd);
  }
  close(fd);
  return r == 1;
}

}  // namespace

bool ReadWholeFile(const std::string& FileName, std::string& Data, std::string& Reason, size_t MaxBytes,
                   const std::string& LimitName, TFileIdentity* Identity) {
  bool readFault = false;
  return ReadWhole(FileName, Data, Reason, MaxBytes, LimitName, Identity, readFault);
}

std::string ReadFileBytes(const std::string& FileName, size_t MaxBytes, const std::string& LimitName) {
  std::string data, reason;
  bool readFault = false;
  if (!ReadWhole(FileName, data, reason, MaxBytes, LimitName, nullptr, readFault)) {
    if (readFault) throw EReadError("Cannot read file \"" + FileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + FileName + "\". " + reason);
  }
  return data;
}

namespace {

// The mask new files get, learnt without changing it: umask() can only be read by setting it, and
// a file another thread makes meanwhile would get the mask set for the moment. Where the status
// cannot be read the strictest mask is assumed.
mode_t CurrentUmask() {
  int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 077;
  struct statfs fs;
  std::string text;
  if (fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
    char buf[4096];
    while (text.size() < (size_t(64) << 10)) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
  }
  close(fd);
  const size_t at = text.find("\nUmask:");
  if (at == std::string::npos) return 077;
  size_t i = at + 7;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  unsigned mask = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '7'; ++i, ++digits) mask = mask * 8 + unsigned(text[i] - '0');
  return digits ? static_cast<mode_t>(mask & 0777) : 077;
}

// Whether a save may follow the link Name in the folder Folder (lstat gave LinkSt). Only links
// the user or the superuser made are followed in a folder somebody else may write to (shared,
// sticky or not, or another user's): anybody else could have planted the link there to make the
// save replace a file of the user's. In a folder only the user (and the superuser) may write to,
// whoever made a link was trusted to.
bool MayFollowLink(int Folder, const std::string& Shown, const struct stat& LinkSt, std::string& Reason) {
  const uid_t me = geteuid();
  if (LinkSt.st_uid == me || LinkSt.st_uid == 0) return true;
  struct stat ds;
  if (fstat(Folder, &ds) != 0) {
    Reason = SysErrorMessage(errno);
    return false;
  }
  const bool othersWrite = (ds.st_mode & (S_IWGRP | S_IWOTH)) || (ds.st_uid != me && ds.st_uid != 0);
  if (!othersWrite) return true;
  std::string dir = ExtractFileDir(Shown);
  if (dir.empty()) dir = ".";
  Reason = "It is a symbolic link that another user made in the shared folder \"" + dir + "\"; it is not followed";
  return false;
}

void CloseFd(int& Fd) {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

std::vector<std::string> SplitPath(const std::string& Path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= Path.size()) {
    size_t e = Path.find('/', i);
    if (e == std::string::npos) e = Path.size();
    if (e > i) parts.push_back(Path.substr(i, e - i));
    i = e + 1;
  }
  return parts;
}

// Whether Name names Id in Folder, as an entry of its own (a link there is not followed).
bool HoldsFile(int Folder, const std::string& Name, const TFileIdentity& Id) {
  struct stat st;
  return fstatat(Folder, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode) &&
         IdentityOf(st) == Id;
}

std::string UserName(uid_t Uid) {
  struct passwd pw, *res = nullptr;
  char buf[4096];
  if (getpwuid_r(Uid, &pw, buf, sizeof buf, &res) == 0 && res && res->pw_name) return res->pw_name;
  return std::to_string(Uid);
}

std::string GroupName(gid_t Gid) {
  struct group gr, *res = nullptr;
  char buf[4096];
  if (getgrgid_r(Gid, &gr, buf, sizeof buf, &res) == 0 && res && res->gr_name) return res->gr_name;
  return std::to_string(Gid);
}

// The kernel's form of an access control list: a version, then entries of tag, rights and id.
constexpr const char* AccessListAttribute = "system.posix_acl_access";
constexpr uint16_t AclGroupObj = 0x04, AclMask = 0x10;

// The rights an access list leaves the owning group itself: its entry within the mask (the mode's
// group bits show the mask, which also bounds the named users and groups). -1 when it is no list.
int AclOwningGroupRights(const std::string& List) {
  if (List.size() < 4 || (List.size() - 4) % 8 != 0) return -1;
  int group = -1, mask = 7;
  for (size_t i = 4; i < List.size(); i += 8) {
    uint16_t tag, perm;
    std::memcpy(&tag, List.data() + i, 2);
    std::memcpy(&perm, List.data() + i + 2, 2);
    if (tag == AclGroupObj) group = perm & 7;
    if (tag == AclMask) mask = perm & 7;
  }
  return group < 0 ? -1 : group & mask;
}

// The extended attributes of the file Id, the entry Name in Folder, its access list among them;
// false with errno set when they cannot be read. A file system without them has none. Read through
// the open file where the user may read it, else through its entry (under /proc: a folder held
// open has no path of its own).
bool ReadAttributes(int Folder, const std::string& Name, const TFileIdentity& Id,
                    std::vector<std::pair<std::string, std::string>>& Out) {
  Out.clear();
  int fd = openat(Folder, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && !(FileIdentityOf(fd) == Id)) CloseFd(fd);
  const std::string path = "/proc/self/fd/" + std::to_string(Folder) + "/" + Name;
  auto list = [&](char* Buf, size_t Size) { return fd >= 0 ? flistxattr(fd, Buf, Size) : llistxattr(path.c_str(), Buf, Size); };
  auto get = [&](const std::string& A, void* Buf, size_t Size) {
    return fd >= 0 ? fgetxattr(fd, A.c_str(), Buf, Size) : lgetxattr(path.c_str(), A.c_str(), Buf, Size);
  };
  // Each is asked for its size, then read; one that grew meanwhile is asked again.
  auto fetch = [](auto&& Call, std::string& Into) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      ssize_t n = Call(nullptr, 0);
      if (n < 0) return false;
      Into.resize(static_cast<size_t>(n));
      n = n ? Call(Into.data(), Into.size()) : 0;
      if (n >= 0) {
        Into.resize(static_cast<size_t>(n));
        return true;
      }
      if (errno != ERANGE) return false;
    }
    return false;
  };
  bool ok = true;
  std::string names;
  if (!fetch(list, names)) {
    ok = errno == ENOTSUP;
    names.clear();
  }
  for (size_t i = 0; ok && i < names.size();) {
    const std::string name = names.c_str() + i;
    i += name.size() + 1;
    // Like set-user-ID, capabilities are nothing a saved document should carry.
    if (name.empty() || name == "security.capability") continue;
    std::string value;
    if (fetch([&](char* Buf, size_t Size) { return get(name, Buf, Size); }, value))
      Out.emplace_back(name, std::move(value));
    else if (errno != ENODATA)  // else removed meanwhile
      ok = false;
  }
  const int e = errno;
  CloseFd(fd);
  errno = e;
  return ok;
}

bool InGroup(gid_t Gid) {
  if (Gid == getegid()) return true;
  int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(n));
  n = getgroups(n, groups.data());
  return n > 0 && std::find(groups.begin(), groups.begin() + n, Gid) != groups.begin() + n;
}

// What a save could not keep of the old file's attributes, for the user ("" when all were kept).
std::string AttributesNotKept(const std::vector<std::string>& Lost, int LostError, int Unread) {
  if (Unread) return "The extended attributes and access control list of the file it replaced could not be read (" +
                     SysErrorMessage(Unread) + "): it is now for its owner alone";
  if (Lost.empty()) return std::string();
  std::string what;
  bool list = false;
  for (const std::string& name : Lost) {
    if (name == AccessListAttribute || name == std::string("-") + AccessListAttribute) {
      list = true;
      continue;
    }
    what += (what.empty() ? "the extended attribute" : ",") + std::string(" \"") + name + "\"";
  }
  if (list) what = "its access control list" + std::string(what.empty() ? "" : " and ") + what;
  std::string text = "The saved file could not keep " + what + " (" + SysErrorMessage(LostError) + ")";
  if (list) text += ": nobody may do more with it than before, but those the list let in may now be shut out";
  return text;
}

}  // namespace

TFileAnchor::~TFileAnchor() { Close(); }

TFileAnchor::TFileAnchor(TFileAnchor&& O) noexcept { *this = std::move(O); }

TFileAnchor& TFileAnchor::operator=(TFileAnchor&& O) noexcept {
  if (this != &O) {
    Close();
    Folder_ = O.Folder_;
    O.Folder_ = -1;
    FileName_ = std::move(O.FileName_);
    FolderName_ = std::move(O.FolderName_);
    Name_ = std::move(O.Name_);
    FolderIdentity_ = O.FolderIdentity_;
    FileIdentity_ = O.FileIdentity_;
  }
  return *this;
}

void TFileAnchor::Close() {
  CloseFd(Folder_);
  FileName_.clear();
  FolderName_.clear();
  Name_.clear();
  FolderIdentity_ = TFileIdentity();
  FileIdentity_ = TFileIdentity();
}

bool TFileAnchor::Open(const std::string& FileName, std::string& Reason) {
  Close();
  if (FileName.empty()) {
    Reason = "No file name";
    return false;
  }
  // The name is walked one component at a time, each folder held open, and every link met on the
  // way judged (in its folder) before it is followed: a folder of the path replaced by a link is a
  // link like any other.
  // Parts still to walk, last first; a part is marked when it ends the target of a link.
  std::vector<std::pair<std::string, bool>> todo;
  {
    std::vector<std::string> parts = SplitPath(FileName);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.emplace_back(*it, false);
  }
  std::string shown = FileName[0] == '/' ? "/" : "";
  int dir = open(FileName[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    Reason = SysErrorMessage(errno);
    return false;
  }
  const bool trailingSlash = FileName.back() == '/';
  int hops = 0;
  std::string name;
  while (!todo.empty()) {
    const std::string part = todo.back().first;
    const bool endsLink = todo.back().second;
    todo.pop_back();
    if (part == ".") continue;
    const std::string partShown = (shown.empty() || shown.back() == '/' ? shown : shown + "/") + part;
    struct stat st;
    const bool there = fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // A link that leads to no file is refused: a save never creates a file where a link points.
    if (!there && (errno != ENOENT || !todo.empty() || endsLink || trailingSlash)) {
      if (errno == ENOENT && endsLink && todo.empty())
        Reason = "It is a symbolic link to \"" + partShown + "\", which does not exist";
      else
        Reason = SysErrorMessage(errno);
      close(dir);
      return false;
    }
    if (there && S_ISLNK(st.st_mode)) {
      if (++hops > 40) {
        Reason = SysErrorMessage(ELOOP);
        close(dir);
        return false;
      }
      if (!MayFollowLink(dir, partShown, st, Reason)) {
        close(dir);
        return false;
      }
      std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
      ssize_t n = readlinkat(dir, part.c_str(), buf.data(), buf.size());
      if (n < 0 || static_cast<size_t>(n) >= buf.size()) {
        Reason = n < 0 ? SysErrorMessage(errno) : "The link changed while it was read";
        close(dir);
        return false;
      }
      const std::string link(buf.data(), static_cast<size_t>(n));
      std::vector<std::string> more = SplitPath(link);
      for (auto it = more.rbegin(); it != more.rend(); ++it) todo.emplace_back(*it, it == more.rbegin());
      if (!link.empty() && link[0] == '/') {
        close(dir);
        dir = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) {
          Reason = SysErrorMessage(errno);
          return false;
        }
        shown = "/";
      }
      // A link to nothing but "." or "/" names a folder; so does one ending in a slash.
      if (more.empty() && todo.empty()) {
        Reason = SysErrorMessage(EISDIR);
        close(dir);
        return false;
      }
      continue;
    }
    if (todo.empty() && !trailingSlash) {
      name = part;
      FileIdentity_ = there ? IdentityOf(st) : TFileIdentity();
      shown = partShown;
      break;
    }
    // A folder on the way: opened without following a link, so one swapped in since the look is
    // refused rather than followed.
    int next = openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      Reason = errno == ELOOP ? "The folder \"" + partShown + "\" was replaced by a link while it was looked up"
                              : SysErrorMessage(errno);
      close(dir);
      return false;
    }
    close(dir);
    dir = next;
    shown = partShown;
  }
  if (name.empty() || name == "..") {
    Reason = SysErrorMessage(EISDIR);
    close(dir);
    return false;
  }
  struct stat ds;
  if (fstat(dir, &ds) != 0) {
    Reason = SysErrorMessage(errno);
    close(dir);
    return false;
  }
  Folder_ = dir;
  FileName_ = FileName;
  FolderName_ = ExtractFileDir(shown);
  if (FolderName_.empty()) FolderName_ = ".";
  Name_ = name;
  FolderIdentity_ = IdentityOf(ds);
  return true;
}

TFileIdentity TFileAnchor::FileNow(bool* IsLink) const {
  if (IsLink) *IsLink = false;
  struct stat st;
  if (Folder_ < 0 || fstatat(Folder_, Name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return TFileIdentity();
  if (S_ISLNK(st.st_mode)) {
    if (IsLink) *IsLink = true;
    return TFileIdentity();
  }
  return IdentityOf(st);
}

std::string OwnershipChangeOnSave(const TFileAnchor& Anchor) {
  struct stat st;
  if (!Anchor.IsOpen() || fstatat(Anchor.GetFolder(), Anchor.GetName().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode))
    return std::string();
  const uid_t me = geteuid();
  if (me == 0) return std::string();  // the superuser can give the copy any owner
  const bool keepsOwner = st.st_uid == me, keepsGroup = InGroup(st.st_gid);
  if (keepsOwner && keepsGroup) return std::string();
  std::string what = "The file belongs to user " + UserName(st.st_uid) + " and group " + GroupName(st.st_gid) +
                     "; saved, it will belong to user " + UserName(me);
  if (!keepsGroup) what += " and group " + GroupName(getegid());
  return what;
}

bool WriteFileAt(const TFileAnchor& Anchor, const TFileIdentity& Expected, const std::string& Data, std::string& Reason,
                 unsigned NewMode, bool AllowOwnerChange, TFileIdentity* Written, std::string* NotKept) {
  if (Written) *Written = TFileIdentity();
  if (NotKept) NotKept->clear();
  if (!Anchor.IsOpen()) {
    Reason = "No file name";
    return false;
  }
  const int folder = Anchor.GetFolder();
  const std::string& target = Anchor.GetName();
  struct stat st;
  const bool exists = fstatat(folder, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) {
    Reason = SysErrorMessage(errno);
    return false;
  }
  // The save replaces the file that was there when it was looked up, or makes a new one where
  // there was none; anything else in its place since is refused.
  if (exists && S_ISLNK(st.st_mode)) {
    Reason = "The name now leads elsewhere: it was replaced by a symbolic link";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    Reason = NotAFileReason(st.st_mode);
    return false;
  }
  if (Expected && !exists) {
    Reason = "The file no longer exists: it was moved or deleted";
    return false;
  }
  if (exists && !(Expected && IdentityOf(st) == Expected)) {
    Reason = "The file was replaced by another file";
    return false;
  }
  mode_t mode = static_cast<mode_t>(NewMode & 0777) & ~CurrentUmask();
  std::vector<std::pair<std::string, std::string>> attributes;
  int attributesUnread = 0;
  bool hadList = false;
  std::vector<std::string> lost;
  int lostError = 0;
  uid_t owner = static_cast<uid_t>(-1);
  gid_t group = static_cast<gid_t>(-1);
  if (exists) {
    // Renaming over a file ignores its mode, so a read-only file is refused here; the mode
    // bits are checked as well as access(), which lets the superuser write anything.
    if ((st.st_mode & 0222) == 0) {
      Reason = "The file is read-only";
      return false;
    }
    if (faccessat(folder, target.c_str(), W_OK, AT_EACCESS) != 0) {
      Reason = SysErrorMessage(errno);
      return false;
    }
    if (!AllowOwnerChange) {
      const std::string change = OwnershipChangeOnSave(Anchor);
      if (!change.empty()) {
        Reason = change + "; it is not replaced";
        return false;
      }
    }
    // The replacement keeps the file's mode, but never set-user-ID or set-group-ID: those are
    // nothing a saved document should carry, and the temporary file's owner may differ.
    mode = st.st_mode & 01777;
    // A shared file keeps its group (and its owner, where the user may give it).
    if (geteuid() == 0) owner = st.st_uid;
    if (InGroup(st.st_gid) || geteuid() == 0) group = st.st_gid;
    // Its access list and other attributes go on the replacement once written. Until the list is
    // set (and where it cannot be) the group bits are the owning group's own rights: under a list
    // they show its mask, which would open the file to the group that had no access.
    if (!ReadAttributes(folder, target, IdentityOf(st), attributes)) {
      attributesUnread = errno;
      mode &= ~static_cast<mode_t>(077);
    }
    for (const auto& a : attributes)
      if (a.first == AccessListAttribute) {
        const int rights = AclOwningGroupRights(a.second);
        mode = (mode & ~static_cast<mode_t>(070)) | static_cast<mode_t>(rights < 0 ? 0 : rights << 3);
        hadList = true;
      }
  }
  // The temporary name has a fixed short length whatever the target's name (one built from the
  // target would pass the longest name the file system takes), and a part nobody can guess, so
  // that names made ahead by another user of the folder do not stop the save.
  auto candidateName = [] {
    static std::atomic<unsigned> serial{0};
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
      bits = (uint64_t(getpid()) << 32) ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return ".quenlow-" + std::string(hex) + "-" + std::to_string(serial++ % 1000) + ".tmp";
  };
  const std::string& dirName = Anchor.GetFolderName();
  // The data goes to an unnamed file first where the file system has them, so a write cut short
  // (a kill, a crash, a full disk) leaves nothing behind; it gets a temporary name only when
  // whole, and that name is put in place of the target at once. Elsewhere a named temporary file
  // takes its place. Everything happens inside the folder held open, whatever its path leads to now.
  std::string name;
  int fd = -1;
  auto abandon = [&](int e) {
    CloseFd(fd);
    if (!name.empty()) unlinkat(folder, name.c_str(), 0);
    Reason = SysErrorMessage(e);
    return false;
  };
  // Gives the replacement the old file's attributes, noting those that cannot be set. Setting the
  // list sets the group bits to its mask, as they were.
  auto carryAttributes = [&]() {
    if (!exists) return true;
    for (const auto& a : attributes)
      if (fsetxattr(fd, a.first.c_str(), a.second.data(), a.second.size(), 0) != 0) {
        lost.push_back(a.first);
        lostError = errno;
      }
    // A list the folder's default gave the new file goes where the old file had none.
    if (!hadList && fremovexattr(fd, AccessListAttribute) != 0 && errno != ENODATA && errno != ENOTSUP) {
      const int e = errno;
      // Whoever it names gets nothing through the mask; the owning group loses its rights too.
      if (fchmod(fd, mode & ~static_cast<mode_t>(070)) != 0) return false;
      lost.push_back(std::string("-") + AccessListAttribute);
      lostError = e;
    }
    return true;
  };
  // Fills fd with the data.
  auto fill = [&]() {
    if ((owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1)) && fchown(fd, owner, group) != 0) return false;
    if (fchmod(fd, mode) != 0) return false;
    return WriteAll(fd, Data) && carryAttributes() && fsync(fd) == 0;
  };
  fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (!fill()) return abandon(errno);
    // A name that nobody holds; linkat never replaces a file.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = candidateName();
      if (linkat(AT_FDCWD, self.c_str(), folder, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name = std::move(candidate);
        break;
      }
      if (errno != EEXIST) break;
    }
    if (name.empty()) CloseFd(fd);  // no way to name it (no /proc, say): a named one does the job
  }
  if (fd < 0) {
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      std::string candidate = candidateName();
      fd = openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) name = std::move(candidate);
      else if (errno != EEXIST) break;
    }
    if (fd < 0) {
      Reason = "Cannot create a temporary file in \"" + dirName + "\": " + SysErrorMessage(errno);
      return false;
    }
    if (!fill()) return abandon(errno);
  }
  const TFileIdentity written = FileIdentityOf(fd);
  int c = close(fd);
  fd = -1;
  if (c != 0) return abandon(errno);
  if (!exists) {
    // A new file: only where the name is still free.
    if (renameat2(folder, name.c_str(), folder, target.c_str(), RENAME_NOREPLACE) != 0) {
      const int e = errno;
      if (e == EEXIST) {
        unlinkat(folder, name.c_str(), 0);
        Reason = "A file of that name was made while it was saved";
        return false;
      }
      if (e != EINVAL && e != ENOSYS) return abandon(e);
      // No such rename here: a link never replaces a name either.
      if (linkat(folder, name.c_str(), folder, target.c_str(), 0) != 0) {
        const int le = errno;
        unlinkat(folder, name.c_str(), 0);
        Reason = le == EEXIST ? "A file of that name was made while it was saved" : SysErrorMessage(le);
        return false;
      }
      unlinkat(folder, name.c_str(), 0);
    }
  } else if (renameat2(folder, name.c_str(), folder, target.c_str(), RENAME_EXCHANGE) == 0) {
    // The two names were swapped: what left the target's name must be the file that was looked
    // up. Anything else (a name swapped in meanwhile) is swapped back until the temporary name
    // holds either that file (the new one took its place: saved) or the new one (all is as it
    // was: refused); what the other names hold is only ever moved, never written.
    bool landed = false, back = false;
    for (int round = 0; round < 64 && !landed && !back; ++round) {
      landed = HoldsFile(folder, name, Expected);
      back = !landed && HoldsFile(folder, name, written);
      if (!landed && !back && renameat2(folder, name.c_str(), folder, target.c_str(), RENAME_EXCHANGE) != 0) break;
    }
    if (landed || back) unlinkat(folder, name.c_str(), 0);
    if (!landed) {
      Reason = "The name was changed while the file was saved; nothing was replaced";
      return false;
    }
  } else {
    const int e = errno;
    if (e != EINVAL && e != ENOSYS) return abandon(e);
    // No exchange on this file system: the last look is as close as it gets.
    if (!HoldsFile(folder, target, Expected)) {
      unlinkat(folder, name.c_str(), 0);
      Reason = "The file was replaced while it was saved";
      return false;
    }
    if (renameat(folder, name.c_str(), folder, target.c_str()) != 0) return abandon(errno);
  }
  // The rename itself reaches the disk only with its folder: without this a power loss could
  // leave neither the old file nor the new one under the name.
  int dfd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  if (Written) *Written = written;
  if (NotKept) *NotKept = AttributesNotKept(lost, lostError, attributesUnread);
  return true;
}

bool WriteFileAtomic(const std::string& FileName, const std::string& Data, std::string& Reason, unsigned NewMode,
                     std::string* NotKept) {
  if (NotKept) NotKept->clear();
  TFileAnchor anchor;
  if (!anchor.Open(FileName, Reason)) return false;
  return WriteFileAt(anchor, anchor.GetFileIdentity(), Data, Reason, NewMode, false, nullptr, NotKept);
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
