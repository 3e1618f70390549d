#include "platform/core/IniFiles.h"

#include <sys/stat.h>

#include <cerrno>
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
  lines_.clear();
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
    lines_.push_back(std::move(line));
    if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ++e;
    i = e + 1;
  }
}

std::string TIniDocument::Serialize() const {
  std::string r = bom_ ? "\xEF\xBB\xBF" : "";
  for (const TLine& l : lines_) r += l.Raw + lineBreak_;
  return r;
}

long TIniDocument::SectionIndex(const std::string& Section) const {
  std::string s = Trim(Section);
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].Kind == lkSection && AnsiSameText(lines_[i].Name, s)) return static_cast<long>(i);
  return -1;
}

size_t TIniDocument::SectionEnd(size_t Header) const {
  size_t i = Header + 1;
  while (i < lines_.size() && lines_[i].Kind != lkSection) ++i;
  return i;
}

bool TIniDocument::Find(const std::string& Section, const std::string& Key, std::string& Value) const {
  long h = SectionIndex(Section);
  if (h < 0) return false;
  std::string k = Trim(Key);
  for (size_t i = static_cast<size_t>(h) + 1, e = SectionEnd(static_cast<size_t>(h)); i < e; ++i)
    if (lines_[i].Kind == lkKey && AnsiSameText(lines_[i].Name, k)) {
      Value = lines_[i].Value;
      return true;
    }
  return false;
}

void TIniDocument::EnsureSection(const std::string& Section) {
  CheckName(Section, true);
  if (SectionIndex(Section) >= 0) return;
  TLine l;
  l.Kind = lkSection;
  l.Name = Trim(Section);
  l.Raw = "[" + l.Name + "]";
  lines_.push_back(l);
}

void TIniDocument::UseEscapes() {
  if (escapes_) return;
  escapes_ = true;
  TLine header;
  header.Raw = EscapeHeader;
  lines_.insert(lines_.begin(), header);
  // Values that begin with the mark now need it escaped to read as they did.
  for (TLine& l : lines_)
    if (l.Kind == lkKey && NeedsEscape(l.Value)) l.Raw = l.Name + "=" + StoredValue(l.Value, true);
}

void TIniDocument::Set(const std::string& Section, const std::string& Key, const std::string& Value) {
  std::string k = Trim(Key);
  CheckName(k, false);
  if (HoldsLineBreak(Value)) UseEscapes();
  EnsureSection(Section);
  size_t h = static_cast<size_t>(SectionIndex(Section));
  size_t e = SectionEnd(h);
  const std::string& v = Value;
  for (size_t i = h + 1; i < e; ++i)
    if (lines_[i].Kind == lkKey && AnsiSameText(lines_[i].Name, k)) {
      lines_[i].Value = v;
      lines_[i].Raw = lines_[i].Name + "=" + StoredValue(v, escapes_);
      return;
    }
  // New keys go after the section's last non-blank line.
  size_t at = e;
  while (at > h + 1 && Trim(lines_[at - 1].Raw).empty()) --at;
  TLine l;
  l.Kind = lkKey;
  l.Name = k;
  l.Value = v;
  l.Raw = k + "=" + StoredValue(v, escapes_);
  lines_.insert(lines_.begin() + static_cast<long>(at), l);
}

bool TIniDocument::DeleteKey(const std::string& Section, const std::string& Key) {
  long h = SectionIndex(Section);
  if (h < 0) return false;
  std::string k = Trim(Key);
  for (size_t i = static_cast<size_t>(h) + 1, e = SectionEnd(static_cast<size_t>(h)); i < e; ++i)
    if (lines_[i].Kind == lkKey && AnsiSameText(lines_[i].Name, k)) {
      lines_.erase(lines_.begin() + static_cast<long>(i));
      return true;
    }
  return false;
}

bool TIniDocument::EraseSection(const std::string& Section) {
  bool any = false;
  long h;
  while ((h = SectionIndex(Section)) >= 0) {
    size_t e = SectionEnd(static_cast<size_t>(h));
    lines_.erase(lines_.begin() + h, lines_.begin() + static_cast<long>(e));
    any = true;
  }
  return any;
}

bool TIniDocument::SectionExists(const std::string& Section) const { return SectionIndex(Section) >= 0; }

std::vector<std::string> TIniDocument::Sections() const {
  // A name repeated in another letter case counts once, as it first stands.
  std::vector<std::string> r;
  std::unordered_set<std::string> seen;
  for (const TLine& l : lines_)
    if (l.Kind == lkSection && seen.insert(AnsiUpperCase(l.Name)).second) r.push_back(l.Name);
  return r;
}

std::vector<std::string> TIniDocument::Keys(const std::string& Section) const {
  std::vector<std::string> r;
  for (auto& kv : Values(Section)) r.push_back(kv.first);
  return r;
}

std::vector<std::pair<std::string, std::string>> TIniDocument::Values(const std::string& Section) const {
  std::vector<std::pair<std::string, std::string>> r;
  long h = SectionIndex(Section);
  if (h < 0) return r;
  std::unordered_set<std::string> seen;
  for (size_t i = static_cast<size_t>(h) + 1, e = SectionEnd(static_cast<size_t>(h)); i < e; ++i)
    if (lines_[i].Kind == lkKey && seen.insert(AnsiUpperCase(lines_[i].Name)).second)
      r.emplace_back(lines_[i].Name, lines_[i].Value);
  return r;
}

TIniDocument LoadIniDocument(const std::string& FileName) {
  TIniDocument d;
  if (FileName.empty() || !FileExists(FileName)) return d;
  // An unreadable file (or one too large to be settings) reads as empty: every value comes back
  // as its default.
  std::string text, reason;
  if (ReadWholeFile(FileName, text, reason, MaxIniFileSize)) d.Parse(text);
  return d;
}

TIniDocument LoadIniDocumentForUpdate(const std::string& FileName) {
  TIniDocument d;
  struct stat st;
  if (FileName.empty() || (stat(FileName.c_str(), &st) != 0 && errno == ENOENT)) return d;
  // Whatever is there must be read, else writing the one new key would throw the rest away.
  std::string text, reason;
  if (!ReadWholeFile(FileName, text, reason, MaxIniFileSize))
    throw EIniFileException("Unable to write to " + FileName + ": the file cannot be read: " + reason);
  d.Parse(text);
  return d;
}

void StoreIniDocument(const std::string& FileName, const TIniDocument& Doc) {
  std::string reason;
  if (!WriteFileAtomic(FileName, Doc.Serialize(), reason, PrivateFileMode))
    throw EIniFileException("Unable to write to " + FileName + ": " + reason);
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

TIniDocument TIniFile::Load() const { return LoadIniDocument(fileName_); }
TIniDocument TIniFile::LoadForUpdate() const { return LoadIniDocumentForUpdate(fileName_); }
void TIniFile::Store(const TIniDocument& Doc) { StoreIniDocument(fileName_, Doc); }

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  std::string v;
  return Load().Find(Section, Ident, v) ? v : Default;
}
void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  TIniDocument d = LoadForUpdate();
  d.Set(Section, Ident, Value);
  Store(d);
}
void TIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const std::string& k : Load().Keys(Section)) Strings->Add(k);
  Strings->EndUpdate();
}
void TIniFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const std::string& s : Load().Sections()) Strings->Add(s);
  Strings->EndUpdate();
}
void TIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (auto& kv : Load().Values(Section)) Strings->Add(kv.first + "=" + kv.second);
  Strings->EndUpdate();
}
void TIniFile::EraseSection(const std::string& Section) {
  TIniDocument d = LoadForUpdate();
  if (d.EraseSection(Section)) Store(d);
}
void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  TIniDocument d = LoadForUpdate();
  if (d.DeleteKey(Section, Ident)) Store(d);
}
bool TIniFile::SectionExists(const std::string& Section) { return Load().SectionExists(Section); }
bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  std::string v;
  return Load().Find(Section, Ident, v);
}
