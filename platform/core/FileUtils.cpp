// Files, folders, paths and the running program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool ForceDirectories(const std::string& Dir) {
  if (Dir.empty()) return false;
  std::string d = ExcludeTrailingPathDelimiter(Dir);
  if (d.empty() || DirectoryExists(d)) return DirectoryExists(d.empty() ? "/" : d);
  std::string parent = ExtractFileDir(d);
  if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
  return CreateDir(d) || DirectoryExists(d);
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

std::string ReadFileBytes(const std::string& FileName) {
  int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError("Cannot open file \"" + FileName + "\". " + SysErrorMessage(errno));
  std::string data;
  char buf[65536];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      throw EReadError("Cannot read file \"" + FileName + "\". " + SysErrorMessage(e));
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return data;
}

void WriteFileBytesAtomic(const std::string& FileName, const std::string& Data) {
  auto fail = [&](int e) {
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + SysErrorMessage(e));
  };
  std::string dir = ExtractFilePath(FileName);
  std::string tmpl = dir + "." + ExtractFileName(FileName) + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) fail(errno);
  // Keep the permissions of the file being replaced, else the usual ones for a new file.
  struct stat st;
  mode_t mode = 0666;
  if (stat(FileName.c_str(), &st) == 0) mode = st.st_mode & 07777;
  else {
    mode_t um = umask(0);
    umask(um);
    mode &= ~um;
  }
  fchmod(fd, mode);
  size_t done = 0;
  while (done < Data.size()) {
    ssize_t n = write(fd, Data.data() + done, Data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      close(fd);
      unlink(name.data());
      fail(e);
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    int e = errno;
    unlink(name.data());
    fail(e);
  }
  if (rename(name.data(), FileName.c_str()) != 0) {
    int e = errno;
    unlink(name.data());
    fail(e);
  }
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
