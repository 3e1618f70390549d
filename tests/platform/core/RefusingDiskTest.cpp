// A disk that fails a read part way, or refuses writes: every reader raises with the reason
// instead of giving what it read so far as the whole file; writers say why they failed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/core/Classes.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "support/AccessListSupport.h"
#include "support/FaultShim.h"
#include "support/TestSupport.h"

namespace {

std::string RealDir(const std::string& Name) { return std::filesystem::canonical(HomeDir(Name)).string(); }

// A file of Size bytes in lines, whose reads fail with EIO once K bytes were read.
std::string FailingFile(size_t Size) {
  std::string text;
  while (text.size() < Size) text += "line " + std::to_string(text.size()) + "\n";
  text.resize(Size);
  const std::string f = RealDir("failing") + "/data.txt";
  WriteFileBytesAtomic(f, text);
  return f;
}

TEST(RefusingDisk, EveryReaderRaisesOnAReadErrorInsteadOfLoadingAPart) {
  if (!UnderFaultShim()) return;
  const std::string f = FailingFile(300000);
  struct { const char* What; std::function<void()> Load; } readers[] = {
      {"TFileStream::Read", [&] { TFileStream s(f, fmOpenRead); char b[200000]; s.Read(b, sizeof b); s.Read(b, sizeof b); }},
      {"TStream::ReadRest", [&] { TFileStream s(f, fmOpenRead); s.ReadRest(); }},
      {"TStrings::LoadFromStream", [&] { TFileStream s(f, fmOpenRead); TStringList l; l.LoadFromStream(&s); }},
      {"TMemoryStream::LoadFromStream", [&] { TFileStream s(f, fmOpenRead); TMemoryStream m; m.LoadFromStream(&s); }},
      {"TStream::CopyFrom", [&] { TFileStream s(f, fmOpenRead); TMemoryStream m; m.CopyFrom(&s, 0); }},
      {"TStrings::LoadFromFile", [&] { TStringList l; l.LoadFromFile(f); }},
      {"TMemoryStream::LoadFromFile", [&] { TMemoryStream m; m.LoadFromFile(f); }},
      {"ReadFileBytes", [&] { ReadFileBytes(f); }},
  };
  for (size_t k : {size_t(0), size_t(100000)}) {
    TFaultScope fault({{"QUENLOW_FAULT_READ_FILE", f}, {"QUENLOW_FAULT_READ_AFTER", std::to_string(k)}});
    for (auto& r : readers) {
      SCOPED_TRACE(std::string(r.What) + " failing after " + std::to_string(k) + " bytes");
      try {
        r.Load();
        ADD_FAILURE() << "loaded without an error";
      } catch (const EReadError& e) {
        EXPECT_NE(e.Message.find("Input/output error"), std::string::npos) << e.Message;
        EXPECT_NE(e.Message.find("data.txt"), std::string::npos) << e.Message;
      } catch (const Exception& e) {
        ADD_FAILURE() << "raised another error: " << e.Message;
      }
    }
  }
  // The same file read whole without the fault is whole.
  std::string data, reason;
  EXPECT_TRUE(ReadWholeFile(f, data, reason));
  EXPECT_EQ(data.size(), 300000u);
  std::string failed;
  {
    TFaultScope fault({{"QUENLOW_FAULT_READ_FILE", f}, {"QUENLOW_FAULT_READ_AFTER", "100000"}});
    EXPECT_FALSE(ReadWholeFile(f, failed, reason));
  }
  EXPECT_EQ(reason, "Input/output error");
  EXPECT_TRUE(failed.empty());
}

TEST(RefusingDisk, WritesRefusedUnderAFolderSayWhy) {
  if (!UnderFaultShim()) return;
  const std::string d = RealDir("refusing");
  struct { const char* Errno; const char* Ops; const char* Says; } faults[] = {
      {"EROFS", "", "Read-only file system"},
      {"ENOSPC", "write", "No space left on device"},
  };
  struct { const char* What; std::function<void(const std::string&)> Write; } writers[] = {
      {"TFileStream::WriteBuffer", [](const std::string& f) { TFileStream s(f, fmCreate); s.WriteString("data"); }},
      {"WriteFileBytesAtomic", [](const std::string& f) { WriteFileBytesAtomic(f, "data"); }},
      {"TStrings::SaveToFile", [](const std::string& f) { TStringList l; l.SetText("data"); l.SaveToFile(f); }},
  };
  for (auto& fault : faults)
    for (auto& w : writers) {
      SCOPED_TRACE(std::string(w.What) + " / " + fault.Errno);
      const std::string f = d + "/out.txt";
      std::filesystem::remove(f);
      TFaultScope scope({{"QUENLOW_FAULT_DIR", d}, {"QUENLOW_FAULT_ERRNO", fault.Errno}, {"QUENLOW_FAULT_OPS", fault.Ops}});
      try {
        w.Write(f);
        ADD_FAILURE() << "written";
      } catch (const Exception& e) {
        EXPECT_NE(e.Message.find(fault.Says), std::string::npos) << e.Message;
      }
    }
}

// A saved file keeps who may read and write it: its access list, its other extended attributes,
// its mode, owner and group. Where the list cannot be kept, the save says so and gives nobody
// more than before (the owning group gets its own entry, not the list's mask).
TEST(RefusingDisk, ASaveKeepsTheAccessListAndAttributesOrWidensNothing) {
  if (!UnderFaultShim()) return;
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs the superuser";
  const std::string d = RealDir("shared");
  const std::string f = d + "/project.onx";
  struct {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Fault;
    bool Kept;
  } rows[] = {
      {"a save where attributes can be set", {}, true},
      {"attributes refused", {{"QUENLOW_FAULT_DIR", d}, {"QUENLOW_FAULT_OPS", "xattr"}, {"QUENLOW_FAULT_ERRNO", "ENOTSUP"}}, false},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.What);
    std::filesystem::remove(f);
    WriteFileBytesAtomic(f, "old");
    ASSERT_TRUE(ShareWithNobody(f));
    const TFileRights before = RightsOf(f);
    ASSERT_EQ(before.Mode, 0660u);  // the group bits show the list's mask
    std::string reason, notKept;
    {
      TFaultScope fault(r.Fault);
      ASSERT_TRUE(WriteFileAtomic(f, "new", reason, 0666, &notKept)) << reason;
    }
    EXPECT_EQ(ReadFileBytes(f), "new");
    const TFileRights after = RightsOf(f);
    EXPECT_EQ(after.Owner, before.Owner);
    EXPECT_EQ(after.Group, before.Group);
    if (r.Kept) {
      EXPECT_EQ(after.Mode, before.Mode);
      EXPECT_EQ(after.List, before.List);
      EXPECT_EQ(after.Note, "shared");
      EXPECT_EQ(notKept, "");
    } else {
      // The group had no rights of its own: it gets none, whatever the mask allowed the others.
      EXPECT_EQ(after.Mode, 0600u);
      EXPECT_NE(notKept.find("access control list"), std::string::npos) << notKept;
      EXPECT_NE(notKept.find("user.note"), std::string::npos) << notKept;
      EXPECT_NE(notKept.find("Operation not supported"), std::string::npos) << notKept;
    }
    // A settings file rewritten the same way tells the program what it lost, once per write.
    const std::string ini = d + "/settings.ini";
    std::filesystem::remove(ini);
    WriteFileBytesAtomic(ini, "[S]\nK=old\n");
    ASSERT_TRUE(ShareWithNobody(ini));
    std::vector<std::string> told;
    TIniNotKeptEvent previous =
        SetIniNotKeptHandler([&](const std::string& F, const std::string& What) { told.push_back(F + ": " + What); });
    {
      TFaultScope fault(r.Fault);
      TIniFile(ini).WriteString("S", "K", "new");
    }
    SetIniNotKeptHandler(std::move(previous));
    EXPECT_EQ(TIniFile(ini).ReadString("S", "K", ""), "new");
    EXPECT_EQ(RightsOf(ini).Mode, before.Mode & (r.Kept ? 0777u : 0700u));
    ASSERT_EQ(told.size(), r.Kept ? 0u : 1u);
    if (!r.Kept) {
      EXPECT_EQ(told[0].rfind(ini + ": The saved file could not keep its access control list", 0), 0u) << told[0];
    }
  }
  // A file without a list gets none, even in a folder whose default list would give one.
  std::filesystem::remove(f);
  WriteFileBytesAtomic(f, "old");
  ASSERT_EQ(chmod(f.c_str(), 0600), 0);
  const std::string folderDefault = AccessList({{1, 7, kAclNoId}, {2, 6, 65534}, {4, 0, kAclNoId}, {0x10, 6, kAclNoId}, {0x20, 0, kAclNoId}});
  ASSERT_EQ(setxattr(d.c_str(), "system.posix_acl_default", folderDefault.data(), folderDefault.size(), 0), 0);
  std::string reason, notKept;
  ASSERT_TRUE(WriteFileAtomic(f, "new", reason, 0666, &notKept)) << reason;
  removexattr(d.c_str(), "system.posix_acl_default");
  EXPECT_EQ(RightsOf(f).List, "<none>");
  EXPECT_EQ(RightsOf(f).Mode, 0600u);
  EXPECT_EQ(notKept, "");
}

}  // namespace
