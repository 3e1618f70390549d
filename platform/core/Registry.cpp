/*
 * Keeps registry keys and values in INI files, one file for each root. A key path is normalized
 * into a section name; reads look it up in a shared document, while a change loads the whole file,
 * edits the copy and stores it again. An open key is just a remembered path, so nothing is held
 * between calls. TRegistryIniFile puts its own base key before each section and can gather changes
 * in a batch, which its reads of values see before they are written. INI errors are turned into
 * ERegistryException on the way out.
 */
#include "platform/core/Registry.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A value that is none of the named roots falls to the current user's name, and so to that file.
std::string RootName(HKEY Root) {
  switch (Root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return "HKEY_CURRENT_USER";
  }
}

// "a\\b\\" -> "a\b": single separators, none at the ends.
std::string NormalizePath(const std::string& P) {
  std::string r;
  for (char c : P) {
    if (c == '\\' || c == '/') {
      // A separator is added only after other text, so leading and doubled ones vanish:
      // "/Software//Grid" becomes "Software\Grid".
      if (!r.empty() && r.back() != '\\') r += '\\';
    } else {
      r += c;
    }
  }
  while (!r.empty() && r.back() == '\\') r.pop_back();
  return Trim(r);
}

// True for the key itself too. The separator test keeps "Soft" from owning "Software\Grid", since
// the character at index 4 is "w"; for "Software" index 8 holds the separator.
bool IsUnder(const std::string& Section, const std::string& Key) {
  return Key.empty() || AnsiSameText(Section, Key) ||
         (Section.size() > Key.size() && Section[Key.size()] == '\\' && AnsiSameText(Section.substr(0, Key.size()), Key));
}

// The sections under Key (not Key itself), as Sections() names them and in its order: the store
// holds every key, so only those whose name begins like Key's sub-keys are looked at.
std::vector<std::string> SectionsBelow(const TIniDocument& Doc, const std::string& Key) {
  std::vector<std::string> r = Key.empty() ? Doc.Sections() : Doc.SectionsStartingWith(AnsiUpperCase(Key) + "\\");
  r.erase(std::remove_if(r.begin(), r.end(), [&](const std::string& s) { return !IsUnder(s, Key) || AnsiSameText(s, Key); }),
          r.end());
  return r;
}

// The default value of a key is stored under this name.
std::string ValueName(const std::string& Name) { return Name.empty() ? "@" : Name; }

// A value named "@" would be stored as the key's default value, and one with blanks at either
// end as the name without them (the file trims names): both would overwrite another value.
bool StorableValueName(const std::string& Name) { return Name.empty() || (Name != "@" && Trim(Name) == Name); }

// Checked before any file is loaded, so a refused name changes nothing. The message quotes at most
// 64 bytes of it.
std::string ValueNameForWrite(const std::string& Name) {
  if (!StorableValueName(Name))
    throw ERegistryException("Value name \"" + Name.substr(0, 64) + "\" is \"@\" or has blanks at an end: the registry cannot hold it");
  return ValueName(Name);
}

// A value that cannot have been stored is found nowhere.
bool FindValue(const TIniDocument& Doc, const std::string& Key, const std::string& Name, std::string& Value) {
  return StorableValueName(Name) && Doc.Find(Key, ValueName(Name), Value);
}

}  // namespace

// Empty when there is no config folder; the writers then skip creating a directory.
std::string RegistryFileName(HKEY RootKey) {
  std::string cfg = GetUserConfigFolder();
  if (cfg.empty()) return std::string();
  return cfg + "/registry/" + RootName(RootKey) + ".ini";
}

// The registry file before a change: one that is there but cannot be read is never replaced.
static TIniDocument LoadRegistryForUpdate(HKEY Root) {
  try {
    // Callers of the registry catch ERegistryException, so the INI layer's error is raised again
    // as that type with its message.
    return LoadIniDocumentForUpdate(RegistryFileName(Root));
  } catch (const EIniFileException& e) {
    throw ERegistryException(e.Message);
  }
}

static void StoreRegistry(HKEY Root, const TIniDocument& Doc) {
  std::string f = RegistryFileName(Root);
  // The folder has to be there before the file can be stored in it.
  if (!f.empty()) ForceDirectories(ExtractFileDir(f), PrivateFolderMode);
  try {
    StoreIniDocument(f, Doc);
  } catch (const EIniFileException& e) {
    throw ERegistryException(e.Message);
  }
}

std::string TRegistry::Resolve(const std::string& Key) const {
  // With "Software" open, "Grid" becomes "Software\Grid" and "\Grid" becomes "Grid". An empty Key
  // gives the open key itself, because the separator added for it is stripped again.
  if (!Key.empty() && (Key[0] == '\\' || Key[0] == '/')) return NormalizePath(Key);
  if (!open_ || current_.empty()) return NormalizePath(Key);
  return NormalizePath(current_ + "\\" + Key);
}

void TRegistry::RequireOpen() const {
  if (!open_) throw ERegistryException("Failed to get data: no key is open");
}

bool TRegistry::KeyExists(const std::string& Key) {
  std::string k = Resolve(Key);
  // An empty path is the root, which exists even without a file.
  if (k.empty()) return true;
  const auto Doc = SharedIniDocument(RegistryFileName(root_));
  // A key may exist only through its sub-keys: with just the section "Software\Grid" stored,
  // "Software" has none of its own but is still there.
  return Doc->SectionExists(k) || !SectionsBelow(*Doc, k).empty();
}

bool TRegistry::CreateKey(const std::string& Key) {
  std::string k = Resolve(Key);
  if (k.empty()) return false;
  TIniDocument d;
  try {
    d = LoadRegistryForUpdate(root_);
  } catch (const ERegistryException&) {
    return false;
  }
  // An existing key counts as success and the file is not rewritten.
  if (d.SectionExists(k)) return true;
  d.EnsureSection(k);
  try {
    StoreRegistry(root_, d);
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  std::string k = Resolve(Key);
  // k is resolved already, so it is passed on as an absolute path. With "A" open and "B" asked
  // for, k is "A\B"; without the leading separator it would be resolved again to "A\A\B".
  if (!KeyExists(k.empty() ? "\\" : "\\" + k)) {
    if (!CanCreate || !CreateKey("\\" + k)) return false;
  }
  // Reached only on success, so a failed open leaves the earlier key open.
  current_ = k;
  open_ = true;
  readOnly_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  std::string k = Resolve(Key);
  if (!KeyExists("\\" + k)) return false;
  current_ = k;
  open_ = true;
  // WriteString looks at this flag, and WriteInteger and WriteBool go through WriteString.
  readOnly_ = true;
  return true;
}

bool TRegistry::DeleteKey(const std::string& Key) {
  std::string k = Resolve(Key);
  // The root itself cannot be deleted.
  if (k.empty()) return false;
  TIniDocument d;
  try {
    d = LoadRegistryForUpdate(root_);
  } catch (const ERegistryException&) {
    return false;
  }
  bool any = d.EraseSection(k);
  // The erase stands before the "||" so that it runs for each sub-key even when any is already
  // true.
  for (const std::string& s : SectionsBelow(d, k)) any = d.EraseSection(s) || any;
  // Nothing was removed, so the file is left alone.
  if (!any) return false;
  try {
    StoreRegistry(root_, d);
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

bool TRegistry::ValueExists(const std::string& Name) {
  // With no key open this answers false, where ReadString and ReadInteger raise.
  if (!open_) return false;
  std::string v;
  return FindValue(*SharedIniDocument(RegistryFileName(root_)), current_, Name, v);
}

bool TRegistry::DeleteValue(const std::string& Name) {
  RequireOpen();
  TIniDocument d = LoadRegistryForUpdate(root_);
  // A missing value gives false without a store.
  if (!StorableValueName(Name) || !d.DeleteKey(current_, ValueName(Name))) return false;
  StoreRegistry(root_, d);
  return true;
}

bool TRegistry::HasSubKeys() {
  TStringList l;
  GetKeyNames(&l);
  return l.GetCount() > 0;
}

void TRegistry::GetKeyNames(TStrings* Strings) {
  Strings->Clear();
  if (!open_) return;
  // A name given already (a key's own sub-keys repeat it) is passed over at once; one like an
  // earlier name but for letter case is looked for in the list (a list told to tell letter
  // cases apart keeps both).
  std::unordered_set<std::string> Given, GivenInCapitals;
  for (const std::string& s : SectionsBelow(*SharedIniDocument(RegistryFileName(root_)), current_)) {
    // With "Software" open, "Software\Grid\Cols" leaves "Grid\Cols", of which the first part,
    // "Grid", is the sub-key. The +1 skips the separator, which IsUnder has proved to be there.
    std::string rest = current_.empty() ? s : s.substr(current_.size() + 1);
    std::string first = rest.substr(0, rest.find('\\'));
    if (!Given.insert(first).second) continue;
    if (GivenInCapitals.insert(AnsiUpperCase(first)).second || Strings->IndexOf(first) < 0) Strings->Add(first);
  }
}

void TRegistry::GetValueNames(TStrings* Strings) {
  Strings->Clear();
  if (!open_) return;
  // "@" is turned back into the empty name, undoing ValueName.
  for (auto& kv : SharedIniDocument(RegistryFileName(root_))->Values(current_))
    Strings->Add(kv.first == "@" ? std::string() : kv.first);
}

std::string TRegistry::ReadString(const std::string& Name) {
  RequireOpen();
  std::string v;
  return FindValue(*SharedIniDocument(RegistryFileName(root_)), current_, Name, v) ? v : std::string();
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  RequireOpen();
  // Both refusals, for a read-only key and for a name that cannot be held, come before the file is
  // loaded.
  if (readOnly_) throw ERegistryException("Failed to set data for '" + Name + "'");
  const std::string Stored = ValueNameForWrite(Name);
  TIniDocument d = LoadRegistryForUpdate(root_);
  d.Set(current_, Stored, Value);
  StoreRegistry(root_, d);
}

Integer TRegistry::ReadInteger(const std::string& Name) {
  RequireOpen();
  std::string v;
  Integer r;
  // The text may be anything TryStrToInt takes, so a stored "$1F" reads as 31.
  if (!FindValue(*SharedIniDocument(RegistryFileName(root_)), current_, Name, v) || !TryStrToInt(v, r))
    throw ERegistryException("Invalid data type for '" + Name + "'");
  return r;
}

void TRegistry::WriteInteger(const std::string& Name, Integer Value) { WriteString(Name, IntToStr(Value)); }

// ---------------------------------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const std::string& FileName, HKEY RootKey)
    : TCustomIniFile(NormalizePath(FileName)), root_(RootKey) {}

std::string TRegistryIniFile::SectionPath(const std::string& Section) const {
  std::string s = NormalizePath(Section);
  // An empty section means the values of the base key itself.
  if (s.empty()) return fileName_;
  return fileName_.empty() ? s : fileName_ + "\\" + s;
}

TRegistryIniFile::~TRegistryIniFile() {
  // A batch still open is written as the object goes; a failure cannot be raised from here, and
  // leaves the file as it was.
  try {
    UpdateFile();
  } catch (const Exception&) {
  }
}

void TRegistryIniFile::UpdateFile() {
  // Without pending changes neither folder nor file is touched.
  if (!batch_.Pending()) return;
  const std::string f = RegistryFileName(root_);
  if (!f.empty()) ForceDirectories(ExtractFileDir(f), PrivateFolderMode);
  try {
    batch_.Write(f);
  } catch (const EIniFileException& e) {
    throw ERegistryException(e.Message);
  }
}

std::shared_ptr<const TIniDocument> TRegistryIniFile::Load() const {
  // This pointer owns nothing: it points at the batch's own document and will not delete it. It is
  // good only while that view lives, so use it at once and do not keep it.
  if (const TIniDocument* V = batch_.View()) return std::shared_ptr<const TIniDocument>(std::shared_ptr<void>(), V);
  return SharedIniDocument(RegistryFileName(root_));
}

std::string TRegistryIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                         const std::string& Default) {
  std::string v;
  // Default stands in for a missing value only; a value stored as empty text comes back empty.
  return FindValue(*Load(), SectionPath(Section), Ident, v) ? v : Default;
}

void TRegistryIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  const std::string Stored = ValueNameForWrite(Ident);
  const std::string Path = SectionPath(Section);
  if (batch_.Open()) {
    try {
      // The change captures copies of the path, name and value, so it does not depend on this
      // call's strings if it is run again later.
      batch_.Change(RegistryFileName(root_), [=](TIniDocument& d) { d.Set(Path, Stored, Value); });
    } catch (const EIniFileException& e) {
      throw ERegistryException(e.Message);
    }
    return;
  }
  TIniDocument d = LoadRegistryForUpdate(root_);
  d.Set(Path, Stored, Value);
  StoreRegistry(root_, d);
}

void TRegistryIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
  Strings->Clear();
  for (const std::string& k : Load()->Keys(SectionPath(Section))) Strings->Add(k);
}

void TRegistryIniFile::ReadSections(TStrings* Strings) {
  TRegistry r;
  r.SetRootKey(root_);
  Strings->Clear();
  // GetKeyNames gives only the first part below the base key, so "Grid\Cols" is listed as "Grid".
  // A missing base key leaves the list empty.
  if (r.OpenKeyReadOnly("\\" + fileName_)) r.GetKeyNames(Strings);
}

void TRegistryIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
  Strings->Clear();
  for (auto& kv : Load()->Values(SectionPath(Section))) Strings->Add(kv.first + "=" + kv.second);
}

void TRegistryIniFile::EraseSection(const std::string& Section) {
  // The key goes with its sub-keys, at once: a batch's changes are written first.
  UpdateFile();
  TRegistry r;
  r.SetRootKey(root_);
  // The leading separator makes the path absolute. If base key and section are both empty,
  // DeleteKey refuses, so the whole root is not wiped.
  r.DeleteKey('\\' + SectionPath(Section));
}

void TRegistryIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  if (batch_.Open()) {
    // No value can be stored under such a name, so there is nothing to delete.
    if (!StorableValueName(Ident)) return;
    const std::string Path = SectionPath(Section), Name = ValueName(Ident);
    try {
      batch_.Change(RegistryFileName(root_), [=](TIniDocument& d) { d.DeleteKey(Path, Name); });
    } catch (const EIniFileException& e) {
      throw ERegistryException(e.Message);
    }
    return;
  }
  TIniDocument d = LoadRegistryForUpdate(root_);
  // The file is rewritten only when a value was really removed.
  if (StorableValueName(Ident) && d.DeleteKey(SectionPath(Section), ValueName(Ident))) StoreRegistry(root_, d);
}
