// The registry stand-in: each root key is one INI file under the per-user config folder
// (<config>/registry/<ROOT>.ini); a key path ("Software\Quenlow\Grid") is a section, its values
// are the section's keys. Key paths use "\" as the framework's do.
#pragma once

#include <string>

#include "platform/core/IniFiles.h"

class ERegistryException : public Exception { using Exception::Exception; };

using HKEY = uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr HKEY HKEY_USERS = 0x80000003;

// The INI file that holds a root key.
std::string RegistryFileName(HKEY RootKey);

class TRegistry : public TObject {
 public:
  TRegistry() = default;
  std::string ClassName() const override { return "TRegistry"; }
  HKEY GetRootKey() const { return root_; }
  void SetRootKey(HKEY Value) { root_ = Value, current_.clear(), open_ = false; }
  // A path starting with "\" is absolute, else relative to the open key. False when the key is
  // missing and CanCreate is false (or it cannot be written).
  bool OpenKey(const std::string& Key, bool CanCreate);
  bool OpenKeyReadOnly(const std::string& Key);
  void CloseKey() { current_.clear(), open_ = false; }
  bool CreateKey(const std::string& Key);
  // Removes the key with its values and sub-keys.
  bool DeleteKey(const std::string& Key);
  bool KeyExists(const std::string& Key);
  bool ValueExists(const std::string& Name);
  bool DeleteValue(const std::string& Name);
  std::string GetCurrentPath() const { return current_; }
  bool HasSubKeys();
  void GetKeyNames(TStrings* Strings);
  void GetValueNames(TStrings* Strings);

  // "" for a missing value.
  std::string ReadString(const std::string& Name);
  void WriteString(const std::string& Name, const std::string& Value);
  // ERegistryException "Invalid data type for 'Name'" when missing or not a number.
  Integer ReadInteger(const std::string& Name);
  void WriteInteger(const std::string& Name, Integer Value);
  bool ReadBool(const std::string& Name) { return ReadInteger(Name) != 0; }
  void WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

 private:
  std::string Resolve(const std::string& Key) const;
  void RequireOpen() const;
  HKEY root_ = HKEY_CURRENT_USER;
  std::string current_;
  bool open_ = false;
  bool readOnly_ = false;
};

// An INI-file interface whose sections are sub-keys of a registry key under HKEY_CURRENT_USER.
class TRegistryIniFile : public TCustomIniFile {
 public:
  explicit TRegistryIniFile(const std::string& FileName, HKEY RootKey = HKEY_CURRENT_USER);
  ~TRegistryIniFile() override;
  std::string ClassName() const override { return "TRegistryIniFile"; }
  void UpdateFile() override;
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void ReadSection(const std::string& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const std::string& Section, TStrings* Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;

 protected:
  std::string SectionPath(const std::string& Section) const;
  // The registry's file as it is now, with a batch's changes.
  std::shared_ptr<const TIniDocument> Load() const;
  HKEY root_;
};

// The older spelling of the same wrapper.
class TRegIniFile : public TRegistryIniFile {
 public:
  using TRegistryIniFile::TRegistryIniFile;
  std::string ClassName() const override { return "TRegIniFile"; }
};
