// POSIX access control lists set and read as extended attributes, as the kernel stores them, so
// tests need no tools of their own for them.
#pragma once

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>

constexpr uint32_t kAclNoId = 0xFFFFFFFF;

// Entries of tag, rights and id, in tag order (1 owner, 2 user, 4 owning group, 8 group, 0x10
// mask, 0x20 others).
inline std::string AccessList(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> Entries) {
  std::string v(4, '\0');
  v[0] = 2;
  for (auto [tag, perm, id] : Entries) {
    char e[8];
    std::memcpy(e, &tag, 2);
    std::memcpy(e + 2, &perm, 2);
    std::memcpy(e + 4, &id, 4);
    v.append(e, 8);
  }
  return v;
}

// user::rw- user:nobody:rw- group::--- mask::rw- other::---: shared with one colleague, not with
// the owning group.
inline std::string SharedWithNobodyList() {
  return AccessList({{1, 6, kAclNoId}, {2, 6, 65534}, {4, 0, kAclNoId}, {0x10, 6, kAclNoId}, {0x20, 0, kAclNoId}});
}

inline std::string Attribute(const std::string& File, const char* Name) {
  char buf[4096];
  ssize_t n = getxattr(File.c_str(), Name, buf, sizeof buf);
  return n < 0 ? "<none>" : std::string(buf, static_cast<size_t>(n));
}

// Who may do what with a file: what a save must keep.
struct TFileRights {
  unsigned Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  std::string List, Note;
};

inline TFileRights RightsOf(const std::string& File) {
  struct stat st {};
  stat(File.c_str(), &st);
  return {static_cast<unsigned>(st.st_mode & 07777), st.st_uid, st.st_gid, Attribute(File, "system.posix_acl_access"),
          Attribute(File, "user.note")};
}

// Makes File root:daemon 0600 shared with nobody through its list, with a note attribute.
inline bool ShareWithNobody(const std::string& File) {
  const std::string list = SharedWithNobodyList();
  return chown(File.c_str(), 0, 1) == 0 && chmod(File.c_str(), 0600) == 0 &&
         setxattr(File.c_str(), "user.note", "shared", 6, 0) == 0 &&
         setxattr(File.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
}
