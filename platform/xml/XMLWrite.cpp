// The writer: the DOM as UTF-8 text, exactly as it stands (layout comes from the document's
// own text nodes), and saving through a temporary file renamed over the target.
#include <cstdio>
#include <cstring>

#include "platform/xml/XMLDoc.h"
#include "platform/xml/XMLInternal.h"

struct TXMLWriter {
  std::string& Out;
  // What the loader would refuse is refused here, before anything is written, in the file save
  // and the string form alike, so that whatever is written opens again.
  bool CheckLoadable = true;
  int Depth = 0;  // of the element being written; the document element is 1

  [[noreturn]] static void Refuse(const std::string& What) { throw EXMLDocError(What); }

  static std::string Where(const TXMLNode* Element) {
    return Element && Element->FNodeType == ntElement ? " in element <" + Element->FName.substr(0, 64) + ">" : std::string();
  }

  static void CheckTextLength(size_t Length, const char* What, const TXMLNode* Element) {
    if (Length > MaxXMLTextLength)
      Refuse(std::string(What) + Where(Element) + " is " + std::to_string(Length) + " bytes long; a file can hold at most " +
             std::to_string(MaxXMLTextLength) + " bytes in one text");
  }

  void CheckElement(const TXMLNode& N) const {
    if (Depth > MaxXMLNestingDepth)
      Refuse("elements are nested deeper than " + std::to_string(MaxXMLNestingDepth) + " levels");
    if (N.FName.size() > MaxXMLNameLength)
      Refuse("an element name is " + std::to_string(N.FName.size()) + " bytes long; a file can hold names of at most " +
             std::to_string(MaxXMLNameLength) + " bytes");
    if (N.FAttributes.size() > MaxXMLAttributes)
      Refuse("element <" + N.FName.substr(0, 64) + "> has " + std::to_string(N.FAttributes.size()) +
             " attributes; a file can hold at most " + std::to_string(MaxXMLAttributes) + " in one start tag");
    for (const auto& a : N.FAttributes) {
      if (a->FName.size() > MaxXMLNameLength)
        Refuse("an attribute name" + Where(&N) + " is " + std::to_string(a->FName.size()) +
               " bytes long; a file can hold names of at most " + std::to_string(MaxXMLNameLength) + " bytes");
      CheckTextLength(a->FValue.size(), ("the value of attribute " + a->FName.substr(0, 64)).c_str(), &N);
    }
    // Adjacent text nodes are read back as one.
    size_t run = 0;
    for (const auto& c : N.FChildren) {
      if (c->FNodeType == ntText) {
        run += c->FValue.size();
        CheckTextLength(run, "the text", &N);
        continue;
      }
      run = 0;
      if (c->FNodeType == ntCData) CheckTextLength(c->FValue.size(), "a CDATA section", &N);
      else if (c->FNodeType == ntComment) CheckTextLength(c->FValue.size(), "a comment", &N);
      else if (c->FNodeType == ntProcessingInstr) CheckTextLength(c->FValue.size(), "a processing instruction", &N);
    }
  }

  // A piece of markup written from Start on, as the parser will have to hold it.
  void CheckMarkup(size_t Start, const char* What, const TXMLNode* Element) const {
    if (!CheckLoadable) return;
    const size_t length = Out.size() - Start;
    if (length > MaxXMLMarkupLength)
      Refuse(std::string(What) + Where(Element) + " is " + std::to_string(length) +
             " bytes long as written; a file can hold at most " + std::to_string(MaxXMLMarkupLength) +
             " bytes in one piece of markup");
  }

  // Appends Text escaped for content or attribute values. Characters XML cannot carry
  // (control characters other than tab, CR, LF; broken UTF-8) would make the file unreadable,
  // so they are dropped or replaced by U+FFFD.
  enum TMode { mContent, mText, mAttribute, mLiteral };

  void Escaped(const std::string& Text, TMode Mode) {
    const bool Attribute = Mode == mAttribute;
    const bool Literal = Mode == mLiteral;
    const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
    size_t n = Text.size();
    for (size_t i = 0; i < n;) {
      // A run of characters written as they stand goes out in one append: a text of megabytes
      // was otherwise appended character by character.
      size_t end = i;
      while (end < n && s[end] >= 0x20 && s[end] < 0x80 &&
             (Literal || (s[end] != '&' && s[end] != '<' && s[end] != '>' && (s[end] != '"' || !Attribute))))
        ++end;
      if (end > i) {
        Out.append(Text, i, end - i);
        i = end;
        continue;
      }
      unsigned char c = s[i];
      if (c < 0x80) {
        switch (c) {
          case '&': Out += "&amp;"; break;
          case '<': Out += "&lt;"; break;
          case '>': Out += "&gt;"; break;
          case '"': Out += Attribute ? "&quot;" : "\""; break;
          case '\t': Out += Attribute ? "&#9;" : "\t"; break;
          case '\n': Out += Attribute ? "&#10;" : "\n"; break;
          case '\r': Out += Attribute || Mode == mText ? "&#13;" : "\r"; break;
          default:
            if (c >= 0x20) Out += static_cast<char>(c);
        }
        ++i;
        continue;
      }
      size_t len = ValidSequence(s + i, n - i);
      if (len == 0) {
        Out += "\xEF\xBF\xBD";
        ++i;
      } else {
        Out.append(reinterpret_cast<const char*>(s + i), len);
        i += len;
      }
    }
  }

  // Length of the well-formed UTF-8 sequence of an XML character at s, or 0.
  static size_t ValidSequence(const unsigned char* s, size_t n) {
    unsigned char c = s[0];
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return 0;
    if (n < len) return 0;
    for (size_t k = 1; k < len; ++k) {
      if ((s[k] & 0xC0) != 0x80) return 0;
      cp = (cp << 6) | (s[k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return 0;
    return len;
  }

  // Text in which the two-character Stop cannot stand: a blank goes between its characters, so
  // that a construct that cannot hold Stop stays well-formed. One pass over the text.
  static std::string Parted(const std::string& Text, const char (&Stop)[3]) {
    std::string t;
    t.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
      t += Text[i];
      if (Text[i] == Stop[0] && i + 1 < Text.size() && Text[i + 1] == Stop[1]) t += ' ';
    }
    return t;
  }

  // Text as a literal construct (comment, CDATA section, processing instruction) can hold it:
  // control characters dropped, broken UTF-8 replaced. The stop sequences are looked for in
  // this, since dropping a character can join the two halves of one.
  static std::string Literal(const std::string& Text) {
    std::string t;
    TXMLWriter w{t};
    w.Escaped(Text, mLiteral);
    return t;
  }

  // Whitespace-only text beside other nodes is layout, which the loader drops; alone in its
  // element it is the element's value, which the loader keeps.
  static bool IsLayout(const TXMLNode& N) {
    for (char c : N.FValue)
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    if (!N.FParent || N.FParent->FNodeType != ntElement) return true;
    for (const auto& c : N.FParent->FChildren)
      if (c->FNodeType != ntText) return true;
    return false;
  }

  // Preserve: inside xml:space="preserve", where whitespace-only text is content.
  void Node(const TXMLNode& N, bool Preserve = false) {
    switch (N.FNodeType) {
      case ntElement: {
        ++Depth;
        if (CheckLoadable) CheckElement(N);
        const size_t start = Out.size();
        Out += '<';
        Out += N.FName;
        for (const auto& a : N.FAttributes) {
          Out += ' ';
          Out += a->FName;
          Out += "=\"";
          Escaped(a->FValue, mAttribute);
          Out += '"';
        }
        if (N.FChildren.empty()) {
          Out += "/>";
          CheckMarkup(start, "the start tag", &N);
          --Depth;
          break;
        }
        Out += '>';
        CheckMarkup(start, "the start tag", &N);
        for (const auto& a : N.FAttributes)
          if (a->FName == "xml:space") Preserve = a->FValue == "preserve";
        for (const auto& c : N.FChildren) Node(*c, Preserve);
        Out += "</";
        Out += N.FName;
        Out += '>';
        --Depth;
        break;
      }
      case ntText:
        // Line breaks of layout text stay as they are (the loader drops such text anyway);
        // a CR inside content is written as a reference so that reading does not turn it
        // into LF.
        Escaped(N.FValue, !Preserve && IsLayout(N) ? mContent : mText);
        break;
      case ntCData: {
        // "]]>" cannot stand inside a CDATA section: split it over two sections.
        const size_t start = Out.size();
        Out += "<![CDATA[";
        const std::string v = Literal(N.FValue);
        size_t from = 0;
        for (size_t p; (p = v.find("]]>", from)) != std::string::npos; from = p + 2) {
          Out.append(v, from, p + 2 - from);
          Out += "]]><![CDATA[";
        }
        Out.append(v, from);
        Out += "]]>";
        CheckMarkup(start, "a CDATA section", N.FParent);
        break;
      }
      case ntComment: {
        std::string v = Parted(Literal(N.FValue), "--");
        if (!v.empty() && v.back() == '-') v += ' ';
        const size_t start = Out.size();
        Out += "<!--";
        Out += v;
        Out += "-->";
        CheckMarkup(start, "a comment", nullptr);
        break;
      }
      case ntProcessingInstr: {
        if (N.FName == "xml") {
          Declaration(N);
          break;
        }
        const size_t start = Out.size();
        Out += "<?";
        Out += N.FName;
        if (!N.FValue.empty()) {
          Out += ' ';
          Out += Parted(Literal(N.FValue), "?>");
        }
        Out += "?>";
        CheckMarkup(start, "a processing instruction", nullptr);
        break;
      }
      case ntAttribute:
        Out += N.FName;
        Out += "=\"";
        Escaped(N.FValue, mAttribute);
        Out += '"';
        break;
      case ntDocument:
        for (const auto& c : N.FChildren) {
          Node(*c);
          Out += "\r\n";
        }
        break;
      case ntDocFragment:
        for (const auto& c : N.FChildren) Node(*c);
        break;
      default: break;
    }
  }

  // The text is always written as UTF-8, so the declaration always says so.
  void Declaration(const TXMLNode& N) {
    std::string version = XMLDeclarationPart(N.FValue, "version");
    std::string standalone = XMLDeclarationPart(N.FValue, "standalone");
    Out += "<?xml version=\"" + (version.empty() ? std::string("1.0") : version) + "\" encoding=\"UTF-8\"";
    if (!standalone.empty()) Out += " standalone=\"" + standalone + "\"";
    Out += "?>";
  }
};

void WriteXMLNode(const TXMLNode& Node, std::string& Out) {
  // A node's text for display or comparison: no file is made of it.
  TXMLWriter w{Out};
  w.CheckLoadable = false;
  w.Node(Node);
}

namespace {

// The document as text, refused (EXMLDocError) when the loader would not read it back.
std::string LoadableXML(const TXMLNode* DocNode) {
  std::string text;
  if (!DocNode) return text;
  TXMLWriter w{text};
  // Comments and processing instructions beside the document element count too.
  w.CheckElement(*DocNode);
  w.Node(*DocNode);
  if (text.size() > MaxXMLFileSize)
    TXMLWriter::Refuse("the document is " + std::to_string(text.size()) + " bytes long; a file can hold at most " +
                       std::to_string(MaxXMLFileSize) + " bytes");
  return text;
}

}  // namespace

std::string TXMLDocument::SaveToXML() const { return LoadableXML(FDocNode.get()); }

void TXMLDocument::SaveToFile(const std::string& FileName) {
  if (FileName.empty()) throw EXMLDocError("Cannot save the XML document: no file name");
  std::string text;
  try {
    text = LoadableXML(FDocNode.get());
  } catch (const EXMLDocError& e) {
    throw EXMLDocError("Cannot save file \"" + FileName + "\": " + e.Message);
  }
  // Through a temporary file renamed over the target (through links, never over a read-only
  // file), so a failed save leaves the previous file as it was. A new file is for the user
  // alone: projects hold passwords.
  std::string reason;
  if (!WriteFileAtomic(FileName, text, reason, PrivateFileMode))
    throw EXMLDocError("Cannot save file \"" + FileName + "\": " + reason);
  FFileName = FileName;
}
