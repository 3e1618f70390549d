/*
 * Loads chmlib with dlopen, reads a .chm file into a THelpFileData and shows its topics as plain
 * text in a single help window. Requests enter through TSPHelpViewer, which settles on a file name
 * and calls HtmlHelpA; that opens the file, turns the command into a topic and hands it to
 * THelpWindow. The library table, the viewer objects and the window pointer are shared by the
 * whole unit. SPHTMLHelpInitialization must run before a request can be answered, and
 * SPHTMLHelpFinalization must close the window before it unloads the library, because open help
 * files are closed through it.
 */
#include "editor/SPHTMLHelp.h"

#include <chm_lib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Shell.h"

std::string SPHTMLHelpLibraryName = "libchm.so.1";

namespace {

const char* const ViewerName = "HtmlHelp";

// The library's entry points, taken by name when it is loaded.
struct TChmLibrary {
  // Non-null exactly while the library is usable: LoadLibrary leaves either the handle and all
  // five functions set or the whole table empty, so the rest of the unit tests only this field.
  void* Handle = nullptr;
  chmFile* (*Open)(const char*) = nullptr;
  void (*Close)(chmFile*) = nullptr;
  int (*Resolve)(chmFile*, const char*, chmUnitInfo*) = nullptr;
  LONGINT64 (*Retrieve)(chmFile*, chmUnitInfo*, unsigned char*, LONGUINT64, LONGINT64) = nullptr;
  int (*Enumerate)(chmFile*, int, CHM_ENUMERATOR, void*) = nullptr;
};

TChmLibrary Lib;
std::unique_ptr<TSPHelpViewer> Viewer;
std::unique_ptr<TSPHelpSelector> Selector;
std::unique_ptr<TSPHelpTester> Tester;
// A plain pointer, because the Application owns the window and may free it first; the destructor
// of THelpWindow clears it so that it never dangles.
THelpWindow* Window = nullptr;

bool LoadLibrary() {
  Lib = {};
  // RTLD_NOW makes unresolved symbols fail here, where the failure can be reported, and not at the
  // first help request. RTLD_LOCAL keeps the library's symbols out of later symbol searches.
  Lib.Handle = dlopen(SPHTMLHelpLibraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Lib.Handle) return false;
  Lib.Open = reinterpret_cast<decltype(Lib.Open)>(dlsym(Lib.Handle, "chm_open"));
  Lib.Close = reinterpret_cast<decltype(Lib.Close)>(dlsym(Lib.Handle, "chm_close"));
  Lib.Resolve = reinterpret_cast<decltype(Lib.Resolve)>(dlsym(Lib.Handle, "chm_resolve_object"));
  Lib.Retrieve = reinterpret_cast<decltype(Lib.Retrieve)>(dlsym(Lib.Handle, "chm_retrieve_object"));
  Lib.Enumerate = reinterpret_cast<decltype(Lib.Enumerate)>(dlsym(Lib.Handle, "chm_enumerate"));
  // A library without all of its entry points is no better than none.
  if (!Lib.Open || !Lib.Close || !Lib.Resolve || !Lib.Retrieve || !Lib.Enumerate) {
    dlclose(Lib.Handle);
    Lib = {};
    return false;
  }
  return true;
}

// Decides between browser and help window: a link with another scheme, such as "mailto:", counts
// as a topic path inside the file.
bool IsWebLink(const std::string& S) { return StartsText("http://", S) || StartsText("https://", S); }

// Help files are usually written in a Windows code page; text that is not UTF-8 is read as
// Latin-1 so it shows instead of breaking the text engine.
std::string ToUtf8(const std::string& S) {
  if (IsValidUtf8(S)) return S;
  std::string Out;
  // Latin-1 bytes equal their code points, so byte E9 becomes U+00E9, written as C3 A9. The cast
  // to unsigned char matters: where char is signed, E9 would otherwise turn negative and give a
  // wrong code point.
  for (char C : S) Out += Utf8FromCodePoint(static_cast<unsigned char>(C));
  return Out;
}

// Replaces the entities it knows and keeps everything else as written: for an unknown name, a zero
// or a too large number only the "&" is copied, and the loop goes on with the characters after it.
// "&#8212;" gives the name "#8212" and code point 8212, while "&foo;" stays "&foo;".
std::string DecodeEntities(const std::string& S) {
  std::string Out;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] != '&') {
      Out += S[I];
      continue;
    }
    // An entity is short: looking further for its ";" made a text of many "&" quadratic.
    size_t End = S.substr(I, 11).find(';');
    // The search ran in a piece starting at I, so its result is moved back to a position in S. The
    // piece has 11 characters, which leaves at most nine between "&" and ";".
    if (End != std::string::npos) End += I;
    if (End == std::string::npos || End - I > 10) {
      Out += '&';
      continue;
    }
    std::string Name = S.substr(I + 1, End - I - 1);
    uint32_t Cp = 0;
    if (!Name.empty() && Name[0] == '#') {
      bool Hex = Name.size() > 1 && (Name[1] == 'x' || Name[1] == 'X');
      Cp = static_cast<uint32_t>(std::strtoul(Name.c_str() + (Hex ? 2 : 1), nullptr, Hex ? 16 : 10));
    } else {
      std::string L = LowerCase(Name);
      Cp = L == "amp" ? '&' : L == "lt" ? '<' : L == "gt" ? '>' : L == "quot" ? '"' : L == "apos" ? '\''
         : L == "nbsp" ? ' ' : L == "copy" ? 0xA9 : 0;
    }
    if (Cp == 0 || Cp > 0x10FFFF) {
      Out += '&';
      continue;
    }
    Out += Utf8FromCodePoint(Cp);
    // Moves to the ";" itself; the loop's own step then passes it.
    I = End;
  }
  return Out;
}

// The value of an attribute in a tag's text (names without regard to case).
std::string Attribute(const std::string& Tag, const std::string& Name) {
  // The name is searched in a lower-cased copy while the value is cut from Tag, so the value keeps
  // its case. Name must be passed in lower case.
  std::string L = LowerCase(Tag);
  size_t P = 0;
  while ((P = L.find(Name, P)) != std::string::npos) {
    // White space must stand before the name, so looking for "name" does not stop at "data-name".
    bool Start = P > 0 && (L[P - 1] == ' ' || L[P - 1] == '\t' || L[P - 1] == '\n' || L[P - 1] == '\r');
    size_t Q = P + Name.size();
    while (Q < L.size() && L[Q] == ' ') ++Q;
    if (Start && Q < L.size() && L[Q] == '=') {
      ++Q;
      while (Q < L.size() && L[Q] == ' ') ++Q;
      if (Q >= L.size()) return "";
      char Quote = Tag[Q];
      if (Quote == '"' || Quote == '\'') {
        // A value whose closing quote is missing runs to the end of the tag.
        size_t E = Tag.find(Quote, Q + 1);
        return DecodeEntities(Tag.substr(Q + 1, (E == std::string::npos ? Tag.size() : E) - Q - 1));
      }
      size_t E = Tag.find_first_of(" >", Q);
      return DecodeEntities(Tag.substr(Q, (E == std::string::npos ? Tag.size() : E) - Q));
    }
    // Not an attribute of that name, perhaps the same word inside another value: the search goes
    // on behind it.
    P = Q;
  }
  return "";
}

// Path of a topic inside the file: a leading slash, no anchor.
std::string TopicPath(std::string Topic) {
  // "Html\Intro.htm#top" becomes "/Html/Intro.htm", and an empty topic becomes "/". Both lookups
  // and comparisons of topics go through here, so that different spellings of one page meet.
  size_t Hash = Topic.find('#');
  if (Hash != std::string::npos) Topic.erase(Hash);
  std::replace(Topic.begin(), Topic.end(), '\\', '/');
  if (Topic.empty() || Topic[0] != '/') Topic.insert(Topic.begin(), '/');
  return Topic;
}

// Returns "" for an object that is absent, too large, empty or unreadable alike; callers treat all
// of these as "not there".
std::string ReadObject(void* Handle, const std::string& Path) {
  if (!Handle || !Lib.Handle) return "";
  chmUnitInfo UI{};
  if (Lib.Resolve(static_cast<chmFile*>(Handle), Path.c_str(), &UI) != CHM_RESOLVE_SUCCESS) return "";
  // Help objects are small; a damaged length must not make us allocate without bound.
  if (UI.length > 64u * 1024 * 1024) return "";
  std::string Out(static_cast<size_t>(UI.length), '\0');
  if (Out.empty()) return Out;
  LONGINT64 N = Lib.Retrieve(static_cast<chmFile*>(Handle), &UI, reinterpret_cast<unsigned char*>(Out.data()), 0,
                             static_cast<LONGINT64>(UI.length));
  // Retrieve reports how many bytes it delivered. Cutting to that count keeps the zero filling of
  // a short read out of the result, and a failed read gives "".
  Out.resize(N > 0 ? static_cast<size_t>(N) : 0);
  return Out;
}

// Reads four bytes, lowest first: 10 01 00 00 (hex) is 272. Past the end of S it gives 0, so a
// missing #IVB counts as one of length 0. The top byte is cast before the shift to keep it out of
// an int's sign bit.
uint32_t Dword(const std::string& S, size_t At) {
  if (At + 4 > S.size()) return 0;
  const auto* P = reinterpret_cast<const unsigned char*>(S.data() + At);
  return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<uint32_t>(P[3]) << 24);
}

// Called by the help library, which is C: nothing may be thrown through it.
int FindFileByExtension(chmFile*, chmUnitInfo* UI, void* Context) noexcept {
  // The pair carries the wanted extension in, as first, and the path found out, as second.
  auto* Wanted = static_cast<std::pair<std::string, std::string>*>(Context);
  try {
    std::string Path = UI->path;
    if (Path.size() > Wanted->first.size() &&
        LowerCase(Path.substr(Path.size() - Wanted->first.size())) == Wanted->first) {
      // The success code ends the enumeration, so the first match in the library's order is the
      // one kept.
      Wanted->second = Path;
      return CHM_ENUMERATOR_SUCCESS;
    }
  } catch (...) {
    return CHM_ENUMERATOR_FAILURE;
  }
  return CHM_ENUMERATOR_CONTINUE;
}

// Ext has to be lower case with its dot, since it is compared with the lower-cased end of each
// path. The result is "" when no file matches.
std::string FirstWithExtension(void* Handle, const std::string& Ext) {
  std::pair<std::string, std::string> Wanted{Ext, ""};
  Lib.Enumerate(static_cast<chmFile*>(Handle), CHM_ENUMERATE_NORMAL, FindFileByExtension, &Wanted);
  return Wanted.second;
}

// Opens and reads a help file; null when the library cannot read it.
std::shared_ptr<THelpFileData> OpenHelpFile(const std::string& FileName) {
  // The library opens whatever it is given: a named pipe would hold the program waiting.
  if (!Lib.Handle || !FileExists(FileName)) return nullptr;
  chmFile* H = Lib.Open(FileName.c_str());
  if (!H) return nullptr;
  auto D = std::make_shared<THelpFileData>();
  // From here the data object owns the handle, and its destructor closes the file on whatever way
  // this function is left.
  D->Handle = H;
  D->FileName = FileName;
  // #SYSTEM: a version, then records of code, length and data (0 contents file, 1 index file,
  // 2 default topic, 3 title).
  std::string Sys = ReadObject(H, "/#SYSTEM");
  std::string ContentsFile, IndexFile;
  // Starts behind the four-byte version. Each record has a four-byte head, two for the code and
  // two for the length, low byte first: a record at 4 with length 10 has its data at 8 and the
  // next record at 18.
  for (size_t P = 4; P + 4 <= Sys.size();) {
    unsigned Code = static_cast<unsigned char>(Sys[P]) | (static_cast<unsigned char>(Sys[P + 1]) << 8);
    size_t Len = static_cast<unsigned char>(Sys[P + 2]) | (static_cast<unsigned char>(Sys[P + 3]) << 8);
    P += 4;
    // A record that claims more than is left ends the reading; the values gathered so far are
    // kept.
    if (P + Len > Sys.size()) break;
    std::string Value = Sys.substr(P, Len);
    // The stored strings end in a zero byte, which must not become part of a file name or title.
    Value = Value.substr(0, Value.find('\0'));
    if (Code == 0) ContentsFile = Value;
    else if (Code == 1) IndexFile = Value;
    else if (Code == 2) D->DefaultTopic = Value;
    else if (Code == 3) D->Title = ToUtf8(Value);
    P += Len;
  }
  // The name in #SYSTEM is used only if it leads to a non-empty object; otherwise the first .hhc
  // in the file serves, and the index does the same with .hhk.
  if (ContentsFile.empty() || ReadObject(H, TopicPath(ContentsFile)).empty()) ContentsFile = FirstWithExtension(H, ".hhc");
  if (IndexFile.empty() || ReadObject(H, TopicPath(IndexFile)).empty()) IndexFile = FirstWithExtension(H, ".hhk");
  if (!ContentsFile.empty()) D->Contents = ParseHelpSitemap(ToUtf8(ReadObject(H, TopicPath(ContentsFile))));
  if (!IndexFile.empty()) D->Index = ParseHelpSitemap(ToUtf8(ReadObject(H, TopicPath(IndexFile))));
  // Without a default topic of its own, the file opens at the first contents entry that leads to a
  // page inside it, since a web link would start the browser.
  if (D->DefaultTopic.empty()) {
    for (const THelpEntry& E : D->Contents)
      if (!E.Local.empty() && !IsWebLink(E.Local)) {
        D->DefaultTopic = E.Local;
        break;
      }
  }
  // Context numbers: #IVB holds its length, then pairs of number and offset into #STRINGS.
  std::string Ivb = ReadObject(H, "/#IVB"), Strings = ReadObject(H, "/#STRINGS");
  // The stored length is limited to the bytes really there. A length of 16 puts the end at 20,
  // which gives two pairs, at 4 and 12.
  size_t IvbEnd = std::min<size_t>(Ivb.size(), 4 + static_cast<size_t>(Dword(Ivb, 0)));
  for (size_t P = 4; P + 8 <= IvbEnd; P += 8) {
    uint32_t Off = Dword(Ivb, P + 4);
    // An offset outside #STRINGS drops just this pair. Inside it, c_str() reads up to the next
    // zero byte, at the latest the one that closes the std::string.
    if (Off >= Strings.size()) continue;
    std::string Topic = Strings.c_str() + Off;
    // Some compilers store alias targets with the folder they were compiled in: keep the name
    // the file knows.
    chmUnitInfo UI{};
    size_t Slash = Topic.find_last_of("/\\");
    if (Slash != std::string::npos && Lib.Resolve(H, TopicPath(Topic).c_str(), &UI) != CHM_RESOLVE_SUCCESS &&
        Lib.Resolve(H, TopicPath(Topic.substr(Slash + 1)).c_str(), &UI) == CHM_RESOLVE_SUCCESS)
      Topic.erase(0, Slash + 1);
    D->Contexts.emplace_back(Dword(Ivb, P), Topic);
  }
  return D;
}

void Warning(const std::string& Text) { MessageBox(nullptr, Text, "Warning!", MB_ICONEXCLAMATION | MB_OK); }

}  // namespace

// ---- Help file ----

THelpFileData::~THelpFileData() {
  // The file can be closed only while the library is loaded, so the last reference must go before
  // dlclose.
  if (Handle && Lib.Handle) Lib.Close(static_cast<chmFile*>(Handle));
}

std::string THelpFileData::ReadTopic(const std::string& Topic) const {
  return ReadObject(Handle, TopicPath(Topic));
}

std::string THelpFileData::TopicForContext(uint32_t Context) const {
  // If a number occurs twice, the first pair wins. An unknown number gives "", which HtmlHelpA
  // replaces by the default topic.
  for (const auto& [Id, Topic] : Contexts)
    if (Id == Context) return Topic;
  return "";
}

// ---- Text of topics and sitemaps ----

std::string HelpHtmlToText(const std::string& Source) {
  std::string Html = ToUtf8(Source);
  // Lower-cased once: searching it again for every skipped element made a topic quadratic.
  const std::string Lower = LowerCase(Html);
  std::string Out;
  bool Space = false;
  // Ends the current line and makes sure Out closes with at least Count line breaks, counting
  // those already there: "</p><p>" asks twice for two but leaves one blank line. At the start of
  // the text nothing is added.
  auto NewLine = [&](int Count) {
    while (!Out.empty() && Out.back() == ' ') Out.pop_back();
    int Have = 0;
    for (size_t I = Out.size(); I > 0 && Out[I - 1] == '\n'; --I) ++Have;
    if (Out.empty()) return;
    for (; Have < Count; ++Have) Out += '\n';
    Space = false;
  };
  size_t I = 0;
  while (I < Html.size()) {
    char C = Html[I];
    if (C == '<') {
      size_t End = Html.find('>', I);
      // A "<" without its ">" ends the conversion; the rest is dropped.
      if (End == std::string::npos) break;
      std::string Tag = Html.substr(I + 1, End - I - 1);
      if (Tag.rfind("!--", 0) == 0) {
        size_t E = Html.find("-->", I);
        I = E == std::string::npos ? Html.size() : E + 3;
        continue;
      }
      bool Closing = !Tag.empty() && Tag[0] == '/';
      std::string Name = LowerCase(Tag.substr(Closing ? 1 : 0));
      // Cutting at "/" as well makes "br/" count as "br"; the slash of a closing tag was already
      // taken off above.
      Name = Name.substr(0, Name.find_first_of(" \t\r\n/"));
      I = End + 1;
      if (!Closing && (Name == "script" || Name == "style" || Name == "head" || Name == "title")) {
        // Positions found in Lower are used in Html, so the two strings have to match byte for
        // byte in length.
        size_t E = Lower.find("</" + Name, I);
        I = E == std::string::npos ? Html.size() : Html.find('>', E) + 1;
        // When the closing tag has no ">", find gives npos and adding 1 wraps to 0. Without this
        // line the loop would start over at the top of the page.
        if (I == 0) I = Html.size();
        continue;
      }
      if (Name == "br") {
        NewLine(1);
      } else if (Name == "p" || Name == "div" || Name == "table" || Name == "ul" || Name == "ol" ||
                 (Name.size() == 2 && Name[0] == 'h' && Name[1] >= '1' && Name[1] <= '6')) {
        NewLine(2);
      } else if (Name == "li") {
        NewLine(1);
        if (!Closing) Out += "- ";
      } else if (Name == "tr") {
        NewLine(1);
      } else if (Name == "td" || Name == "th") {
        // Only notes that a space is due, so neighbouring cells are kept apart but an empty last
        // cell leaves nothing behind.
        if (!Closing) Space = true;
      }
      continue;
    }
    size_t Next = Html.find('<', I);
    // Entities are decoded after the tags have been split off, so "&lt;b&gt;" shows as the text
    // <b> and is not taken for a tag.
    std::string Text = DecodeEntities(Html.substr(I, (Next == std::string::npos ? Html.size() : Next) - I));
    for (char T : Text) {
      if (T == ' ' || T == '\t' || T == '\r' || T == '\n') {
        Space = true;
        continue;
      }
      // A run of white space becomes one space, written only when a visible character follows and
      // never at the start of a line.
      if (Space && !Out.empty() && Out.back() != '\n') Out += ' ';
      Space = false;
      Out += T;
    }
    I = Next == std::string::npos ? Html.size() : Next;
  }
  while (!Out.empty() && (Out.back() == '\n' || Out.back() == ' ')) Out.pop_back();
  return Out;
}

std::vector<THelpEntry> ParseHelpSitemap(const std::string& Html) {
  std::vector<THelpEntry> Entries;
  std::string L = LowerCase(Html);
  // Counts the open lists. Entries of the outermost list get level 0, those one list deeper level
  // 1; surplus closing tags cannot take the count below 0.
  int Level = 0;
  size_t I = 0;
  THelpEntry Pending;
  bool InObject = false;
  while ((I = L.find('<', I)) != std::string::npos) {
    size_t End = L.find('>', I);
    if (End == std::string::npos) break;
    std::string Tag = Html.substr(I + 1, End - I - 1);
    std::string LTag = L.substr(I + 1, End - I - 1);
    I = End + 1;
    if (LTag.rfind("ul", 0) == 0) ++Level;
    else if (LTag.rfind("/ul", 0) == 0) Level = std::max(0, Level - 1);
    else if (LTag.rfind("object", 0) == 0) {
      InObject = true;
      Pending = THelpEntry{};
      Pending.Level = std::clamp(Level - 1, 0, MaxHelpEntryLevel);
    } else if (LTag.rfind("/object", 0) == 0 && InObject) {
      InObject = false;
      // An object with neither name nor topic is no entry. One with a name alone is kept, as
      // headings in the contents have no page.
      if (!Pending.Name.empty() || !Pending.Local.empty()) Entries.push_back(Pending);
    } else if (LTag.rfind("param", 0) == 0 && InObject) {
      std::string N = LowerCase(Attribute(Tag, "name")), V = Attribute(Tag, "value");
      // An index entry may name several topics; the first one counts.
      if (N == "name" && Pending.Name.empty()) Pending.Name = V;
      else if (N == "local" && Pending.Local.empty()) Pending.Local = V;
    }
  }
  return Entries;
}

// ---- The help window ----

THelpWindow::THelpWindow(TComponent* AOwner, std::shared_ptr<THelpFileData> Data)
    : TForm(AOwner), Data_(std::move(Data)) {
  SetCaption(Data_->Title.empty() ? std::string("Quenlow Help") : Data_->Title);
  SetBounds(120, 80, 760, 520);
  ContentsList = new TListBox(this);
  ContentsList->SetParent(this);
  ContentsList->SetWidth(220);
  ContentsList->SetAlign(alLeft);
  // Adds one row per entry, even for an entry without a name, because ContentsClick uses the row
  // number as index into Contents. Level 2 is indented by six spaces.
  for (const THelpEntry& E : Data_->Contents)
    ContentsList->GetItems()->Add(std::string(static_cast<size_t>(E.Level) * 3, ' ') + E.Name);
  ContentsList->OnClick = [this](TObject* S) { ContentsClick(S); };
  TopicText = new TMemo(this);
  TopicText->SetParent(this);
  TopicText->SetAlign(alClient);
  TopicText->SetReadOnly(true);
  TopicText->SetScrollBars(ssVertical);
}

// The application may free the window with itself.
THelpWindow::~THelpWindow() {
  if (Window == this) Window = nullptr;
}

void THelpWindow::ContentsClick(TObject*) {
  int I = ContentsList->GetItemIndex();
  if (I < 0 || I >= static_cast<int>(Data_->Contents.size())) return;
  ShowTopic(Data_->Contents[static_cast<size_t>(I)].Local);
}

void THelpWindow::ShowTopic(const std::string& Topic) {
  if (IsWebLink(Topic)) {
    ShellOpenLink(Topic);
    return;
  }
  Topic_ = Topic;
  std::string Bytes = Topic.empty() ? std::string() : Data_->ReadTopic(Topic);
  // An absent topic and an empty one both read as "", so both show the message.
  TopicText->SetText(Bytes.empty() ? "The topic " + Topic + " is not in the help file." : HelpHtmlToText(Bytes));
  // Keep the contents in step with the topic shown.
  std::string Path = LowerCase(TopicPath(Topic));
  // Pages are compared without anchor and case; the first entry that leads to the page is
  // selected, and if there is none the selection stays as it was.
  for (size_t K = 0; K < Data_->Contents.size(); ++K)
    if (!Data_->Contents[K].Local.empty() && LowerCase(TopicPath(Data_->Contents[K].Local)) == Path) {
      if (ContentsList->GetItemIndex() != static_cast<int>(K)) ContentsList->SetItemIndex(static_cast<int>(K));
      break;
    }
}

THelpWindow* SPHelpWindow() { return Window; }

// ---- The library's entry point ----

HWND HtmlHelpA(HWND, const char* File, unsigned Command, uintptr_t Data) {
  if (!Lib.Handle) return nullptr;
  // Handled before File is looked at, because closing is requested with a null file name.
  if (Command == HH_CLOSE_ALL) {
    if (Window) {
      THelpWindow* W = Window;
      Window = nullptr;
      delete W;
    }
    return nullptr;
  }
  std::string FileName = File ? File : "", Topic;
  if (Command == HH_DISPLAY_TOPIC) {
    // "/h/a.chm ::/intro.htm" is split into the file "/h/a.chm" and the topic "intro.htm". The
    // last separator counts, so the same characters may occur earlier in the path.
    size_t P = FileName.rfind(" ::/");
    if (P != std::string::npos) {
      Topic = FileName.substr(P + 4);
      FileName.erase(P);
    }
  }
  // The file is opened anew for each command. If the window already shows it, the window keeps its
  // own data and this copy closes when the function returns.
  std::shared_ptr<THelpFileData> D = OpenHelpFile(FileName);
  if (!D) {
    Warning("The help file " + FileName + " cannot be read.");
    return nullptr;
  }
  switch (Command) {
    case HH_DISPLAY_TOC: Topic = D->DefaultTopic; break;
    case HH_DISPLAY_INDEX: {
      // The index positioned at the keyword: its first entry that starts with it.
      std::string Key = LowerCase(Data ? reinterpret_cast<const char*>(Data) : "");
      Topic = D->DefaultTopic;
      for (const THelpEntry& E : D->Index)
        if (!Key.empty() && LowerCase(E.Name).rfind(Key, 0) == 0 && !E.Local.empty()) {
          Topic = E.Local;
          break;
        }
      break;
    }
    case HH_HELP_CONTEXT: {
      std::string T = D->TopicForContext(static_cast<uint32_t>(Data));
      Topic = T.empty() ? D->DefaultTopic : T;
      break;
    }
    case HH_DISPLAY_TOPIC: break;
    default: return nullptr;
  }
  // One help window at a time, showing the file last asked for.
  if (Window && Window->GetFileName() != FileName) {
    delete Window;
    Window = nullptr;
  }
  if (!Window) Window = new THelpWindow(Application, D);
  if (IsWebLink(Topic)) {
    ShellOpenLink(Topic);
  } else {
    Window->ShowTopic(Topic);
    Window->Show();
  }
  return Window->GetHandle();
}

// ---- Viewer ----

std::string TSPHelpViewer::ResolveHelpFile(const std::string& FileName) const {
  std::string F = FileName;
  if (F.empty()) F = ManagerFile_;
  if (F.empty() && Application) F = Application->GetHelpFile();
  return !F.empty() && FileExists(F) ? F : std::string();
}

std::string TSPHelpViewer::ViewerTitle() const { return ViewerName; }

// Never 0, so ShowKeyword opens every keyword; one without an index entry ends at the default
// topic.
int TSPHelpViewer::KeywordMatchCount(const std::string&) const { return 1; }

TStringList* TSPHelpViewer::KeywordEntries(const std::string& Keyword) const {
  auto* L = new TStringList();
  L->Add(std::string(ViewerName) + ": " + Keyword);
  return L;
}

HWND TSPHelpViewer::CallerWindow() const {
  TCustomForm* F = Application ? Application->GetMainForm() : nullptr;
  return F && F->HandleAllocated() ? F->GetHandle() : nullptr;
}

// Saying nothing when help cannot open would look like a dead menu item: the user is told which
// file is missing.
void TSPHelpViewer::Missing(const std::string& FileName) const {
  // Goes through the same candidates as ResolveHelpFile but without testing that the file exists,
  // so the message can name the one that was tried.
  std::string F = FileName;
  if (F.empty()) F = ManagerFile_;
  if (F.empty() && Application) F = Application->GetHelpFile();
  Warning(F.empty() ? std::string("No help file is set.") : "The help file " + F + " cannot be found.");
}

void TSPHelpViewer::OpenContents() {
  std::string F = ResolveHelpFile("");
  if (F.empty()) return Missing("");
  HtmlHelpA(CallerWindow(), F.c_str(), HH_DISPLAY_TOC, 0);
}

void TSPHelpViewer::OpenKeyword(const std::string& Keyword) {
  std::string F = ResolveHelpFile("");
  if (F.empty()) return Missing("");
  HtmlHelpA(CallerWindow(), F.c_str(), HH_DISPLAY_INDEX, reinterpret_cast<uintptr_t>(Keyword.c_str()));
}

void TSPHelpViewer::OpenTopic(const std::string& Topic) {
  std::string F = ResolveHelpFile("");
  if (F.empty()) return Missing("");
  std::string Arg = F + " ::/" + Topic;
  HtmlHelpA(CallerWindow(), Arg.c_str(), HH_DISPLAY_TOPIC, 0);
}

void TSPHelpViewer::OpenContext(int Context, const std::string& FileName) {
  std::string F = ResolveHelpFile(FileName);
  if (F.empty()) return Missing(FileName);
  // Passing through uint32_t stops sign extension: context -1 arrives as FFFFFFFF on 64-bit
  // systems too, the form in which HtmlHelpA compares it with the stored numbers.
  HtmlHelpA(CallerWindow(), F.c_str(), HH_HELP_CONTEXT, static_cast<uintptr_t>(static_cast<uint32_t>(Context)));
}

void TSPHelpViewer::CloseAllWindows() { HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0); }

void TSPHelpViewer::Detach() {
  CloseAllWindows();
  // With the manager forgotten, SPHTMLHelpFinalization skips Unregister for this viewer.
  HelpManager = nullptr;
  Tester.reset();
}

void TSPHelpViewer::Unregister() {
  CloseAllWindows();
  // The manager lives in the application object; after that has gone there is no one to tell.
  if (HelpManager && Application && HelpManager == Application->GetHelpManager()) HelpManager->UnregisterViewer(this);
  HelpManager = nullptr;
}

bool TSPHelpViewer::ShowTableOfContents(const std::string& HelpFile) {
  // Kept after the call: OpenContents takes no file name, and ResolveHelpFile and Missing find the
  // manager's choice here.
  ManagerFile_ = HelpFile;
  OpenContents();
  return true;
}

bool TSPHelpViewer::ShowKeyword(const std::string& HelpFile, const std::string& Keyword) {
  ManagerFile_ = HelpFile;
  if (KeywordMatchCount(Keyword) > 0) OpenKeyword(Keyword);
  // True even when the file was missing, since Missing has already told the user.
  return true;
}

bool TSPHelpViewer::ShowTopic(const std::string& HelpFile, const std::string& Topic) {
  ManagerFile_ = HelpFile;
  OpenTopic(Topic);
  return true;
}

bool TSPHelpViewer::ShowContext(const std::string& HelpFile, int Context) {
  // The file comes as an argument here, so an earlier manager file is cleared; an empty HelpFile
  // then falls through to the application's file.
  ManagerFile_ = "";
  OpenContext(Context, HelpFile);
  return true;
}

// ---- Selector ----

int TSPHelpSelector::ChooseKeywordViewer(TStrings*) const { return Viewer ? Viewer->ViewerNumber - 1 : -1; }
// Viewer numbers start at 1 and list positions at 0, so viewer 1 gives 0; -1 means there is no
// viewer.
int TSPHelpSelector::ChooseContentsViewer(TStrings*) const { return Viewer ? Viewer->ViewerNumber - 1 : -1; }

// ---- Start and end ----

void SPHTMLHelpInitialization() {
  // A second call while the library is loaded would register the viewer twice, so it does nothing.
  if (Lib.Handle) return;
  try {
    if (LoadLibrary()) {
      Viewer = std::make_unique<TSPHelpViewer>();
      Selector = std::make_unique<TSPHelpSelector>();
      Tester = std::make_unique<TSPHelpTester>();
      THelpManager* M = Application->GetHelpManager();
      M->RegisterViewer(Viewer.get());
      Viewer->HelpManager = M;
      Viewer->SetViewerNumber(1);
    }
  } catch (const Exception&) {
    if (Lib.Handle) dlclose(Lib.Handle);
    // Emptying the table sends an exception down the same path as a failed load: the test below
    // drops the objects and warns.
    Lib = {};
  }
  if (!Lib.Handle) {
    Viewer.reset();
    Selector.reset();
    Tester.reset();
    Warning("Unable to view HTML help (*.chm). Update windows help system. Get new \"HHCTRL.OCX\" library.");
  }
}

void SPHTMLHelpFinalization() {
  if (Lib.Handle) {
    if (Viewer && Viewer->HelpManager) Viewer->Unregister();
    // Unregister has already closed the window if it ran; this call covers a viewer without a
    // manager. The window holds an open help file, so it has to go before dlclose.
    HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
    Tester.reset();
    Selector.reset();
    Viewer.reset();
    dlclose(Lib.Handle);
    Lib = {};
  }
}

bool SPHTMLHelpLoaded() { return Lib.Handle != nullptr; }
// This and the next two return borrowed pointers, null before a successful start and after the
// end; the unit keeps ownership.
TSPHelpViewer* SPHelpViewer() { return Viewer.get(); }
TSPHelpSelector* SPHelpSelector() { return Selector.get(); }
TSPHelpTester* SPHelpTester() { return Tester.get(); }

void ShowQuenlowHelpContents() {
  std::string F = Application->GetHelpFile();
  // The file beside the program is set without a test; ResolveHelpFile checks it once the request
  // reaches the viewer.
  if (F.empty() || !FileExists(F)) Application->SetHelpFile(ExtractFilePath(Application->GetExeName()) + "QuenlowHelp.chm");
  Application->HelpShowTableOfContents();
}
