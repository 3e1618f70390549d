// Loading: libxml2 parses (detecting the encoding, never touching the network, never loading
// a DTD or an external entity) and the parsed tree is copied into our nodes.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sanitizer/asan_interface.h>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <unordered_map>
#include <memory>
#include <mutex>

#include "platform/xml/XMLDoc.h"
#include "platform/xml/XMLInternal.h"

// The writer refuses what the parser (without XML_PARSE_HUGE) would refuse.
static_assert(MaxXMLTextLength == XML_MAX_TEXT_LENGTH);
static_assert(MaxXMLNameLength == XML_MAX_NAME_LENGTH);

namespace {

// Internal entities may be used, but what they expand to is bounded, so a document that
// multiplies entities stops early instead of filling memory.
constexpr size_t MaxEntityExpansion = 1 << 20;  // characters and nodes produced by entities
constexpr int MaxEntityNesting = 16;

// The first error libxml2 reports while parsing on this thread.
struct TParseErrors {
  bool Have = false;
  int Line = 0;
  int Column = 0;
  int Code = 0;
  std::string Message;
};
thread_local TParseErrors* CurrentErrors = nullptr;

// Called by libxml2, which is C: nothing may be thrown through it.
void CollectError(void*, xmlErrorPtr Err) noexcept {
  if (!CurrentErrors || !Err || Err->level < XML_ERR_ERROR || CurrentErrors->Have) return;
  CurrentErrors->Have = true;
  CurrentErrors->Line = Err->line;
  CurrentErrors->Column = Err->int2;  // libxml2 keeps the column there
  CurrentErrors->Code = Err->code;
  try {
    CurrentErrors->Message = Err->message ? Err->message : "unknown error";
  } catch (...) {
    CurrentErrors->Message.clear();  // no memory for the text: the error itself still counts
  }
  while (!CurrentErrors->Message.empty() &&
         (CurrentErrors->Message.back() == '\n' || CurrentErrors->Message.back() == ' '))
    CurrentErrors->Message.pop_back();
}

// Nothing is ever loaded from outside the document itself.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void InstallEntityLoader() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(RefuseExternalEntity);
  });
}

bool IsBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// Whether the bytes begin with an XML declaration (after a byte-order mark), in any of the
// encodings a parser can detect from the first bytes.
bool HasDeclaration(std::string_view b) {
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
  if (b.rfind("<?xml", 0) == 0) return b.size() > 5 && (b[5] == ' ' || b[5] == '\t' || b[5] == '\r' || b[5] == '\n');
  auto wide = [&](size_t unit, size_t at) {
    const char* word = "<?xml ";
    for (size_t i = 0; i < 6; ++i) {
      size_t pos = i * unit;
      if (b.size() < pos + unit) return false;
      for (size_t k = 0; k < unit; ++k) {
        char expect = k == at ? word[i] : '\0';
        if (i == 5 && k == at) {
          char c = b[pos + k];
          if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
        } else if (b[pos + k] != expect) {
          return false;
        }
      }
    }
    return true;
  };
  std::string_view rest = b;
  if (b.size() >= 2 && (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF")) {
    bool little = b[0] == '\xFF';
    b.remove_prefix(2);
    return wide(2, little ? 0 : 1);
  }
  b = rest;
  return wide(2, 0) || wide(2, 1) || wide(4, 0) || wide(4, 3);
}

// libxml2 checks each attribute of a start tag against every one before it (and every default
// attribute a DTD declares for the element against them all), so a tag with very many costs the
// square of their number. A linear scan finds such a tag before the parser meets it: it reads
// the document's markup (comments, CDATA sections, processing instructions, quoted values, the
// document type with its entities and attribute lists) as the parser will, in the characters
// the parser will see.
class TAttributeScan {
 public:
  // Whether the text (what the parser reads, as UTF-8) holds a start tag or an element's declared
  // defaults past MaxXMLAttributes; Why then says which, and where.
  bool Refuses(std::string_view Text) {
    Top = Text;
    Content(Text, 0);
    return !Why.empty();
  }
  std::string Why;
  std::string WhereLine;  // ", line N", or empty

 private:
  // Parameter entities declared by parameter entities, each level escaped once more: real
  // documents have one or two.
  static constexpr int MaxDepth = 8;
  std::string_view Top;
  std::unordered_map<std::string, size_t> Defaults;  // per element name, from attribute lists

  static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static bool NameEnd(char c) { return Blank(c) || c == '=' || c == '>' || c == '/' || c == '<' || c == '"' || c == '\''; }
  static bool At(std::string_view T, size_t p, std::string_view What) { return T.substr(p, What.size()) == What; }
  static size_t After(std::string_view T, size_t p, std::string_view End) {
    const size_t e = T.find(End, p);
    return e == std::string_view::npos ? T.size() : e + End.size();
  }
  size_t SkipBlanks(std::string_view T, size_t p) const {
    while (p < T.size() && Blank(T[p])) ++p;
    return p;
  }
  size_t SkipName(std::string_view T, size_t p) const {
    while (p < T.size() && !NameEnd(T[p])) ++p;
    return p;
  }
  // The line of a place in the document itself (a place inside an entity's text: its declaration's).
  std::string Line(std::string_view T, size_t p) const {
    const char* at = T.data() + std::min(p, T.size());
    const auto address = [](const char* c) { return reinterpret_cast<uintptr_t>(c); };
    if (address(at) < address(Top.data()) || address(at) > address(Top.data() + Top.size())) return std::string();
    return ", line " + std::to_string(1 + std::count(Top.data(), at, '\n'));
  }
  void Refuse(std::string_view T, size_t p, const std::string& What) {
    if (!Why.empty()) return;
    Why = What;
    WhereLine = Line(T, p);
  }

  // Content: elements, text, and the markup that is not elements. The parser looks a prefix up
  // through every namespace declaration in force, so those are bounded too.
  void Content(std::string_view T, int Depth) {
    size_t p = 0, inForce = 0;
    std::vector<size_t> open;  // the declarations of each element open
    while (Why.empty() && (p = T.find('<', p)) != std::string_view::npos) {
      if (At(T, p, "<!--")) {
        p = After(T, p + 4, "-->");
      } else if (At(T, p, "<![CDATA[")) {
        p = After(T, p + 9, "]]>");
      } else if (At(T, p, "<?")) {
        p = After(T, p + 2, "?>");
      } else if (At(T, p, "<!DOCTYPE")) {
        p = DocumentType(T, p + 9, Depth);
      } else if (At(T, p, "</")) {
        p = After(T, p + 2, ">");
        if (!open.empty()) {
          inForce -= open.back();
          open.pop_back();
        }
      } else if (At(T, p, "<!")) {
        p = After(T, p + 2, ">");
      } else {
        const size_t start = p;
        size_t declared = 0;
        bool empty = false;
        p = StartTag(T, p, declared, empty);
        if (inForce + declared > MaxXMLAttributes)
          Refuse(T, start, "more than " + std::to_string(MaxXMLAttributes) +
                               " namespace declarations are in force at one element, the most a document may have");
        if (!empty) {
          open.push_back(declared);
          inForce += declared;
        }
      }
    }
  }

  // A start tag at p: its attributes are counted; the scan goes on after its end, or at a '<'
  // that cannot be inside it (a value never holds one).
  size_t StartTag(std::string_view T, size_t p, size_t& Namespaces, bool& Empty) {
    const size_t nameStart = p + 1;
    p = SkipName(T, nameStart);
    const std::string_view name = T.substr(nameStart, p - nameStart);
    size_t count = 0;
    while (p < T.size()) {
      p = SkipBlanks(T, p);
      if (p >= T.size() || T[p] == '>') {
        Empty = p > 0 && p < T.size() && T[p - 1] == '/';
        return p + 1;
      }
      if (T[p] == '<') return p;
      if (T[p] == '/' || T[p] == '=' || T[p] == '"' || T[p] == '\'') {
        ++p;
        continue;
      }
      const size_t attributeName = p;
      p = SkipName(T, p);
      const bool declaration = At(T.substr(0, p), attributeName, "xmlns") &&
                               (p == attributeName + 5 || T[attributeName + 5] == ':');
      p = SkipBlanks(T, p);
      if (p >= T.size() || T[p] != '=') continue;
      p = SkipBlanks(T, p + 1);
      if (p >= T.size() || (T[p] != '"' && T[p] != '\'')) continue;
      const size_t close = T.find(T[p], p + 1), lt = T.find('<', p + 1);
      if (lt < close) return lt;
      if (close == std::string_view::npos) return T.size();
      p = close + 1;
      if (declaration) ++Namespaces;
      if (++count > MaxXMLAttributes) {
        Refuse(T, nameStart, "the start tag of <" + std::string(name.substr(0, 64)) + "> holds more than " +
                                 std::to_string(MaxXMLAttributes) + " attributes, the most one start tag may hold");
        return T.size();
      }
    }
    return p;
  }

  // The document type from after "<!DOCTYPE": its identifiers, then its internal subset.
  size_t DocumentType(std::string_view T, size_t p, int Depth) {
    while (p < T.size()) {
      const char c = T[p];
      if (c == '>') return p + 1;
      if (c == '"' || c == '\'') p = After(T, p + 1, std::string_view(&c, 1));
      else if (c == '[') p = Subset(T, p + 1, Depth);
      else ++p;
    }
    return p;
  }

  // Declarations up to the ']' that ends them (or the end of a parameter entity's text).
  size_t Subset(std::string_view T, size_t p, int Depth) {
    while (Why.empty() && p < T.size()) {
      const char c = T[p];
      if (c == ']') return p + 1;
      if (At(T, p, "<!--")) p = After(T, p + 4, "-->");
      else if (At(T, p, "<?")) p = After(T, p + 2, "?>");
      else if (At(T, p, "<!ENTITY")) p = Entity(T, p + 8, Depth);
      else if (At(T, p, "<!ATTLIST")) p = AttributeList(T, p + 9);
      else if (At(T, p, "<!")) p = Declaration(T, p + 2);
      else ++p;
    }
    return p;
  }

  // Any other declaration: up to its '>', past quoted literals.
  size_t Declaration(std::string_view T, size_t p) const {
    while (p < T.size()) {
      const char c = T[p];
      if (c == '>') return p + 1;
      if (c == '"' || c == '\'') p = After(T, p + 1, std::string_view(&c, 1));
      else ++p;
    }
    return p;
  }

  // An entity: its value is read with its character references replaced, as the parser stores
  // it; a general entity's value is content where it is used, a parameter entity's declarations.
  size_t Entity(std::string_view T, size_t p, int Depth) {
    const size_t start = p;
    p = SkipBlanks(T, p);
    const bool parameter = p < T.size() && T[p] == '%';
    while (p < T.size()) {
      const char c = T[p];
      if (c == '>') return p + 1;
      if (c != '"' && c != '\'') {
        ++p;
        continue;
      }
      const size_t close = T.find(c, p + 1);
      const std::string_view literal = T.substr(p + 1, (close == std::string_view::npos ? T.size() : close) - p - 1);
      p = close == std::string_view::npos ? T.size() : close + 1;
      if (Depth + 1 > MaxDepth) {
        Refuse(T, start, "parameter entities are nested deeper than " + std::to_string(MaxDepth) + " levels");
        return T.size();
      }
      const std::string value = CharactersReplaced(literal);
      if (parameter) Subset(value, 0, Depth + 1);
      else Content(value, Depth + 1);
      if (!Why.empty()) {
        if (WhereLine.empty()) WhereLine = Line(T, start);
        return T.size();
      }
    }
    return p;
  }

  // An attribute list: each default value is a quoted literal, added to every tag of the element.
  size_t AttributeList(std::string_view T, size_t p) {
    const size_t start = p;
    p = SkipBlanks(T, p);
    const size_t nameEnd = SkipName(T, p);
    const std::string name(T.substr(p, nameEnd - p));
    size_t& defaults = Defaults[name];
    for (p = nameEnd; p < T.size();) {
      const char c = T[p];
      if (c == '>') return p + 1;
      if (c != '"' && c != '\'') {
        ++p;
        continue;
      }
      p = After(T, p + 1, std::string_view(&c, 1));
      if (++defaults > MaxXMLAttributes) {
        Refuse(T, start, "the attribute lists of <" + name.substr(0, 64) + "> give more than " +
                             std::to_string(MaxXMLAttributes) + " attributes default values, the most one start tag may hold");
        return T.size();
      }
    }
    return p;
  }

  // A literal with its character references replaced (entity references stay as they are).
  static std::string CharactersReplaced(std::string_view L) {
    std::string out;
    out.reserve(L.size());
    for (size_t i = 0; i < L.size(); ++i) {
      if (L[i] != '&' || i + 2 >= L.size() || L[i + 1] != '#') {
        out += L[i];
        continue;
      }
      const bool hex = L[i + 2] == 'x';
      size_t k = i + (hex ? 3 : 2);
      uint32_t code = 0;
      bool digits = false;
      while (k < L.size() && L[k] != ';' && code <= 0x10FFFF) {
        const char d = L[k];
        int v = d >= '0' && d <= '9' ? d - '0' : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10 : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
        if (v < 0) break;
        code = code * (hex ? 16 : 10) + uint32_t(v);
        digits = true;
        ++k;
      }
      if (!digits || k >= L.size() || L[k] != ';' || code > 0x10FFFF) {
        out += L[i];
        continue;
      }
      // Only what the scan looks at matters: other characters stand as themselves in UTF-8.
      if (code < 0x80) out += char(code);
      else if (code < 0x800) out += {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
      else if (code < 0x10000) out += {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
      else
        out += {char(0xF0 | (code >> 18)), char(0x80 | ((code >> 12) & 0x3F)), char(0x80 | ((code >> 6) & 0x3F)),
                char(0x80 | (code & 0x3F))};
      i = k;
    }
    return out;
  }
};

// The encoding an XML declaration at the start of the text names ("" when none does).
std::string DeclaredEncoding(std::string_view T) {
  if (T.substr(0, 3) == "\xEF\xBB\xBF") T.remove_prefix(3);
  if (T.substr(0, 5) != "<?xml") return std::string();
  T = T.substr(0, T.find("?>"));
  const size_t at = T.find("encoding");
  if (at == std::string_view::npos) return std::string();
  size_t p = at + 8;
  while (p < T.size() && (T[p] == ' ' || T[p] == '\t' || T[p] == '\r' || T[p] == '\n' || T[p] == '=')) ++p;
  if (p >= T.size() || (T[p] != '"' && T[p] != '\'')) return std::string();
  const size_t close = T.find(T[p], p + 1);
  return close == std::string_view::npos ? std::string() : std::string(T.substr(p + 1, close - p - 1));
}

bool NamesUtf8(const std::string& Name) {
  std::string n;
  for (char c : Name) n += char(c >= 'a' && c <= 'z' ? c - 32 : c);
  return n.empty() || n == "UTF-8" || n == "UTF8";
}

// The bytes in UTF-8 through libxml2's own converter for the encoding, as far as they convert
// (the parser stops where they stop converting).
std::string ConvertedToUtf8(std::string_view Bytes, xmlCharEncodingHandlerPtr Handler) {
  std::string out;
  if (!Handler) return out;
  xmlBufferPtr in = xmlBufferCreateSize(Bytes.size() + 1), conv = xmlBufferCreate();
  if (in && conv && xmlBufferAdd(in, reinterpret_cast<const xmlChar*>(Bytes.data()), static_cast<int>(Bytes.size())) == 0) {
    out.reserve(Bytes.size());
    for (;;) {
      const int before = xmlBufferLength(in);
      const int r = xmlCharEncInFunc(Handler, conv, in);
      out.append(reinterpret_cast<const char*>(xmlBufferContent(conv)), static_cast<size_t>(xmlBufferLength(conv)));
      xmlBufferEmpty(conv);
      if (r < 0 || xmlBufferLength(in) == 0 || xmlBufferLength(in) == before) break;
    }
  }
  if (in) xmlBufferFree(in);
  if (conv) xmlBufferFree(conv);
  xmlCharEncCloseFunc(Handler);
  return out;
}

// Refuses bytes holding a start tag past MaxXMLAttributes, read in every encoding the parser may
// read them in: the one the first bytes show, and the one the declaration names.
void CheckAttributeCounts(std::string_view Bytes, const std::string& Source) {
  const xmlCharEncoding detected =
      xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(Bytes.data()), static_cast<int>(std::min<size_t>(Bytes.size(), 4)));
  std::vector<std::string> texts;
  std::string declared;
  if (detected == XML_CHAR_ENCODING_NONE || detected == XML_CHAR_ENCODING_UTF8) {
    declared = DeclaredEncoding(Bytes);
  } else {
    texts.push_back(ConvertedToUtf8(Bytes, xmlGetCharEncodingHandler(detected)));
    declared = DeclaredEncoding(texts.back());
    std::string upper;
    for (char c : declared) upper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    // Those the parser keeps reading as it began.
    if (upper.rfind("UTF-16", 0) == 0 || upper.rfind("UTF16", 0) == 0 || upper.rfind("UCS", 0) == 0 ||
        upper.rfind("ISO-10646", 0) == 0 || NamesUtf8(declared))
      declared.clear();
  }
  if (!NamesUtf8(declared)) {
    if (xmlCharEncodingHandlerPtr h = xmlFindCharEncodingHandler(declared.c_str())) texts.push_back(ConvertedToUtf8(Bytes, h));
  }
  auto check = [&](std::string_view Text) {
    TAttributeScan scan;
    if (scan.Refuses(Text)) throw EXMLDocError("XML error in " + Source + scan.WhereLine + ": " + scan.Why);
  };
  if (texts.empty() || detected == XML_CHAR_ENCODING_NONE || detected == XML_CHAR_ENCODING_UTF8) check(Bytes);
  for (const std::string& t : texts) check(t);
}

// The nodes of one load are carved from large blocks instead of being allocated one by one. A
// node may outlive its document, so the blocks go when the last node carved from them goes.
class TNodeArena {
 public:
  TNodeArena() = default;
  TNodeArena(const TNodeArena&) = delete;
  TNodeArena& operator=(const TNodeArena&) = delete;

  void* Take(size_t Size) {
    Size = (Size + Align - 1) & ~(Align - 1);
    if (Size > FLeft) NewBlock(Size);
    void* p = FNext;
    FNext += Size;
    FLeft -= Size;
    FLive.fetch_add(1, std::memory_order_relaxed);
    return p;
  }
  // One holder fewer: a node gone, or the loader done.
  void Give() {
    if (FLive.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  static constexpr size_t Align = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  static constexpr size_t FirstBlock = 4096, LargestBlock = 1 << 20;

  void NewBlock(size_t AtLeast) {
    FBlockSize = std::min(FBlockSize * 2, LargestBlock);
    const size_t size = std::max(FBlockSize, AtLeast);
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));  // new[] aligns as Align asks
    FNext = FBlocks.back().get();
    FLeft = size;
  }

  std::atomic<size_t> FLive{1};  // the loader holds the arena while it loads
  std::vector<std::unique_ptr<char[]>> FBlocks;
  size_t FBlockSize = FirstBlock / 2;
  char* FNext = nullptr;
  size_t FLeft = 0;
};

template <typename T>
struct TArenaAllocator {
  using value_type = T;
  TNodeArena* Arena;
  explicit TArenaAllocator(TNodeArena* A) : Arena(A) {}
  template <typename U>
  TArenaAllocator(const TArenaAllocator<U>& Other) : Arena(Other.Arena) {}
  T* allocate(size_t N) { return static_cast<T*>(Arena->Take(N * sizeof(T))); }
  // A node that is gone stays unreadable to the address sanitizer until its blocks go too.
  void deallocate(T* P, size_t N) {
    ASAN_POISON_MEMORY_REGION(P, N * sizeof(T));
    Arena->Give();
  }
  template <typename U>
  bool operator==(const TArenaAllocator<U>& Other) const { return Arena == Other.Arena; }
};

}  // namespace

// Builds our nodes from libxml2's streaming reader, so the parser's own tree of the whole file
// never exists: the reader frees each node once it moved past it, and a load holds little more
// than our document. Nesting and entity expansion are checked on the way.
struct TXMLBuilder {
  // An element (or the document) that is being filled. Its children wait in Pending from
  // First on, so that its child list is allocated once, at its exact size, when it ends.
  struct TFrame {
    TXMLNode* Node;
    int Depth;       // the document is 0, its document element 1
    bool Preserve;   // xml:space="preserve" keeps whitespace-only text
    size_t First;
    std::string Blank;  // whitespace-only text waiting for text that may follow it
  };

  explicit TXMLBuilder(TNodeArena* A) : Arena(A) {}
  ~TXMLBuilder() { Arena->Give(); }
  TXMLBuilder(const TXMLBuilder&) = delete;
  TXMLBuilder& operator=(const TXMLBuilder&) = delete;

  xmlDocPtr Doc = nullptr;
  std::string Source;
  size_t Expanded = 0;
  int EntityNesting = 0;
  bool KeepBlankValues = false;
  TNodeArena* Arena;
  std::vector<IXMLNode> Pending;

  IXMLNode New(TNodeType Type, std::string Name, std::string Value) {
    return std::allocate_shared<TXMLNode>(TArenaAllocator<TXMLNode>(Arena), Type, std::move(Name), std::move(Value));
  }

  TFrame Open(TXMLNode* Node, int Depth, bool Preserve) { return TFrame{Node, Depth, Preserve, Pending.size(), std::string()}; }

  // The frame's children move into its node. Kept on request: the blanks of an element with
  // nothing else in it, which lie between no elements and so are its value, not layout.
  void Close(TFrame& F) {
    if (KeepBlankValues && F.Depth > 0 && !F.Blank.empty() && Pending.size() == F.First && F.Node->FChildren.empty()) {
      Add(F, New(ntText, std::string(), std::move(F.Blank)));
      F.Blank.clear();
    }
    auto first = Pending.begin() + static_cast<std::ptrdiff_t>(F.First);
    std::vector<IXMLNode>& children = F.Node->FChildren;
    children.reserve(children.size() + static_cast<size_t>(Pending.end() - first));
    children.insert(children.end(), std::make_move_iterator(first), std::make_move_iterator(Pending.end()));
    Pending.erase(first, Pending.end());
  }

  [[noreturn]] void Fail(xmlNodePtr Where, const std::string& What) const {
    std::string at = Where && xmlGetLineNo(Where) > 0 ? ", line " + std::to_string(xmlGetLineNo(Where)) : "";
    throw EXMLDocError("XML error in " + Source + at + ": " + What);
  }

  static std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }
  static std::string_view View(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
  }

  static std::string QName(const xmlChar* Name, xmlNsPtr Ns) {
    if (Ns && Ns->prefix) return Str(Ns->prefix) + ":" + Str(Name);
    return Str(Name);
  }

  xmlEntityPtr Entity(xmlNodePtr Ref) {
    xmlEntityPtr ent = xmlGetDocEntity(Doc, Ref->name);
    if (!ent) Fail(Ref, "undefined entity \"" + Str(Ref->name) + "\"");
    if (ent->etype != XML_INTERNAL_GENERAL_ENTITY && ent->etype != XML_INTERNAL_PREDEFINED_ENTITY)
      Fail(Ref, "external entity \"" + Str(Ref->name) + "\" is not loaded");
    if (++EntityNesting > MaxEntityNesting) Fail(Ref, "entities are nested too deeply");
    return ent;
  }

  void Count(xmlNodePtr Where, size_t Amount) {
    Expanded += Amount;
    if (Expanded > MaxEntityExpansion) Fail(Where, "entity expansion is too large and was stopped");
  }

  // The text of an attribute value (text and entity references).
  void AttributeText(xmlNodePtr List, std::string& Out) {
    for (xmlNodePtr n = List; n; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (EntityNesting > 0) Count(n, View(n->content).size());
        Out += View(n->content);
      } else if (n->type == XML_ENTITY_REF_NODE) {
        xmlEntityPtr ent = Entity(n);
        if (ent->children) AttributeText(ent->children, Out);
        else {
          Count(n, static_cast<size_t>(ent->length));
          Out += View(ent->content);
        }
        --EntityNesting;
      }
    }
  }

  // The last child the frame has so far, when it is of the type.
  TXMLNode* LastIs(const TFrame& F, TNodeType Type) const {
    return Pending.size() > F.First && Pending.back()->FNodeType == Type ? Pending.back().get() : nullptr;
  }

  void Add(TFrame& F, IXMLNode Child) {
    Child->FParent = F.Node;
    F.Node->NoteSubtreeNames(Child->FSubtreeNames);
    Child->FIndex = F.Node->FChildren.size() + (Pending.size() - F.First);
    Pending.push_back(std::move(Child));
  }

  // Adds a child other than text: whitespace-only text before it was layout.
  void AddNode(TFrame& F, IXMLNode Child) {
    F.Blank.clear();
    Add(F, std::move(Child));
  }

  // Text joins the text right before it (text around an entity reference is one node).
  // Whitespace-only text is layout, not content, unless the element asks to keep it; it is
  // held back until it turns out to be followed by text.
  void AddText(TFrame& F, std::string_view Text) {
    if (Text.empty()) return;
    if (TXMLNode* last = LastIs(F, ntText)) {
      last->FValue += Text;
    } else if (!F.Preserve && IsBlank(Text)) {
      F.Blank += Text;
    } else {
      std::string value = std::move(F.Blank);
      F.Blank.clear();
      value += Text;
      Add(F, New(ntText, std::string(), std::move(value)));
    }
  }

  // Adjacent sections (a split "]]>", sections from entities, or sections that met where
  // layout was dropped) read as one, as they do when the saved file is read again.
  void AddCData(TFrame& F, std::string_view Text) {
    F.Blank.clear();
    if (TXMLNode* last = LastIs(F, ntCData)) last->FValue += Text;
    else AddNode(F, New(ntCData, std::string(), std::string(Text)));
  }

  // A new element with its namespace declarations and attributes, added to the frame's node;
  // the frame for its content is returned.
  TFrame StartElement(xmlNodePtr E, TFrame& Parent) {
    int depth = Parent.Depth + 1;
    if (depth > MaxXMLNestingDepth)
      Fail(E, "elements are nested deeper than " + std::to_string(MaxXMLNestingDepth) + " levels");
    bool preserve = Parent.Preserve;
    IXMLNode node = New(ntElement, QName(E->name, E->ns), std::string());
    if (E->ns) node->FNamespaceURI = Str(E->ns->href);
    for (xmlNsPtr ns = E->nsDef; ns; ns = ns->next) {
      // The parser keeps references in namespace names undecoded; refuse rather than guess.
      if (ns->href && std::strchr(reinterpret_cast<const char*>(ns->href), '&'))
        Fail(E, "a namespace name with a reference is not supported");
      std::string name = ns->prefix ? "xmlns:" + Str(ns->prefix) : std::string("xmlns");
      node->FAttributes.push_back(New(ntAttribute, std::move(name), Str(ns->href)));
    }
    for (xmlAttrPtr a = E->properties; a; a = a->next) {
      std::string value;
      if (a->children && !a->children->next && a->children->type == XML_TEXT_NODE) value = Str(a->children->content);
      else AttributeText(a->children, value);
      IXMLNode attr = New(ntAttribute, QName(a->name, a->ns), std::move(value));
      if (a->ns) {
        attr->FNamespaceURI = Str(a->ns->href);
        if (attr->FName == "xml:space") preserve = attr->FValue == "preserve";
      }
      node->FAttributes.push_back(std::move(attr));
    }
    TXMLNode* self = node.get();
    AddNode(Parent, std::move(node));
    return Open(self, depth, preserve);
  }

  // One node of the document or of an entity's content. Elements of an entity come with their
  // subtree, which is walked here.
  void Node(xmlNodePtr n, TFrame& F) {
    if (EntityNesting > 0) Count(n, 1);
    switch (n->type) {
      case XML_ELEMENT_NODE: {
        TFrame child = StartElement(n, F);
        Children(n->children, child);
        Close(child);
        break;
      }
      case XML_TEXT_NODE:
        if (EntityNesting > 0) Count(n, View(n->content).size());
        AddText(F, View(n->content));
        break;
      case XML_CDATA_SECTION_NODE: AddCData(F, View(n->content)); break;
      case XML_COMMENT_NODE: AddNode(F, New(ntComment, std::string(), Str(n->content))); break;
      case XML_PI_NODE: AddNode(F, New(ntProcessingInstr, Str(n->name), Str(n->content))); break;
      case XML_ENTITY_REF_NODE: {
        xmlEntityPtr ent = Entity(n);
        if (ent->children) {
          Children(ent->children, F);
        } else {
          Count(n, static_cast<size_t>(ent->length));
          AddText(F, View(ent->content));
        }
        --EntityNesting;
        break;
      }
      default: break;  // DTD, declarations, XInclude markers
    }
  }

  void Children(xmlNodePtr First, TFrame& F) {
    for (xmlNodePtr n = First; n; n = n->next) Node(n, F);
  }

  // Reads the whole document into Doc's node; the reader frees what it has passed.
  void Read(xmlTextReaderPtr Reader, TXMLNode& DocNode) {
    std::vector<TFrame> open;
    open.push_back(Open(&DocNode, 0, false));
    int ret;
    while ((ret = xmlTextReaderRead(Reader)) == 1) {
      if (!Doc) Doc = xmlTextReaderCurrentDoc(Reader);
      xmlNodePtr n = xmlTextReaderCurrentNode(Reader);
      if (!n) continue;
      switch (xmlTextReaderNodeType(Reader)) {
        case XML_READER_TYPE_ELEMENT: {
          TFrame child = StartElement(n, open.back());
          if (xmlTextReaderIsEmptyElement(Reader)) Close(child);
          else open.push_back(std::move(child));
          break;
        }
        case XML_READER_TYPE_END_ELEMENT:
          if (open.size() > 1) {
            Close(open.back());
            open.pop_back();
          }
          break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: AddText(open.back(), View(n->content)); break;
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_COMMENT:
        case XML_READER_TYPE_PROCESSING_INSTRUCTION:
        case XML_READER_TYPE_ENTITY_REFERENCE: Node(n, open.back()); break;
        default: break;  // document type and the like
      }
    }
    if (ret < 0) throw EXMLDocError(std::string());  // the collected error says what
    for (auto f = open.rbegin(); f != open.rend(); ++f) Close(*f);
  }
};

void CheckXMLAttributeCounts(std::string_view Bytes, const std::string& Source) { CheckAttributeCounts(Bytes, Source); }

void TXMLDocument::LoadFromXML(std::string_view Bytes, const std::string& SourceName) {
  SetActive(false);
  InstallEntityLoader();
  std::string source = SourceName.empty() ? std::string("the XML text") : "\"" + SourceName + "\"";
  if (Bytes.size() > static_cast<size_t>(INT32_MAX)) throw EXMLDocError("XML error in " + source + ": the file is too large");

  CheckAttributeCounts(Bytes, source);

  TParseErrors errors;
  TParseErrors* outer = CurrentErrors;
  CurrentErrors = &errors;
  xmlStructuredErrorFunc oldHandler = xmlStructuredError;
  void* oldContext = xmlStructuredErrorContext;
  xmlSetStructuredErrorFunc(nullptr, CollectError);
  struct TRestore {
    TParseErrors* Outer;
    xmlStructuredErrorFunc Handler;
    void* Context;
    xmlTextReaderPtr Reader = nullptr;
    ~TRestore() {
      if (Reader) {
        // Asking the reader for its document makes the document ours: the reader leaves it
        // alive when it is freed, so it is freed here after the reader.
        xmlDocPtr Doc = xmlTextReaderCurrentDoc(Reader);
        xmlFreeTextReader(Reader);
        if (Doc) xmlFreeDoc(Doc);
      }
      xmlSetStructuredErrorFunc(Context, Handler);
      CurrentErrors = Outer;
    }
  } restore{outer, oldHandler, oldContext};

  auto docNode = std::make_shared<TXMLNode>(ntDocument, std::string(), std::string());
  docNode->FOptions = FOptions;
  TXMLBuilder builder(new TNodeArena);
  builder.Source = source;
  builder.KeepBlankValues = FKeepBlankValues;
  bool failed = false;
  std::string builderError;
  restore.Reader = xmlReaderForMemory(Bytes.data(), static_cast<int>(Bytes.size()),
                                      SourceName.empty() ? nullptr : SourceName.c_str(), nullptr, XML_PARSE_NONET);
  if (!restore.Reader) {
    failed = true;
  } else {
    try {
      builder.Read(restore.Reader, *docNode);
    } catch (const EXMLDocError& e) {
      failed = true;
      builderError = e.Message;
    }
  }

  // A parse error comes first: the builder may have stopped at what the parser refused.
  if (errors.Have || (failed && builderError.empty())) {
    std::string what = errors.Have ? errors.Message : std::string("the document cannot be parsed");
    if (errors.Code == XML_ERR_ENTITY_LOOP) what = "entity references expand too far (" + what + ")";
    if (what.find("Excessive depth") != std::string::npos)
      what = "elements are nested deeper than " + std::to_string(MaxXMLNestingDepth) + " levels";
    std::string at = errors.Have && errors.Line > 0 ? ", line " + std::to_string(errors.Line) : "";
    if (!at.empty() && errors.Column > 0) at += ", column " + std::to_string(errors.Column);
    throw EXMLDocError("XML error in " + source + at + ": " + what);
  }
  if (failed) throw EXMLDocError(builderError);
  if (!builder.Doc || !docNode->HasChildNodes()) throw EXMLDocError("XML error in " + source + ": the document cannot be parsed");

  if (HasDeclaration(Bytes)) {
    xmlDocPtr doc = builder.Doc;
    std::string data = "version=\"" + (doc->version ? TXMLBuilder::Str(doc->version) : std::string("1.0")) + "\"";
    if (doc->encoding) data += " encoding=\"" + TXMLBuilder::Str(doc->encoding) + "\"";
    if (doc->standalone == 1) data += " standalone=\"yes\"";
    else if (doc->standalone == 0) data += " standalone=\"no\"";
    docNode->InsertAt(0, std::make_shared<TXMLNode>(ntProcessingInstr, "xml", data));
  }
  FDocNode = std::move(docNode);
}

void TXMLDocument::LoadFromFile(const std::string& FileName) {
  SetActive(false);
  FFileIdentity = TFileIdentity();
  // Counted as read, and the identity is that of the file read.
  std::string bytes, reason;
  TFileIdentity identity;
  if (!ReadWholeFile(FileName, bytes, reason, MaxXMLFileSize, std::string(), &identity)) {
    if (reason == "It is larger than " + std::to_string(MaxXMLFileSize) + " bytes")
      reason = "it is larger than " + std::to_string(MaxXMLFileSize) + " bytes, more than a document may hold";
    throw EXMLDocError("Cannot read file \"" + FileName + "\": " + reason);
  }
  LoadFromXML(bytes, FileName);
  FFileName = FileName;
  FFileIdentity = identity;
}
