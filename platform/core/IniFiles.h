// INI files with private-profile semantics: section and key names compared without regard to
// case, names and values trimmed, a missing file, section or key gives the default. Every write
// goes straight to the file through a temporary file renamed over it, so a crash never leaves
// half a file; a write that cannot be done raises EIniFileException "Unable to write to <file>:
// <reason>" and leaves the file as it was (also a file that is there but cannot be read).
// Values are written so that they read back as written.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Classes.h"

// Where a control keeps its stored settings: under a registry key or in an ini file. The grid's
// column sizes and the panel's position both store there, and both name the places clRegistry:
// one type lets a unit use both controls (the panel spells the file clInifile).
enum TSettingsLocation { clRegistry, clIniFile, clInifile = clIniFile };

class EIniFileException : public Exception { using Exception::Exception; };

// The largest INI file read, in bytes; a larger one reads as empty and is never rewritten.
constexpr size_t MaxIniFileSize = size_t(16) << 20;

// The parsed lines of an INI text. Comments, blank and malformed lines are kept as they are so
// that a rewrite changes only what was asked. Sections and keys are found by name through an
// index, not by walking the lines, and a key or a section goes without moving the rest: a batch
// of n deletes costs n.
class TIniDocument {
 public:
  TIniDocument() : sections_(1) {}
  TIniDocument(const TIniDocument& Other);
  TIniDocument(TIniDocument&& Other) noexcept : TIniDocument() { Swap(Other); }
  TIniDocument& operator=(TIniDocument Other) noexcept {
    Swap(Other);
    return *this;
  }
  void Parse(const std::string& Text);
  std::string Serialize() const;
  bool Empty() const { return sections_.size() == 1 && sections_.front().Lines.empty(); }

  // Value of the first matching key in the first matching section; false when absent.
  bool Find(const std::string& Section, const std::string& Key, std::string& Value) const;
  // Replaces or adds the key (the section is added at the end when missing).
  void Set(const std::string& Section, const std::string& Key, const std::string& Value);
  // Adds an empty section when there is none of that name.
  void EnsureSection(const std::string& Section);
  bool DeleteKey(const std::string& Section, const std::string& Key);
  bool EraseSection(const std::string& Section);
  bool SectionExists(const std::string& Section) const;
  std::vector<std::string> Sections() const;
  // The names of Sections() whose name in capitals begins with Prefix (in capitals), in the same
  // order: what lies under a registry key, found without a walk of every other section.
  std::vector<std::string> SectionsStartingWith(const std::string& Prefix) const;
  std::vector<std::string> Keys(const std::string& Section) const;
  // "key=value" pairs of a section.
  std::vector<std::pair<std::string, std::string>> Values(const std::string& Section) const;

 private:
  enum TLineKind { lkOther, lkSection, lkKey };
  struct TLine {
    TLineKind Kind = lkOther;
    std::string Raw;   // the line as read (for lkOther, and kept for untouched lines)
    std::string Name;  // section name or key name, trimmed
    std::string Value; // key value, trimmed, outer quotes removed
  };
  using TLines = std::list<TLine>;
  // A section's header and the lines up to the next one; the first section holds the lines
  // before any header and has none.
  struct TSection {
    TLine Header;
    uint64_t Place = 0;  // grows down the file
    TLines Lines;
    // Key name in capitals -> its lines in the order of the file (the first one is read).
    std::unordered_map<std::string, std::vector<TLines::iterator>> Keys;
  };
  using TSections = std::list<TSection>;
  // The first section named Section, or null.
  const TSection* FindSection(const std::string& Section) const;
  static void IndexKeys(TSection& S);
  void IndexSections();
  void Swap(TIniDocument& Other) noexcept;
  // Marks the text as holding escaped values (a header line), from now on.
  void UseEscapes();
  TSections sections_;
  // Section name in capitals -> its sections in the order of the file (the first one is read).
  std::unordered_map<std::string, std::vector<TSections::iterator>> index_;
  // The same names in order, for the sections under a registry key.
  std::set<std::string> names_;
  uint64_t nextPlace_ = 1;
  std::string lineBreak_ = "\n";
  bool bom_ = false;  // the text began with a UTF-8 byte-order mark, written back
  bool escapes_ = false;  // the text begins with the header that says its values hold escapes
};

// Changes to one INI file gathered in a batch: each is kept as an edit and applied to the file
// as it is when the batch is written, so that what another process wrote meanwhile stays.
class TIniBatch {
 public:
  void Begin() { ++level_; }
  // True when the outermost batch closes.
  bool End() { return level_ > 0 && --level_ == 0; }
  bool Open() const { return level_ > 0; }
  bool Pending() const { return !edits_.empty(); }
  // The file with the batch's changes, for reads meanwhile; null before the first change.
  const TIniDocument* View() const { return view_.get(); }
  // Applies Edit to the view (read from the file at the first change; raises when the file is
  // there but cannot be read) and keeps it for the write.
  void Change(const std::string& FileName, std::function<void(TIniDocument&)> Edit);
  // Writes the changes over the file's current text in one go; they are dropped either way.
  // Raises EIniFileException on failure, the file left as it was.
  void Write(const std::string& FileName);

 private:
  int level_ = 0;
  std::vector<std::function<void(TIniDocument&)>> edits_;
  std::unique_ptr<TIniDocument> view_;
};

class TCustomIniFile : public TObject {
 public:
  explicit TCustomIniFile(const std::string& FileName) : fileName_(FileName) {}
  std::string ClassName() const override { return "TCustomIniFile"; }
  const std::string& GetFileName() const { return fileName_; }

  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) = 0;
  virtual void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) = 0;
  // Key names of a section / section names / "key=value" lines, into Strings (cleared first).
  virtual void ReadSection(const std::string& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  virtual void ReadSectionValues(const std::string& Section, TStrings* Strings) = 0;
  virtual void EraseSection(const std::string& Section) = 0;
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
  // Writes the changes of a batch (the object's updates); nothing outside one.
  virtual void UpdateFile() {}
  // Between BeginUpdate and EndUpdate changes are gathered and written once, at the outermost
  // EndUpdate (or when the object goes with a batch still open); reads see them meanwhile.
  void BeginUpdate() { batch_.Begin(); }
  void EndUpdate() {
    if (batch_.End()) UpdateFile();
  }

  // A value that is not a whole integer gives the default.
  Integer ReadInteger(const std::string& Section, const std::string& Ident, Integer Default);
  void WriteInteger(const std::string& Section, const std::string& Ident, Integer Value);
  // Any integer but 0 is true; written as "1" / "0".
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  Double ReadFloat(const std::string& Section, const std::string& Ident, Double Default);
  void WriteFloat(const std::string& Section, const std::string& Ident, Double Value);
  TDateTime ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default);
  void WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value);
  virtual bool SectionExists(const std::string& Section);
  virtual bool ValueExists(const std::string& Section, const std::string& Ident);

 protected:
  std::string fileName_;
  TIniBatch batch_;
};

class TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(const std::string& FileName) : TCustomIniFile(FileName) {}
  ~TIniFile() override;
  std::string ClassName() const override { return "TIniFile"; }
  void UpdateFile() override;

  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void ReadSection(const std::string& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const std::string& Section, TStrings* Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  bool SectionExists(const std::string& Section) override;
  bool ValueExists(const std::string& Section, const std::string& Ident) override;

 private:
  // The file as it is now (with a batch's changes); empty when missing or unreadable.
  std::shared_ptr<const TIniDocument> Load() const;
  // One change: written at once, or kept in the open batch.
  void Change(const std::function<void(TIniDocument&)>& Edit);
};

// Reads and writes a whole INI file through TIniDocument. The parse of a file is kept while the
// file is unchanged on disk (the same file, size and change times), so reading key by key does
// not read and parse it again.
TIniDocument LoadIniDocument(const std::string& FileName);
// The same parse, shared and never changed; empty when missing or unreadable.
std::shared_ptr<const TIniDocument> SharedIniDocument(const std::string& FileName);
// The same before a change: a file that is there but cannot be read raises EIniFileException
// (a write must never replace settings it could not read).
TIniDocument LoadIniDocumentForUpdate(const std::string& FileName);
// Raises EIniFileException "Unable to write to <FileName>: <reason>" on failure; the old file
// stays intact. A file written that could not keep the access control list or the extended
// attributes of the one it replaced (it then gives nobody more rights) is told to the handler.
void StoreIniDocument(const std::string& FileName, const TIniDocument& Doc);

// Told, after a settings file was written, what it could not keep of the file it replaced (What:
// a sentence for the user). A program that can tell its user sets it; it must not raise. Returns
// the handler it replaces.
using TIniNotKeptEvent = std::function<void(const std::string& FileName, const std::string& What)>;
TIniNotKeptEvent SetIniNotKeptHandler(TIniNotKeptEvent Handler);
