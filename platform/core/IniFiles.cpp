#include "platform/core/IniFiles.h"

#include <sys/stat.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_set>

namespace {

// A name the line format cannot hold would be written and never read back (and written again at
// every save): refused before anything changes.
void CheckName(const std::string& Name, bool Section) {
  const char* why = nullptr;
  if (Name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) why = "holds a line break or NUL";
  else if (Section && Name.find(']') != std::string::npos) why = "holds \"]\"";
  else if (!Section && Name.empty()) why = "is empty";
  else if (!Section && Name.find('=') != std::string::npos) why = "holds \"=\"";
  else if (!Section && (Name[0] == ';' || Name[0] == '[')) why = "starts with \";\" or \"[\"";
  if (why)
    throw EIniFileException(std::string(Section ? "Section" : "Key") + " name \"" + Name.substr(0, 64) + "\" " + why +
                            ": an INI file cannot hold it");
}

// Values that a line cannot carry as they stand (line breaks, NUL) are written escaped after the
// mark "\:"; a value that begins with the mark itself is escaped too, so that every value reads
// back as written. Values without the mark read as they always did. Only a file that begins with
// the header line below holds escapes: a file written before them reads as it always did, even
// where a value happens to begin with the mark.
const char EscapeMark[] = "\\:";
const char EscapeHeader[] = "; values beginning with \\: are escaped";

bool HoldsLineBreak(const std::string& V) { return V.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool NeedsEscape(const std::string& V) { return HoldsLineBreak(V) || V.compare(0, 2, EscapeMark) == 0; }

std::string Escape(const std::string& V) {
  std::string r = EscapeMark;
  for (char c : V) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\r': r += "\\r"; break;
      case '\n': r += "\\n"; break;
      case '\0': r += "\\0"; break;
      default: r += c;
    }
  }
  return r;
}

// The value an escaped text stands for; the text as it is when it is not a whole escape.
std::string Unescape(const std::string& V) {
  if (V.compare(0, 2, EscapeMark) != 0) return V;
  std::string r;
  for (size_t i = 2; i < V.size(); ++i) {
    if (V[i] != '\\') {
      r += V[i];
      continue;
    }
    if (++i == V.size()) return V;
    switch (V[i]) {
      case '\\': r += '\\'; break;
      case 'r': r += '\r'; break;
      case 'n': r += '\n'; break;
      case '0': r += '\0'; break;
      default: return V;
    }
  }
  return r;
}

// A value as it must stand after "=" to read back as itself: reading trims the value and takes
// off one pair of outer quotes, so a value with outer blanks or outer quotes gets a pair added.
std::string StoredValue(const std::string& Value, bool Escapes) {
  const std::string V = Escapes && NeedsEscape(Value) ? Escape(Value) : Value;
  if (V.empty()) return V;
  bool blanks = static_cast<unsigned char>(V.front()) <= ' ' || static_cast<unsigned char>(V.back()) <= ' ';
  bool quoted = V.size() >= 2 && (V[0] == '"' || V[0] == '\'') && V.back() == V[0];
  return blanks || quoted ? "\"" + V + "\"" : V;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TIniDocument

void TIniDocument::Parse(const std::string& Text) {
  sections_.assign(1, TSection());
  lineBreak_ = Text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  size_t i = 0;
  std::string text = Text;
  bom_ = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (bom_) text.erase(0, 3);
  escapes_ = Trim(text.substr(0, text.find_first_of("\r\n"))) == EscapeHeader;
  while (i < text.size()) {
    size_t e = text.find_first_of("\r\n", i);
    if (e == std::string::npos) e = text.size();
    TLine line;
    line.Raw = text.substr(i, e - i);
    std::string t = Trim(line.Raw);
    if (!t.empty() && t[0] == '[') {
      size_t close = t.find(']');
      if (close != std::string::npos) {
        line.Kind = lkSection;
        line.Name = Trim(t.substr(1, close - 1));
      }
    } else if (!t.empty() && t[0] != ';') {
      size_t eq = t.find('=');
      if (eq != std::string::npos && eq > 0) {
        line.Kind = lkKey;
        line.Name = Trim(t.substr(0, eq));
        line.Value = Trim(t.substr(eq + 1));
        if (line.Value.size() >= 2 && (line.Value[0] == '"' || line.Value[0] == '\'') &&
            line.Value.back() == line.Value[0])
          line.Value = line.Value.substr(1, line.Value.size() - 2);
        if (escapes_) line.Value = Unescape(line.Value);
      }
    }
    if (line.Kind == lkSection) {
      sections_.emplace_back();
      sections_.back().Header = std::move(line);
      sections_.back().Place = nextPlace_++;
    } else {
      sections_.back().Lines.push_back(std::move(line));
    }
    if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ++e;
    i = e + 1;
  }
  for (TSection& S : sections_) IndexKeys(S);
  IndexSections();
}

TIniDocument::TIniDocument(const TIniDocument& Other)
    : sections_(Other.sections_),
      nextPlace_(Other.nextPlace_),
      lineBreak_(Other.lineBreak_),
      bom_(Other.bom_),
      escapes_(Other.escapes_) {
  // The copied indexes would name the other document's lines.
  for (TSection& S : sections_) IndexKeys(S);
  IndexSections();
}

void TIniDocument::Swap(TIniDocument& Other) noexcept {
  // Swapping lists keeps the places the indexes hold valid.
  sections_.swap(Other.sections_);
  index_.swap(Other.index_);
  names_.swap(Other.names_);
  std::swap(nextPlace_, Other.nextPlace_);
  lineBreak_.swap(Other.lineBreak_);
  std::swap(bom_, Other.bom_);
  std::swap(escapes_, Other.escapes_);
}

void TIniDocument::IndexKeys(TSection& S) {
  S.Keys.clear();
  for (auto It = S.Lines.begin(); It != S.Lines.end(); ++It)
    if (It->Kind == lkKey) S.Keys[AnsiUpperCase(It->Name)].push_back(It);
}

void TIniDocument::IndexSections() {
  index_.clear();
  names_.clear();
  for (auto It = std::next(sections_.begin()); It != sections_.end(); ++It) {
    std::string K = AnsiUpperCase(It->Header.Name);
    index_[K].push_back(It);
    names_.insert(std::move(K));
  }
}

std::string TIniDocument::Serialize() const {
  std::string r = bom_ ? "\xEF\xBB\xBF" : "";
  for (auto S = sections_.begin(); S != sections_.end(); ++S) {
    if (S != sections_.begin()) r += S->Header.Raw + lineBreak_;
    for (const TLine& l : S->Lines) r += l.Raw + lineBreak_;
  }
  return r;
}

const TIniDocument::TSection* TIniDocument::FindSection(const std::string& Section) const {
  auto It = index_.find(AnsiUpperCase(Trim(Section)));
  return It == index_.end() ? nullptr : &*It->second.front();
}

bool TIniDocument::Find(const std::string& Section, const std::string& Key, std::string& Value) const {
  const TSection* S = FindSection(Section);
  if (!S) return false;
  auto It = S->Keys.find(AnsiUpperCase(Trim(Key)));
  if (It == S->Keys.end()) return false;
  Value = It->second.front()->Value;
  return true;
}

void TIniDocument::EnsureSection(const std::string& Section) {
  CheckName(Section, true);
  if (FindSection(Section)) return;
  TSection S;
  S.Header.Kind = lkSection;
  S.Header.Name = Trim(Section);
  S.Header.Raw = "[" + S.Header.Name + "]";
  S.Place = nextPlace_++;
  sections_.push_back(std::move(S));
  std::string K = AnsiUpperCase(sections_.back().Header.Name);
  index_[K].push_back(std::prev(sections_.end()));
  names_.insert(std::move(K));
}

void TIniDocument::UseEscapes() {
  if (escapes_) return;
  escapes_ = true;
  TLine header;
  header.Raw = EscapeHeader;
  sections_.front().Lines.push_front(header);
  // Values that begin with the mark now need it escaped to read as they did.
  for (TSection& S : sections_)
    for (TLine& l : S.Lines)
      if (l.Kind == lkKey && NeedsEscape(l.Value)) l.Raw = l.Name + "=" + StoredValue(l.Value, true);
}

void TIniDocument::Set(const std::string& Section, const std::string& Key, const std::string& Value) {
  std::string k = Trim(Key);
  CheckName(k, false);
  if (HoldsLineBreak(Value)) UseEscapes();
  EnsureSection(Section);
  TSection& S = const_cast<TSection&>(*FindSection(Section));
  const std::string K = AnsiUpperCase(k);
  auto It = S.Keys.find(K);
  if (It != S.Keys.end()) {
    TLine& l = *It->second.front();
    l.Value = Value;
    l.Raw = l.Name + "=" + StoredValue(Value, escapes_);
    return;
  }
  // New keys go after the section's last non-blank line (only blank lines move, no key).
  auto at = S.Lines.end();
  while (at != S.Lines.begin() && Trim(std::prev(at)->Raw).empty()) --at;
  TLine l;
  l.Kind = lkKey;
  l.Name = k;
  l.Value = Value;
  l.Raw = k + "=" + StoredValue(Value, escapes_);
  S.Keys[K].push_back(S.Lines.insert(at, std::move(l)));
}

bool TIniDocument::DeleteKey(const std::string& Section, const std::string& Key) {
  const TSection* Found = FindSection(Section);
  if (!Found) return false;
  TSection& S = const_cast<TSection&>(*Found);
  auto It = S.Keys.find(AnsiUpperCase(Trim(Key)));
  if (It == S.Keys.end()) return false;
  // The first line of the name goes; a later one of the same name is read from now on.
  S.Lines.erase(It->second.front());
  It->second.erase(It->second.begin());
  if (It->second.empty()) S.Keys.erase(It);
  return true;
}

bool TIniDocument::EraseSection(const std::string& Section) {
  const std::string K = AnsiUpperCase(Trim(Section));
  auto It = index_.find(K);
  if (It == index_.end()) return false;
  // Every section of the name goes.
  for (auto S : It->second) sections_.erase(S);
  index_.erase(It);
  names_.erase(K);
  return true;
}

bool TIniDocument::SectionExists(const std::string& Section) const { return FindSection(Section) != nullptr; }

std::vector<std::string> TIniDocument::Sections() const {
  // A name repeated in another letter case counts once, as it first stands.
  std::vector<std::string> r;
  std::unordered_set<std::string> seen;
  for (auto S = std::next(sections_.begin()); S != sections_.end(); ++S)
    if (seen.insert(AnsiUpperCase(S->Header.Name)).second) r.push_back(S->Header.Name);
  return r;
}

std::vector<std::string> TIniDocument::SectionsStartingWith(const std::string& Prefix) const {
  // Each name by the place of its first section in the file.
  std::vector<std::pair<uint64_t, std::string>> Found;
  for (auto It = names_.lower_bound(Prefix); It != names_.end() && It->compare(0, Prefix.size(), Prefix) == 0; ++It) {
    const TSection& S = *index_.at(*It).front();
    Found.emplace_back(S.Place, S.Header.Name);
  }
  std::sort(Found.begin(), Found.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  std::vector<std::string> r;
  r.reserve(Found.size());
  for (auto& F : Found) r.push_back(std::move(F.second));
  return r;
}

std::vector<std::string> TIniDocument::Keys(const std::string& Section) const {
  std::vector<std::string> r;
  for (auto& kv : Values(Section)) r.push_back(kv.first);
  return r;
}

std::vector<std::pair<std::string, std::string>> TIniDocument::Values(const std::string& Section) const {
  std::vector<std::pair<std::string, std::string>> r;
  const TSection* S = FindSection(Section);
  if (!S) return r;
  std::unordered_set<std::string> seen;
  for (const TLine& l : S->Lines)
    if (l.Kind == lkKey && seen.insert(AnsiUpperCase(l.Name)).second) r.emplace_back(l.Name, l.Value);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Parses kept while their files are unchanged

namespace {

struct TFileStamp {
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = 0;
  timespec MTime{}, CTime{};
  bool operator==(const TFileStamp& O) const {
    return Dev == O.Dev && Ino == O.Ino && Size == O.Size && MTime.tv_sec == O.MTime.tv_sec &&
           MTime.tv_nsec == O.MTime.tv_nsec && CTime.tv_sec == O.CTime.tv_sec && CTime.tv_nsec == O.CTime.tv_nsec;
  }
};

bool StampOf(const std::string& FileName, TFileStamp& S) {
  struct stat st;
  if (stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  S.Dev = st.st_dev;
  S.Ino = st.st_ino;
  S.Size = st.st_size;
  S.MTime = st.st_mtim;
  S.CTime = st.st_ctim;
  return true;
}

struct TKeptParse {
  std::string FileName;
  TFileStamp Stamp;
  std::shared_ptr<const TIniDocument> Doc;
};

std::mutex& KeptMutex() {
  static std::mutex M;
  return M;
}
// The few files read last, the latest first.
std::vector<TKeptParse>& Kept() {
  static std::vector<TKeptParse> K;
  return K;
}
constexpr size_t MaxKeptParses = 8;

// A file changed less than this long before it was read might change again within the same tick
// of the file times (its size too): its parse is not kept.
constexpr int64_t UnsureSpanNs = 50000000;

int64_t Ns(const timespec& T) { return int64_t(T.tv_sec) * 1000000000 + T.tv_nsec; }

void Keep(const std::string& FileName, const TFileStamp& Stamp, std::shared_ptr<const TIniDocument> Doc) {
  std::lock_guard<std::mutex> Lock(KeptMutex());
  auto& K = Kept();
  K.erase(std::remove_if(K.begin(), K.end(), [&](const TKeptParse& P) { return P.FileName == FileName; }), K.end());
  K.insert(K.begin(), TKeptParse{FileName, Stamp, std::move(Doc)});
  if (K.size() > MaxKeptParses) K.pop_back();
}

void Forget(const std::string& FileName) {
  std::lock_guard<std::mutex> Lock(KeptMutex());
  auto& K = Kept();
  K.erase(std::remove_if(K.begin(), K.end(), [&](const TKeptParse& P) { return P.FileName == FileName; }), K.end());
}

}  // namespace

std::shared_ptr<const TIniDocument> SharedIniDocument(const std::string& FileName) {
  TFileStamp Stamp;
  if (FileName.empty() || !StampOf(FileName, Stamp)) {
    if (!FileName.empty()) Forget(FileName);
    // Not a plain file: read as it always was (a missing one reads as empty).
    return std::make_shared<const TIniDocument>(LoadIniDocument(FileName));
  }
  {
    std::lock_guard<std::mutex> Lock(KeptMutex());
    for (const TKeptParse& P : Kept())
      if (P.FileName == FileName && P.Stamp == Stamp) return P.Doc;
  }
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  auto Doc = std::make_shared<TIniDocument>();
  std::string text, reason;
  const bool Read = ReadWholeFile(FileName, text, reason, MaxIniFileSize, "a settings file");
  if (Read) Doc->Parse(text);
  // Only a file read whole is kept: one that could not be read must never be taken for empty
  // by a write.
  TFileStamp After;
  if (Read && StampOf(FileName, After) && After == Stamp && std::max(Ns(Stamp.MTime), Ns(Stamp.CTime)) < Ns(Now) - UnsureSpanNs)
    Keep(FileName, Stamp, Doc);
  else
    Forget(FileName);
  return Doc;
}

TIniDocument LoadIniDocument(const std::string& FileName) {
  TIniDocument d;
  if (FileName.empty() || !FileExists(FileName)) return d;
  TFileStamp Stamp;
  if (StampOf(FileName, Stamp)) return *SharedIniDocument(FileName);
  // An unreadable file (or one too large to be settings) reads as empty: every value comes back
  // as its default.
  std::string text, reason;
  if (ReadWholeFile(FileName, text, reason, MaxIniFileSize, "a settings file")) d.Parse(text);
  return d;
}

TIniDocument LoadIniDocumentForUpdate(const std::string& FileName) {
  TIniDocument d;
  struct stat st;
  if (FileName.empty() || (stat(FileName.c_str(), &st) != 0 && errno == ENOENT)) return d;
  // Whatever is there must be read, else writing the one new key would throw the rest away.
  std::string text, reason;
  TFileStamp Stamp;
  if (StampOf(FileName, Stamp)) {
    std::lock_guard<std::mutex> Lock(KeptMutex());
    for (const TKeptParse& P : Kept())
      if (P.FileName == FileName && P.Stamp == Stamp) return *P.Doc;
  }
  if (!ReadWholeFile(FileName, text, reason, MaxIniFileSize, "a settings file"))
    throw EIniFileException("Unable to write to " + FileName + ": the file cannot be read: " + reason);
  d.Parse(text);
  return d;
}

namespace {
std::mutex& NotKeptMutex() {
  static std::mutex M;
  return M;
}
TIniNotKeptEvent& NotKeptHandler() {
  static TIniNotKeptEvent H;
  return H;
}
}  // namespace

TIniNotKeptEvent SetIniNotKeptHandler(TIniNotKeptEvent Handler) {
  std::lock_guard<std::mutex> Lock(NotKeptMutex());
  std::swap(NotKeptHandler(), Handler);
  return Handler;
}

void StoreIniDocument(const std::string& FileName, const TIniDocument& Doc) {
  std::string reason, notKept;
  // The file written just now changes its times within the current tick of the file clock: its
  // parse is read again (and kept once the file has aged).
  const bool Written = WriteFileAtomic(FileName, Doc.Serialize(), reason, PrivateFileMode, &notKept);
  Forget(FileName);
  if (!Written) throw EIniFileException("Unable to write to " + FileName + ": " + reason);
  if (notKept.empty()) return;
  TIniNotKeptEvent Tell;
  {
    std::lock_guard<std::mutex> Lock(NotKeptMutex());
    Tell = NotKeptHandler();
  }
  // The settings are written: a notice that cannot be given does not make the write a failure.
  if (Tell) try {
      Tell(FileName, notKept);
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------------------------
// TIniBatch

void TIniBatch::Change(const std::string& FileName, std::function<void(TIniDocument&)> Edit) {
  if (!view_) view_ = std::make_unique<TIniDocument>(LoadIniDocumentForUpdate(FileName));
  Edit(*view_);
  edits_.push_back(std::move(Edit));
}

void TIniBatch::Write(const std::string& FileName) {
  std::vector<std::function<void(TIniDocument&)>> Edits;
  Edits.swap(edits_);
  view_.reset();
  if (Edits.empty()) return;
  TIniDocument d = LoadIniDocumentForUpdate(FileName);
  for (auto& E : Edits) E(d);
  StoreIniDocument(FileName, d);
}

// ---------------------------------------------------------------------------------------------
// TCustomIniFile

Integer TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, Integer Default) {
  return StrToIntDef(ReadString(Section, Ident, ""), Default);
}
void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}
bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}
void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}
Double TCustomIniFile::ReadFloat(const std::string& Section, const std::string& Ident, Double Default) {
  return static_cast<Double>(StrToFloatDef(ReadString(Section, Ident, ""), Default));
}
void TCustomIniFile::WriteFloat(const std::string& Section, const std::string& Ident, Double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}
TDateTime TCustomIniFile::ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default) {
  return StrToDateDef(ReadString(Section, Ident, ""), Default);
}
void TCustomIniFile::WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}
bool TCustomIniFile::SectionExists(const std::string& Section) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.GetCount() > 0;
}
bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Trim(Ident)) >= 0;
}

// ---------------------------------------------------------------------------------------------
// TIniFile

TIniFile::~TIniFile() {
  // A batch still open is written as the object goes; a failure cannot be raised from here, and
  // leaves the file as it was.
  try {
    UpdateFile();
  } catch (const Exception&) {
  }
}

void TIniFile::UpdateFile() { batch_.Write(fileName_); }

std::shared_ptr<const TIniDocument> TIniFile::Load() const {
  if (const TIniDocument* V = batch_.View()) return std::shared_ptr<const TIniDocument>(std::shared_ptr<void>(), V);
  return SharedIniDocument(fileName_);
}

void TIniFile::Change(const std::function<void(TIniDocument&)>& Edit) {
  if (batch_.Open()) {
    batch_.Change(fileName_, Edit);
    return;
  }
  TIniDocument d = LoadIniDocumentForUpdate(fileName_);
  Edit(d);
  StoreIniDocument(fileName_, d);
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  std::string v;
  return Load()->Find(Section, Ident, v) ? v : Default;
}
void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  Change([=](TIniDocument& d) { d.Set(Section, Ident, Value); });
}
void TIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const std::string& k : Load()->Keys(Section)) Strings->Add(k);
  Strings->EndUpdate();
}
void TIniFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const std::string& s : Load()->Sections()) Strings->Add(s);
  Strings->EndUpdate();
}
void TIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (auto& kv : Load()->Values(Section)) Strings->Add(kv.first + "=" + kv.second);
  Strings->EndUpdate();
}
void TIniFile::EraseSection(const std::string& Section) {
  if (batch_.Open()) {
    if (Load()->SectionExists(Section)) batch_.Change(fileName_, [=](TIniDocument& d) { d.EraseSection(Section); });
    return;
  }
  TIniDocument d = LoadIniDocumentForUpdate(fileName_);
  if (d.EraseSection(Section)) StoreIniDocument(fileName_, d);
}
void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  if (batch_.Open()) {
    batch_.Change(fileName_, [=](TIniDocument& d) { d.DeleteKey(Section, Ident); });
    return;
  }
  TIniDocument d = LoadIniDocumentForUpdate(fileName_);
  if (d.DeleteKey(Section, Ident)) StoreIniDocument(fileName_, d);
}
bool TIniFile::SectionExists(const std::string& Section) { return Load()->SectionExists(Section); }
bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  std::string v;
  return Load()->Find(Section, Ident, v);
}
