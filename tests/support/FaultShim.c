// Preloaded into a test process (LD_PRELOAD), this library makes the machine say no where a test
// asks it to, through environment variables read at each call, so a test may change them between
// its rows. Unset, every call goes straight through.
//   QUENLOW_FAULT_DIR          a folder: changes under it fail (the folder itself included)
//   QUENLOW_FAULT_ERRNO        how they fail: a name (EROFS, ENOSPC, EACCES, EIO, EDQUOT) or a
//                              number; EROFS when unset
//   QUENLOW_FAULT_OPS          which changes fail, a comma list of open (opening for writing or
//                              creating), write, rename, link, unlink, mkdir, xattr, attr (mode
//                              and owner); all of them when unset
//   QUENLOW_FAULT_READ_FILE    a file whose reads fail once K bytes of it were read (its offset
//                              reaches K); a shorter read is given up to K first
//   QUENLOW_FAULT_READ_AFTER   K, 0 when unset
//   QUENLOW_FAULT_READ_ERRNO   how the read fails, EIO when unset
// Paths are compared as given after the folders of descriptors and the current folder are put
// in front of relative names; the test names its folders by their real paths.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

// Looked up by the tests to tell whether the shim is loaded.
int quenlow_fault_shim_loaded = 1;

// The next definition of name: the C library's, or a sanitizer's in front of it.
#define REAL(name) \
  static __typeof__(name)* real_##name; \
  if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

static int ErrnoFrom(const char* Text, int Default) {
  if (!Text || !*Text) return Default;
  static const struct { const char* name; int value; } names[] = {
      {"EROFS", EROFS}, {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EPERM", EPERM},
      {"EIO", EIO},     {"EDQUOT", EDQUOT}, {"ENOTSUP", ENOTSUP}};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
    if (strcmp(Text, names[i].name) == 0) return names[i].value;
  int n = atoi(Text);
  return n > 0 ? n : Default;
}

static int OpFails(const char* Op) {
  const char* ops = getenv("QUENLOW_FAULT_OPS");
  if (!ops || !*ops) return 1;
  size_t len = strlen(Op);
  for (const char* p = ops; *p;) {
    const char* e = strchr(p, ',');
    size_t n = e ? (size_t)(e - p) : strlen(p);
    if (n == len && strncmp(p, Op, n) == 0) return 1;
    if (!e) break;
    p = e + 1;
  }
  return 0;
}

// The folder a descriptor stands for ("" when unknown).
static void FdPath(int Fd, char* Out, size_t Size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", Fd);
  ssize_t n = readlink(link, Out, Size - 1);
  Out[n > 0 ? n : 0] = '\0';
}

static void FullPath(int Dir, const char* Name, char* Out, size_t Size) {
  if (!Name) Name = "";
  if (Name[0] == '/') {
    snprintf(Out, Size, "%s", Name);
    return;
  }
  char base[PATH_MAX];
  if (Dir == AT_FDCWD) {
    if (!getcwd(base, sizeof base)) base[0] = '\0';
  } else {
    FdPath(Dir, base, sizeof base);
  }
  snprintf(Out, Size, "%s/%s", base, Name);
}

static int Under(const char* Path) {
  const char* dir = getenv("QUENLOW_FAULT_DIR");
  if (!dir || !*dir) return 0;
  size_t n = strlen(dir);
  while (n > 1 && dir[n - 1] == '/') --n;
  return strncmp(Path, dir, n) == 0 && (Path[n] == '\0' || Path[n] == '/');
}

// Whether Op on Name (in Dir) is to fail; sets errno when it is.
static int Fails(const char* Op, int Dir, const char* Name) {
  if (!getenv("QUENLOW_FAULT_DIR") || !OpFails(Op)) return 0;
  char path[PATH_MAX * 2];
  FullPath(Dir, Name, path, sizeof path);
  if (!Under(path)) return 0;
  errno = ErrnoFrom(getenv("QUENLOW_FAULT_ERRNO"), EROFS);
  return 1;
}

static int FdFails(const char* Op, int Fd) {
  if (!getenv("QUENLOW_FAULT_DIR") || !OpFails(Op)) return 0;
  char path[PATH_MAX];
  FdPath(Fd, path, sizeof path);
  if (!Under(path)) return 0;
  errno = ErrnoFrom(getenv("QUENLOW_FAULT_ERRNO"), EROFS);
  return 1;
}

static int Writes(int Flags) {
  return (Flags & O_ACCMODE) != O_RDONLY || (Flags & (O_CREAT | O_TRUNC)) || (Flags & O_TMPFILE) == O_TMPFILE;
}

// How many of Count bytes at Offset of Fd may be read: Count, fewer, or -1 (errno set) when the
// read is to fail.
static ssize_t ReadAllowed(int Fd, off_t Offset, size_t Count) {
  const char* file = getenv("QUENLOW_FAULT_READ_FILE");
  if (!file || !*file) return (ssize_t)Count;
  char path[PATH_MAX];
  FdPath(Fd, path, sizeof path);
  if (strcmp(path, file) != 0) return (ssize_t)Count;
  const char* after = getenv("QUENLOW_FAULT_READ_AFTER");
  off_t k = after ? (off_t)atoll(after) : 0;
  if (Offset < 0) Offset = lseek(Fd, 0, SEEK_CUR);
  if (Offset < 0) Offset = 0;
  if (Offset >= k) {
    errno = ErrnoFrom(getenv("QUENLOW_FAULT_READ_ERRNO"), EIO);
    return -1;
  }
  return (ssize_t)((size_t)(k - Offset) < Count ? (size_t)(k - Offset) : Count);
}

static mode_t ModeArg(int Flags, va_list Args) {
  return (Flags & O_CREAT) || (Flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(Args, int) : 0;
}

#define OPEN_AT(name)                                                   \
  int name(int Dir, const char* Path, int Flags, ...) {                 \
    va_list a;                                                          \
    va_start(a, Flags);                                                 \
    mode_t m = ModeArg(Flags, a);                                       \
    va_end(a);                                                          \
    if (Writes(Flags) && Fails("open", Dir, Path)) return -1;           \
    REAL(name);                    \
    return real_##name(Dir, Path, Flags, m);                            \
  }
#define OPEN(name)                                                      \
  int name(const char* Path, int Flags, ...) {                          \
    va_list a;                                                          \
    va_start(a, Flags);                                                 \
    mode_t m = ModeArg(Flags, a);                                       \
    va_end(a);                                                          \
    if (Writes(Flags) && Fails("open", AT_FDCWD, Path)) return -1;      \
    REAL(name);                         \
    return real_##name(Path, Flags, m);                                 \
  }
OPEN(open)
OPEN(open64)
OPEN_AT(openat)
OPEN_AT(openat64)

int __open_2(const char* Path, int Flags) {
  if (Writes(Flags) && Fails("open", AT_FDCWD, Path)) return -1;
  REAL(__open_2);
  return real___open_2(Path, Flags);
}
int __openat_2(int Dir, const char* Path, int Flags) {
  if (Writes(Flags) && Fails("open", Dir, Path)) return -1;
  REAL(__openat_2);
  return real___openat_2(Dir, Path, Flags);
}
int creat(const char* Path, mode_t Mode) {
  if (Fails("open", AT_FDCWD, Path)) return -1;
  REAL(creat);
  return real_creat(Path, Mode);
}

FILE* fopen(const char* Path, const char* Mode) {
  if (Mode && strpbrk(Mode, "wa+") && Fails("open", AT_FDCWD, Path)) return NULL;
  REAL(fopen);
  return real_fopen(Path, Mode);
}
FILE* fopen64(const char* Path, const char* Mode) {
  if (Mode && strpbrk(Mode, "wa+") && Fails("open", AT_FDCWD, Path)) return NULL;
  REAL(fopen64);
  return real_fopen64(Path, Mode);
}

ssize_t write(int Fd, const void* Buf, size_t Count) {
  if (FdFails("write", Fd)) return -1;
  REAL(write);
  return real_write(Fd, Buf, Count);
}
ssize_t pwrite(int Fd, const void* Buf, size_t Count, off_t Offset) {
  if (FdFails("write", Fd)) return -1;
  REAL(pwrite);
  return real_pwrite(Fd, Buf, Count, Offset);
}
ssize_t pwrite64(int Fd, const void* Buf, size_t Count, off_t Offset) {
  if (FdFails("write", Fd)) return -1;
  REAL(pwrite64);
  return real_pwrite64(Fd, Buf, Count, Offset);
}
ssize_t writev(int Fd, const struct iovec* Iov, int N) {
  if (FdFails("write", Fd)) return -1;
  REAL(writev);
  return real_writev(Fd, Iov, N);
}
int ftruncate(int Fd, off_t Length) {
  if (FdFails("write", Fd)) return -1;
  REAL(ftruncate);
  return real_ftruncate(Fd, Length);
}
int fsync(int Fd) {
  // A full disk may first say so when the data is flushed; an ordinary folder opened to flush a
  // rename is not written to.
  struct stat st;
  if (fstat(Fd, &st) == 0 && S_ISREG(st.st_mode) && FdFails("write", Fd)) return -1;
  REAL(fsync);
  return real_fsync(Fd);
}

int rename(const char* From, const char* To) {
  if (Fails("rename", AT_FDCWD, From) || Fails("rename", AT_FDCWD, To)) return -1;
  REAL(rename);
  return real_rename(From, To);
}
int renameat(int FromDir, const char* From, int ToDir, const char* To) {
  if (Fails("rename", FromDir, From) || Fails("rename", ToDir, To)) return -1;
  REAL(renameat);
  return real_renameat(FromDir, From, ToDir, To);
}
int renameat2(int FromDir, const char* From, int ToDir, const char* To, unsigned Flags) {
  if (Fails("rename", FromDir, From) || Fails("rename", ToDir, To)) return -1;
  REAL(renameat2);
  return real_renameat2(FromDir, From, ToDir, To, Flags);
}
int link(const char* From, const char* To) {
  if (Fails("link", AT_FDCWD, To)) return -1;
  REAL(link);
  return real_link(From, To);
}
int linkat(int FromDir, const char* From, int ToDir, const char* To, int Flags) {
  if (Fails("link", ToDir, To)) return -1;
  REAL(linkat);
  return real_linkat(FromDir, From, ToDir, To, Flags);
}
int symlink(const char* Target, const char* To) {
  if (Fails("link", AT_FDCWD, To)) return -1;
  REAL(symlink);
  return real_symlink(Target, To);
}
int unlink(const char* Path) {
  if (Fails("unlink", AT_FDCWD, Path)) return -1;
  REAL(unlink);
  return real_unlink(Path);
}
int unlinkat(int Dir, const char* Path, int Flags) {
  if (Fails("unlink", Dir, Path)) return -1;
  REAL(unlinkat);
  return real_unlinkat(Dir, Path, Flags);
}
int rmdir(const char* Path) {
  if (Fails("unlink", AT_FDCWD, Path)) return -1;
  REAL(rmdir);
  return real_rmdir(Path);
}
int mkdir(const char* Path, mode_t Mode) {
  if (Fails("mkdir", AT_FDCWD, Path)) return -1;
  REAL(mkdir);
  return real_mkdir(Path, Mode);
}
int mkdirat(int Dir, const char* Path, mode_t Mode) {
  if (Fails("mkdir", Dir, Path)) return -1;
  REAL(mkdirat);
  return real_mkdirat(Dir, Path, Mode);
}
int fsetxattr(int Fd, const char* Name, const void* Value, size_t Size, int Flags) {
  if (FdFails("xattr", Fd)) return -1;
  REAL(fsetxattr);
  return real_fsetxattr(Fd, Name, Value, Size, Flags);
}
int setxattr(const char* Path, const char* Name, const void* Value, size_t Size, int Flags) {
  if (Fails("xattr", AT_FDCWD, Path)) return -1;
  REAL(setxattr);
  return real_setxattr(Path, Name, Value, Size, Flags);
}
int fchmod(int Fd, mode_t Mode) {
  if (FdFails("attr", Fd)) return -1;
  REAL(fchmod);
  return real_fchmod(Fd, Mode);
}
int fchown(int Fd, uid_t Owner, gid_t Group) {
  if (FdFails("attr", Fd)) return -1;
  REAL(fchown);
  return real_fchown(Fd, Owner, Group);
}

ssize_t read(int Fd, void* Buf, size_t Count) {
  ssize_t n = ReadAllowed(Fd, -1, Count);
  if (n < 0) return -1;
  REAL(read);
  return real_read(Fd, Buf, (size_t)n);
}
ssize_t pread(int Fd, void* Buf, size_t Count, off_t Offset) {
  ssize_t n = ReadAllowed(Fd, Offset, Count);
  if (n < 0) return -1;
  REAL(pread);
  return real_pread(Fd, Buf, (size_t)n, Offset);
}
ssize_t pread64(int Fd, void* Buf, size_t Count, off_t Offset) {
  ssize_t n = ReadAllowed(Fd, Offset, Count);
  if (n < 0) return -1;
  REAL(pread64);
  return real_pread64(Fd, Buf, (size_t)n, Offset);
}
ssize_t readv(int Fd, const struct iovec* Iov, int N) {
  size_t total = 0;
  for (int i = 0; i < N; ++i) total += Iov[i].iov_len;
  ssize_t n = ReadAllowed(Fd, -1, total);
  if (n < 0) return -1;
  if ((size_t)n < total) {
    REAL(read);
    // Only the first buffer is filled: a short read is a read all the same.
    return real_read(Fd, Iov[0].iov_base, (size_t)n < Iov[0].iov_len ? (size_t)n : Iov[0].iov_len);
  }
  REAL(readv);
  return real_readv(Fd, Iov, N);
}
