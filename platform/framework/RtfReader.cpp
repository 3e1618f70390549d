// The RTF reader and writer of the rich edit and the renderer of the document model.
#include "platform/framework/RtfReader.h"

#include <iconv.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

#include "platform/core/SysUtils.h"
#include "platform/graphics/Graphics.h"

namespace {

// ---- Characters ----


// Decodes one UTF-8 sequence at I (advancing it); invalid bytes give 0xFFFFFFFF and advance one.
char32_t NextUtf8(const std::string& S, size_t& I) {
  auto B = static_cast<unsigned char>(S[I]);
  // A lead byte sets the sequence length. A stray continuation byte or one from 0xF8 up gives 0,
  // which, like a sequence running past the end, takes the invalid path.
  int N = B < 0x80 ? 1 : (B & 0xE0) == 0xC0 ? 2 : (B & 0xF0) == 0xE0 ? 3 : (B & 0xF8) == 0xF0 ? 4 : 0;
  if (N == 0 || I + static_cast<size_t>(N) > S.size()) {
    ++I;
    return 0xFFFFFFFF;
  }
  char32_t C = N == 1 ? B : N == 2 ? (B & 0x1F) : N == 3 ? (B & 0x0F) : (B & 0x07);
  for (int K = 1; K < N; ++K) {
    auto X = static_cast<unsigned char>(S[I + static_cast<size_t>(K)]);
    // Only the lead byte is passed over here, so the byte that broke the sequence is looked at
    // again as a possible start of the next character.
    if ((X & 0xC0) != 0x80) {
      ++I;
      return 0xFFFFFFFF;
    }
    C = (C << 6) | (X & 0x3F);
  }
  // The smallest code point each length may carry, indexed by N. It rejects overlong forms: C0 80
  // decodes to 0 with N = 2, and 0 < 0x80. Surrogates and values past 0x10FFFF are rejected with
  // them.
  static const char32_t Min[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (C < Min[N] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
    ++I;
    return 0xFFFFFFFF;
  }
  I += static_cast<size_t>(N);
  return C;
}

// Code points of the bytes 0x80 to 0x9F, indexed by byte minus 0x80. 0xFFFD marks a byte without a
// character, and ToCp1252 relies on that mark to avoid matching such a slot.
const char16_t Cp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Outside 0x80 to 0x9F a byte is its own code point, so only those 32 values need the table.
char32_t Cp1252(unsigned char B) { return B >= 0x80 && B < 0xA0 ? Cp1252High[B - 0x80] : B; }

// The Windows-1252 byte of a code point, or -1.
int ToCp1252(char32_t C) {
  if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) return static_cast<int>(C);
  for (int I = 0; I < 32; ++I)
    if (Cp1252High[I] == C && C != 0xFFFD) return 0x80 + I;
  return -1;
}

// Every byte has a result, so this cannot fail, which makes it the fallback of DecodeCodePage. NUL
// bytes are dropped.
std::string DecodeCp1252(const std::string& Bytes) {
  std::string R;
  for (unsigned char B : Bytes)
    if (B != 0) R += Utf8FromCodePoint(Cp1252(B));
  return R;
}

// Maps an RTF \fcharset number to a code page. 0 tells CurrentCodePage to look further, and 42 is
// handled inside DecodeCodePage without iconv.
int CodePageOfCharset(int Charset) {
  switch (Charset) {
    case 0: return 1252;
    case 2: return 42;  // symbol
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;  // the document's
  }
}

// Bytes of a code page to UTF-8 through iconv; Windows-1252 when the code page is unknown or the
// bytes do not convert.
std::string DecodeCodePage(const std::string& Bytes, int CodePage) {
  if (CodePage == 42) {
    std::string R;
    // Symbol text is not really translated: 0xB7, the usual list bullet, becomes U+2022 and the
    // other bytes are read as Windows-1252.
    for (unsigned char B : Bytes) R += Utf8FromCodePoint(B == 0xB7 ? 0x2022 : Cp1252(B));
    return R;
  }
  if (CodePage == 0 || CodePage == 1252 || CodePage == 20127) return DecodeCp1252(Bytes);
  std::string Name = CodePage == 10000 ? "MACINTOSH" : CodePage == 932 ? "CP932" : "CP" + std::to_string(CodePage);
  iconv_t Cd = iconv_open("UTF-8", Name.c_str());
  if (Cd == reinterpret_cast<iconv_t>(-1)) return DecodeCp1252(Bytes);
  // Four output bytes for each input byte, plus a little. Should that run out, iconv reports an
  // error and the fallback below takes over, so the text is not cut short.
  std::string Out(Bytes.size() * 4 + 8, '\0');
  char* In = const_cast<char*>(Bytes.data());
  size_t InLeft = Bytes.size();
  char* O = Out.data();
  size_t OutLeft = Out.size();
  size_t Rc = iconv(Cd, &In, &InLeft, &O, &OutLeft);
  iconv_close(Cd);
  // All or nothing: one bad or incomplete character discards the partial output and decodes the
  // whole string as Windows-1252.
  if (Rc == static_cast<size_t>(-1) || InLeft != 0) return DecodeCp1252(Bytes);
  Out.resize(Out.size() - OutLeft);
  return Out;
}

// ---- Reader ----

enum TDest { dText, dFontTable, dColorTable, dSkip };

// What an RTF group scopes. The parser pushes a copy at an opening brace and pops it at the
// closing one, so changes made inside a group end with it. An index of -1 means not set, and
// Resolve then picks the fallback.
struct TGroupState {
  TDest Dest = dText;
  int FontIdx = -1;
  int ColorIdx = -1;
  int HighlightIdx = -1;
  int Uc = 1;
  TRtfCharFormat Fmt;
  TRtfParaFormat Para;
};

// A font table entry. Charset stays -1 until \fcharset is read, which lets CurrentCodePage tell
// "not given" from charset 0.
struct TFontEntry {
  std::string Name;
  int Charset = -1;
};

// A single pass over the bytes. Braces move the group stack, control words change the top state,
// and text is appended to Para_ with the format resolved at that moment. High bytes wait in
// PendingBytes_ and must be flushed before the state they are decoded with changes. An object
// serves one Parse, which moves the result out.
class TRtfParser {
 public:
  TRtfParser(const std::string& Bytes, const TRtfCharFormat& Default) : S_(Bytes), Default_(Default) {}

  TRtfDocument Parse() {
    // The outermost group's state. EndGroup does not pop it, so St() has an element to return for
    // the whole parse.
    TGroupState Root;
    Root.Fmt = Default_;
    Stack_.push_back(Root);
    size_t I = 0;
    // The opening brace of the document.
    while (I < S_.size() && S_[I] != '{') ++I;
    if (I < S_.size()) ++I;
    while (I < S_.size() && !Done_) {
      char C = S_[I];
      if (C == '{') {
        // Bytes still waiting belong to the outer group. After the push the new group might become
        // a skipped destination, and they would be lost.
        FlushBytes();
        ++I;
        if (Stack_.size() >= MaxDepth) {
          // Too deep: the text goes on in the innermost group; its control words are ignored.
          ++Overflow_;
          continue;
        }
        // The copy is how a nested group inherits formatting, and also how the subgroups of a
        // skipped destination stay skipped.
        Stack_.push_back(Stack_.back());
        // {\* marks a destination that a reader may ignore if it does not know it. Here all such
        // groups are skipped, whatever word follows.
        if (I + 1 < S_.size() && S_[I] == '\\' && S_[I + 1] == '*') {
          Stack_.back().Dest = dSkip;
          I += 2;
        }
        Skip_ = 0;
      } else if (C == '}') {
        // This must precede EndGroup, or the bytes would be decoded with the outer group's font
        // and code page.
        FlushBytes();
        ++I;
        // The braces that were too deep to push are paired off first, so a later closing brace
        // still pops the group it belongs to.
        if (Overflow_ > 0) {
          --Overflow_;
          continue;
        }
        EndGroup();
        Skip_ = 0;
      } else if (C == '\\') {
        I = ControlAt(I);
      } else if (C == '\r' || C == '\n' || C == '\0') {
        // Line breaks in the source are layout, not text. Pending bytes are left alone, so a
        // multibyte character may continue on the next line.
        ++I;
      } else {
        TextByte(static_cast<unsigned char>(C));
        ++I;
      }
    }
    // The input can end without its closing braces. What was read so far is still decoded and
    // closed as a paragraph.
    FlushBytes();
    EndParagraph(true);
    // Callers get at least one paragraph, carrying the default format, even from an RTF without
    // text.
    if (Doc_.Paragraphs.empty()) {
      TRtfParagraph P;
      P.EndFormat = Default_;
      Doc_.Paragraphs.push_back(P);
    }
    NormalizeDocument(Doc_);
    return std::move(Doc_);
  }

 private:
  static constexpr size_t MaxDepth = 1000;

  TGroupState& St() { return Stack_.back(); }

  void EndGroup() {
    // The brace that closes the outermost group ends the parse, and bytes after it are not read.
    if (Stack_.size() <= 1) {
      Done_ = true;
      return;
    }
    TDest D = St().Dest;
    // A font name may lack its final semicolon. It is stored before the pop, while the group is
    // still known to be in the font table.
    if (D == dFontTable) FinishFont();
    Stack_.pop_back();
  }

  // Skips the fallback characters after \uN; true when this unit was skipped.
  bool Skipping() {
    if (Skip_ > 0) {
      --Skip_;
      return true;
    }
    return false;
  }

  void TextByte(unsigned char B) {
    TDest D = St().Dest;
    // Checked before Skipping, so bytes of an ignored destination do not use up fallback units.
    if (D == dSkip) return;
    if (Skipping()) return;
    if (D == dFontTable) {
      if (B == ';') FinishFont();
      else FontName_ += static_cast<char>(B);
      return;
    }
    if (D == dColorTable) {
      // In the color table only the semicolon counts as text: it closes an entry. The components
      // arrive as control words.
      if (B == ';') FinishColor();
      return;
    }
    if (B < 0x80) {
      // Waiting high bytes come earlier in the text than this character, so they go out first.
      FlushBytes();
      char Ch = static_cast<char>(B);
      Text(std::string(1, Ch));
    } else {
      // Bytes are collected rather than decoded singly, because in code pages such as 932 a
      // character can take two of them.
      PendingBytes_ += static_cast<char>(B);
    }
  }

  // The current font's charset decides first, then the font name "Symbol", then the document's
  // code page. Charset 0 therefore means 1252 even under a different \ansicpg.
  int CurrentCodePage() {
    int F = St().FontIdx >= 0 ? St().FontIdx : DefFont_;
    auto It = Fonts_.find(F);
    if (It != Fonts_.end()) {
      if (It->second.Charset >= 0) {
        int Cp = CodePageOfCharset(It->second.Charset);
        if (Cp != 0) return Cp;
      }
      if (SameText(It->second.Name, "Symbol")) return 42;
    }
    return CodePage_;
  }

  // Decodes the gathered bytes with the state on top of the stack now, so it has to run before a
  // brace or a control word changes that state.
  void FlushBytes() {
    if (PendingBytes_.empty()) return;
    std::string B;
    B.swap(PendingBytes_);
    if (St().Dest == dFontTable) {
      FontName_ += DecodeCodePage(B, CurrentCodePage());
      return;
    }
    Text(DecodeCodePage(B, CurrentCodePage()));
  }

  // Turns the group's table indexes into a self-contained format. An unknown or unnamed font keeps
  // the name already in Fmt, which starts as the default's, and a color index outside the table
  // means window text.
  TRtfCharFormat Resolve() {
    TGroupState& G = St();
    TRtfCharFormat F = G.Fmt;
    int Fi = G.FontIdx >= 0 ? G.FontIdx : DefFont_;
    auto It = Fonts_.find(Fi);
    if (It != Fonts_.end() && !It->second.Name.empty()) F.FontName = It->second.Name;
    if (G.ColorIdx >= 0 && G.ColorIdx < static_cast<int>(Colors_.size())) F.Color = Colors_[static_cast<size_t>(G.ColorIdx)];
    else F.Color = clWindowText;
    // Highlight 0 means none, unlike \cf 0, which does look at the first table entry.
    if (G.HighlightIdx > 0 && G.HighlightIdx < static_cast<int>(Colors_.size()))
      F.BackColor = Colors_[static_cast<size_t>(G.HighlightIdx)];
    else
      F.BackColor = clNone;
    // An empty color table entry is stored as clNone. For text that means the automatic color,
    // while as a background it may stay clNone.
    if (F.Color == clNone) F.Color = clWindowText;
    return F;
  }

  void Text(std::string U) {
    // NUL is no text on any path (code page bytes, \u0, symbols): the writer could not give it
    // back and the controls end their text there.
    U.erase(std::remove(U.begin(), U.end(), '\0'), U.end());
    if (U.empty() || St().Dest != dText) return;
    TRtfCharFormat F = Resolve();
    auto& Runs = Para_.Runs;
    // Text arrives in small pieces, often one character at a time. Joining pieces of equal format
    // keeps them in one run.
    if (!Runs.empty() && Runs.back().Format == F) Runs.back().Text += U;
    else Runs.push_back(TRtfRun{U, F});
    // Remembers the paragraph format in force at the latest text. In {\qc Title}\par the group is
    // closed before \par, yet the paragraph must still be centered.
    ParaFmt_ = St().Para;
  }

  void EndParagraph(bool AtEnd) {
    // Text after the last \par is a paragraph; nothing after it is not.
    if (AtEnd && Para_.Runs.empty()) return;
    Para_.Format = Para_.Runs.empty() ? St().Para : ParaFmt_;
    // The format at the paragraph's end. An empty paragraph has no run to take a font from, so
    // layout and writer use this one.
    Para_.EndFormat = Resolve();
    Doc_.Paragraphs.push_back(std::move(Para_));
    Para_ = TRtfParagraph();
  }

  // Called at a semicolon, at the next \f and at the end of a group, so it can run several times
  // for one font. The first non-empty name stays and later calls only clear the buffer.
  void FinishFont() {
    std::string N = FontName_;
    while (!N.empty() && (N.back() == ' ' || N.back() == ';')) N.pop_back();
    // An empty name makes the search return npos, and the min turns that into a valid length.
    N.erase(0, std::min(N.size(), N.find_first_not_of(' ')));
    if (CurFont_ >= 0 && !N.empty() && Fonts_[CurFont_].Name.empty()) Fonts_[CurFont_].Name = N;
    FontName_.clear();
  }

  // Adds an entry even when no component was given, since \cf and \highlight count positions. The
  // table ";\red255\green0\blue0;" puts clNone at 0 and red at 1.
  void FinishColor() {
    if (ColorSet_) Colors_.push_back(RGB(Red_, Green_, Blue_));
    else Colors_.push_back(clNone);
    ColorSet_ = false;
    Red_ = Green_ = Blue_ = 0;
  }

  // Reads the control word or symbol at I and returns the index after it.
  size_t ControlAt(size_t I) {
    ++I;  // backslash
    if (I >= S_.size()) return I;
    char C = S_[I];
    if (!IsAlpha(C)) {
      ++I;
      if (C == '\'') {
        // Takes up to two hex digits: \'e9 gives 14 * 16 + 9 = 233. With no digit after it, \'
        // yields nothing.
        int V = 0, N = 0;
        while (N < 2 && I < S_.size() && IsHex(S_[I])) {
          V = V * 16 + HexVal(S_[I]);
          ++I;
          ++N;
        }
        if (N > 0) {
          if (St().Dest == dSkip) return I;
          // A whole \'xx counts as one fallback unit.
          if (Skipping()) return I;
          // Values below 0x80 are queued here too, as they can be the second byte of a character:
          // in code page 932, \'83\'5c is a single one.
          if (St().Dest == dText || St().Dest == dFontTable) PendingBytes_ += static_cast<char>(V);
        }
        return I;
      }
      // Beyond the depth limit plain text and \'xx still count, but the other control symbols have
      // no effect.
      if (Overflow_ > 0) return I;
      FlushBytes();
      if (C == '\\' || C == '{' || C == '}') {
        // Goes through TextByte so that an escaped brace or backslash follows the same rules as
        // plain text: it can be skipped as fallback or be part of a font name.
        TextByte(static_cast<unsigned char>(C));
      } else if (C == '~') {
        if (!Skipping()) Symbol(0x00A0);
      } else if (C == '_') {
        if (!Skipping()) Symbol(0x2011);
      } else if (C == '-') {
        Skipping();  // optional hyphen: not shown
      } else if (C == '\r' || C == '\n') {
        // A backslash before a line break means the same as \par.
        if (!Skipping()) Par();
      } else if (C == '\t') {
        if (!Skipping()) Symbol('\t');
      } else {
        // An unknown symbol adds no text but still uses up a fallback unit.
        Skipping();
      }
      return I;
    }
    size_t W0 = I;
    while (I < S_.size() && IsAlpha(S_[I]) && I - W0 < 32) ++I;
    std::string Word = S_.substr(W0, I - W0);
    while (I < S_.size() && IsAlpha(S_[I])) ++I;  // an overlong word is cut
    bool HasParam = false;
    bool Neg = false;
    long long Param = 0;
    // A hyphen belongs to the parameter only when a digit follows. Otherwise it is left in place
    // and read as text.
    if (I < S_.size() && S_[I] == '-' && I + 1 < S_.size() && IsDigit(S_[I + 1])) {
      Neg = true;
      ++I;
    }
    int Digits = 0;
    while (I < S_.size() && IsDigit(S_[I])) {
      // Ten digits at most are added up, which fits a long long. Further digits are consumed
      // without effect, and the sum is then limited to the int range, so the cast at the call of
      // Control keeps the value.
      if (Digits < 10) Param = Param * 10 + (S_[I] - '0');
      ++Digits;
      ++I;
      HasParam = true;
    }
    if (Param > 2147483647LL) Param = 2147483647LL;
    if (Neg) Param = -Param;
    // A single space ends the control word and is part of it. A second one is text.
    if (I < S_.size() && S_[I] == ' ') ++I;
    if (Overflow_ > 0) return I;
    if (Word == "bin") {
      // Binary data: its bytes are skipped whatever they hold.
      long long N = HasParam && Param > 0 ? Param : 0;
      // The count is limited to what is left, so a \bin that claims more ends exactly at the end
      // of the input.
      size_t Left = S_.size() - I;
      I += static_cast<size_t>(std::min<long long>(N, static_cast<long long>(Left)));
      return I;
    }
    // The word may change font, code page or destination, so the waiting bytes are decoded first.
    FlushBytes();
    Control(Word, HasParam, static_cast<int>(Param));
    return I;
  }

  void Symbol(char32_t C) {
    if (St().Dest != dText) return;
    std::string U;
    U += Utf8FromCodePoint(C);
    Text(U);
  }

  void Par() {
    if (St().Dest != dText) return;
    EndParagraph(false);
  }

  void Control(const std::string& W, bool HasP, int P) {
    TGroupState& G = St();
    // Destinations.
    static const char* const SkipDests[] = {
        "info", "stylesheet", "pict", "object", "header", "footer", "headerl", "headerr", "headerf", "footerl",
        "footerr", "footerf", "footnote", "annotation", "xe", "tc", "bkmkstart", "bkmkend", "fldinst", "listtable",
        "listoverridetable", "revtbl", "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles",
        "datastore", "xmlnstbl", "mmathPr", "pgdsctbl", "filetbl", "objdata", "atnid", "atnauthor", "template",
        "private", "nonshppict", "shp", "shpinst", "sp", "userprops", "docvar", "txe", "rxe", "pn", "pnseclvl"};
    for (const char* D : SkipDests)
      if (W == D) {
        // Marks the group the word stands in. Its subgroups copy the mark, and the closing brace
        // brings back the outer destination.
        G.Dest = dSkip;
        return;
      }
    if (G.Dest == dSkip) return;
    // Counted once for each word, but acted on only further down: table words and document
    // settings take effect even in the place of a fallback.
    bool Skipped = Skipping();
    if (W == "fonttbl") {
      G.Dest = dFontTable;
      return;
    }
    if (W == "colortbl") {
      G.Dest = dColorTable;
      Red_ = Green_ = Blue_ = 0;
      ColorSet_ = false;
      return;
    }
    if (G.Dest == dFontTable) {
      if (W == "f" && HasP) {
        // A new \f may come before the previous name was closed, so that name is stored under its
        // own number first.
        FinishFont();
        CurFont_ = P;
        // Creates the entry even if no name ever follows.
        Fonts_[P];
      } else if (W == "fcharset" && HasP && CurFont_ >= 0) {
        Fonts_[CurFont_].Charset = P;
      }
      return;
    }
    if (G.Dest == dColorTable) {
      // Keeps each component in a byte. A component word without a parameter arrives as 0 but
      // still marks the entry as set.
      int V = std::clamp(P, 0, 255);
      if (W == "red") Red_ = V, ColorSet_ = true;
      else if (W == "green") Green_ = V, ColorSet_ = true;
      else if (W == "blue") Blue_ = V, ColorSet_ = true;
      return;
    }
    // Document settings.
    if (W == "ansicpg" && HasP) CodePage_ = P;
    else if (W == "mac") CodePage_ = 10000;
    else if (W == "pc") CodePage_ = 437;
    else if (W == "pca") CodePage_ = 850;
    else if (W == "deff" && HasP) DefFont_ = P;
    else if (W == "uc" && HasP) G.Uc = std::clamp(P, 0, 10);
    else if (W == "u" && HasP) {
      if (Skipped) return;
      int V = P < 0 ? P + 65536 : P;
      char32_t C = static_cast<char32_t>(V & 0xFFFF);
      // Set before the surrogate cases return, because each half of a pair brings its own
      // fallback.
      Skip_ = G.Uc;
      // A high half is held until its low half arrives: 0xD83D then 0xDE00 gives 0x10000 + (0x3D
      // << 10) + 0x200 = 0x1F600. A low half with none held becomes U+FFFD.
      if (C >= 0xD800 && C <= 0xDBFF) {
        HighSurrogate_ = C;
        return;
      }
      if (C >= 0xDC00 && C <= 0xDFFF) {
        if (HighSurrogate_) {
          char32_t Full = 0x10000 + ((HighSurrogate_ - 0xD800) << 10) + (C - 0xDC00);
          HighSurrogate_ = 0;
          Symbol(Full);
        } else {
          Symbol(0xFFFD);
        }
        return;
      }
      HighSurrogate_ = 0;
      if (C != 0) Symbol(C);
      return;
    }
    // From here on, a word that stood in for a fallback character is ignored.
    if (Skipped) return;
    // Character formatting.
    bool On = !HasP || P != 0;
    // Back to the caller's default character format. The indexes must go too, or Resolve would
    // still put the old font and colors over it. Paragraph settings are untouched; those are reset
    // by \pard.
    if (W == "plain") {
      G.Fmt = Default_;
      G.FontIdx = -1;
      G.ColorIdx = -1;
      G.HighlightIdx = -1;
    } else if (W == "b") G.Fmt.Bold = On;
    else if (W == "i") G.Fmt.Italic = On;
    else if (W == "ul" || W == "uld" || W == "uldb" || W == "ulw" || W == "uldash" || W == "ulwave" || W == "ulth")
      G.Fmt.Underline = On;
    else if (W == "ulnone") G.Fmt.Underline = false;
    else if (W == "strike" || W == "striked") G.Fmt.StrikeOut = On;
    else if (W == "f" && HasP) G.FontIdx = P;
    else if (W == "fs" && HasP) G.Fmt.SizeHalfPoints = std::clamp(P, 2, 3276);
    else if (W == "cf" && HasP) G.ColorIdx = P;
    else if ((W == "highlight" || W == "cb" || W == "chcbpat") && HasP) G.HighlightIdx = P;
    // Paragraphs.
    else if (W == "pard") G.Para = TRtfParaFormat();
    else if (W == "par" || W == "sect" || W == "page" || W == "row") Par();
    else if (W == "line") Symbol('\v');
    else if (W == "tab" || W == "cell") Symbol('\t');
    else if (W == "ql") G.Para.Alignment = raLeft;
    else if (W == "qr") G.Para.Alignment = raRight;
    else if (W == "qc") G.Para.Alignment = raCenter;
    else if (W == "qj") G.Para.Alignment = raJustify;
    else if (W == "li" && HasP) G.Para.LeftIndent = std::clamp(P, -31680, 31680);
    else if (W == "ri" && HasP) G.Para.RightIndent = std::clamp(P, -31680, 31680);
    else if (W == "fi" && HasP) G.Para.FirstIndent = std::clamp(P, -31680, 31680);
    else if (W == "sb" && HasP) G.Para.SpaceBefore = std::clamp(P, 0, 31680);
    else if (W == "sa" && HasP) G.Para.SpaceAfter = std::clamp(P, 0, 31680);
    // Special characters.
    else if (W == "emdash") Symbol(0x2014);
    else if (W == "endash") Symbol(0x2013);
    else if (W == "bullet") Symbol(0x2022);
    else if (W == "lquote") Symbol(0x2018);
    else if (W == "rquote") Symbol(0x2019);
    else if (W == "ldblquote") Symbol(0x201C);
    else if (W == "rdblquote") Symbol(0x201D);
    else if (W == "emspace") Symbol(0x2003);
    else if (W == "enspace") Symbol(0x2002);
  }

  static bool IsAlpha(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }
  static bool IsHex(char C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
  // Setting bit 0x20 folds upper case to lower: 'E' becomes 'e', and 'e' - 'a' + 10 = 14. Call it
  // only after IsHex.
  static int HexVal(char C) { return IsDigit(C) ? C - '0' : (C | 0x20) - 'a' + 10; }

  // A reference, not a copy: the input must outlive the parser.
  const std::string& S_;
  TRtfCharFormat Default_;
  std::vector<TGroupState> Stack_;
  TRtfDocument Doc_;
  TRtfParagraph Para_;
  TRtfParaFormat ParaFmt_;
  std::map<int, TFontEntry> Fonts_;
  // The position is the number used by \cf and \highlight, so entries may be neither dropped nor
  // reordered.
  std::vector<TColor> Colors_;
  std::string FontName_;
  std::string PendingBytes_;
  // The font table entry being filled, -1 before the first \f. Name and charset go to this entry.
  int CurFont_ = -1;
  int DefFont_ = 0;
  int CodePage_ = 1252;
  int Red_ = 0, Green_ = 0, Blue_ = 0;
  bool ColorSet_ = false;
  int Skip_ = 0;
  char32_t HighSurrogate_ = 0;
  // Opening braces beyond MaxDepth that have not been closed yet.
  size_t Overflow_ = 0;
  bool Done_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string TRtfParagraph::Text() const {
  std::string R;
  for (const auto& Run : Runs) R += Run.Text;
  return R;
}

// Paragraphs are joined by CR LF with none after the last, and a line break inside a paragraph,
// stored as a vertical tab, becomes CR LF as well.
std::string TRtfDocument::PlainText() const {
  std::string R;
  for (size_t I = 0; I < Paragraphs.size(); ++I) {
    if (I) R += "\r\n";
    for (const auto& Run : Paragraphs[I].Runs)
      for (char C : Run.Text) {
        if (C == '\v') R += "\r\n";
        else R += C;
      }
  }
  return R;
}

// Counts code points, not bytes, plus one for the end of each paragraph: "abc" and "de" give 4 + 3
// = 7. RenderRtf counts positions in the same way, so the two have to change together.
int TRtfDocument::CharCount() const {
  int N = 0;
  for (const auto& P : Paragraphs) {
    std::string T = P.Text();
    for (size_t I = 0; I < T.size();) {
      NextUtf8(T, I);
      ++N;
    }
    ++N;
  }
  return N;
}

// Judges by text alone: a document of several paragraphs without characters counts as empty.
bool TRtfDocument::Empty() const {
  for (const auto& P : Paragraphs)
    for (const auto& R : P.Runs)
      if (!R.Text.empty()) return false;
  return true;
}

bool LooksLikeRtf(const std::string& Bytes) {
  size_t I = 0;
  if (Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) I = 3;
  while (I < Bytes.size() && (Bytes[I] == ' ' || Bytes[I] == '\t' || Bytes[I] == '\r' || Bytes[I] == '\n')) ++I;
  // The index may equal the length here. The comparison then sees an empty string and fails, so
  // short input needs no check of its own.
  return Bytes.compare(I, 5, "{\\rtf") == 0;
}

TRtfDocument PlainTextDocument(const std::string& Text, const TRtfCharFormat& Format) {
  std::string T = Text;
  if (T.compare(0, 3, "\xEF\xBB\xBF") == 0) T.erase(0, 3);
  T.erase(std::remove(T.begin(), T.end(), '\0'), T.end());
  // The text is taken as UTF-8 only if all of it is valid. Otherwise the whole of it is read as
  // Windows-1252, not just the bad bytes.
  if (!IsValidUtf8(T)) T = DecodeCp1252(T);
  TRtfDocument D;
  TRtfParagraph P;
  P.EndFormat = Format;
  size_t I = 0;
  std::string Line;
  auto Push = [&]() {
    TRtfParagraph Q = P;
    if (!Line.empty()) Q.Runs.push_back(TRtfRun{Line, Format});
    D.Paragraphs.push_back(Q);
    Line.clear();
  };
  while (I < T.size()) {
    char C = T[I];
    if (C == '\r' || C == '\n') {
      Push();
      // CR LF is one line end, while a lone CR or a lone LF also ends a line.
      if (C == '\r' && I + 1 < T.size() && T[I + 1] == '\n') ++I;
      ++I;
      continue;
    }
    Line += C;
    ++I;
  }
  // A final line break does not open another paragraph: "a\r\n" gives one and "a\n\nb" gives
  // three. Empty input still gives one empty paragraph.
  if (!Line.empty() || D.Paragraphs.empty()) Push();
  return D;
}

TRtfDocument ReadRtf(const std::string& Bytes, const TRtfCharFormat& Default, bool* WasRtf) {
  bool Rtf = LooksLikeRtf(Bytes);
  // Reports what was detected. The pointer may be null when the caller does not care.
  if (WasRtf) *WasRtf = Rtf;
  if (!Rtf) return PlainTextDocument(Bytes, Default);
  TRtfParser P(Bytes, Default);
  return P.Parse();
}

// Rebuilds the run list without empty runs and with neighbors of equal format joined. Dropping an
// empty run can bring two equal ones together, so both are done in one pass.
void NormalizeParagraph(TRtfParagraph& P) {
  std::vector<TRtfRun> R;
  for (auto& Run : P.Runs) {
    if (Run.Text.empty()) continue;
    if (!R.empty() && R.back().Format == Run.Format) R.back().Text += Run.Text;
    else R.push_back(std::move(Run));
  }
  P.Runs = std::move(R);
}

void NormalizeDocument(TRtfDocument& Doc) {
  for (auto& P : Doc.Paragraphs) NormalizeParagraph(P);
  if (Doc.Paragraphs.empty()) Doc.Paragraphs.emplace_back();
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

void WriteText(std::string& Out, const std::string& T) {
  for (size_t I = 0; I < T.size();) {
    char32_t C = NextUtf8(T, I);
    if (C == 0xFFFFFFFF || C == 0) continue;
    if (C == '\\' || C == '{' || C == '}') {
      Out += '\\';
      Out += static_cast<char>(C);
    } else if (C == '\t') {
      // The space ends the control word. Without it a following letter or digit would be read as
      // part of it.
      Out += "\\tab ";
    } else if (C == '\v') {
      Out += "\\line ";
    } else if (C < 0x20) {
      static const char* Hex = "0123456789abcdef";
      Out += "\\'";
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    } else if (C < 0x80) {
      Out += static_cast<char>(C);
    } else if (int B = ToCp1252(C); B >= 0) {
      // The byte goes out in hex, which the reader turns back through the same table, since each
      // font is written with \fcharset0.
      static const char* Hex = "0123456789abcdef";
      Out += "\\'";
      Out += Hex[B >> 4];
      Out += Hex[B & 15];
    } else if (C > 0xFFFF) {
      char32_t V = C - 0x10000;
      int Hi = static_cast<int>(0xD800 + (V >> 10)), Lo = static_cast<int>(0xDC00 + (V & 0x3FF));
      Out += "\\u" + std::to_string(Hi - 65536) + "?\\u" + std::to_string(Lo - 65536) + "?";
    } else {
      int V = static_cast<int>(C);
      Out += "\\u" + std::to_string(V > 32767 ? V - 65536 : V) + "?";
    }
  }
}

// Begins with \plain so that a run does not depend on the one before it, and only what differs
// from plain needs writing. Fonts and colors must already be in the lists, as the position found
// there is the number written.
std::string FormatWords(const TRtfCharFormat& F, const std::vector<std::string>& Fonts, const std::vector<TColor>& Colors) {
  std::string W = "\\plain";
  int Fi = static_cast<int>(std::find(Fonts.begin(), Fonts.end(), F.FontName) - Fonts.begin());
  W += "\\f" + std::to_string(Fi) + "\\fs" + std::to_string(F.SizeHalfPoints);
  if (F.Bold) W += "\\b";
  if (F.Italic) W += "\\i";
  if (F.Underline) W += "\\ul";
  if (F.StrikeOut) W += "\\strike";
  if (F.Color != clWindowText) {
    int Ci = static_cast<int>(std::find(Colors.begin(), Colors.end(), F.Color) - Colors.begin());
    // One higher than the list position, because entry 0 of the written table is the empty
    // automatic color.
    W += "\\cf" + std::to_string(Ci + 1);
  }
  if (F.BackColor != clNone) {
    int Ci = static_cast<int>(std::find(Colors.begin(), Colors.end(), F.BackColor) - Colors.begin());
    W += "\\highlight" + std::to_string(Ci + 1);
  }
  // The closing space keeps text that starts with a digit or a space from being taken into the
  // last control word.
  return W + " ";
}

}  // namespace

// Works in two passes: the first collects the fonts and colors in order of first use, the second
// writes the paragraphs with numbers into those lists.
std::string WriteRtf(const TRtfDocument& Doc) {
  std::vector<std::string> Fonts;
  std::vector<TColor> Colors;
  auto Note = [&](const TRtfCharFormat& F) {
    if (std::find(Fonts.begin(), Fonts.end(), F.FontName) == Fonts.end()) Fonts.push_back(F.FontName);
    for (TColor C : {F.Color, F.BackColor})
      if (C != clWindowText && C != clNone && std::find(Colors.begin(), Colors.end(), C) == Colors.end())
        Colors.push_back(C);
  };
  for (const auto& P : Doc.Paragraphs) {
    // The end format is collected as well, since an empty paragraph is written with it and its
    // font must be in the table.
    Note(P.EndFormat);
    for (const auto& R : P.Runs) Note(R.Format);
  }
  std::string Out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t I = 0; I < Fonts.size(); ++I) {
    Out += "{\\f" + std::to_string(I) + "\\fnil\\fcharset0 ";
    WriteText(Out, Fonts[I]);
    Out += ";}";
  }
  Out += "}";
  if (!Colors.empty()) {
    // The leading semicolon makes the empty entry 0, so real colors start at 1.
    Out += "{\\colortbl ;";
    for (TColor C : Colors) {
      uint32_t Px = ColorToPixel(C);
      Out += "\\red" + std::to_string((Px >> 16) & 0xFF) + "\\green" + std::to_string((Px >> 8) & 0xFF) + "\\blue" +
             std::to_string(Px & 0xFF) + ";";
    }
    Out += "}";
  }
  Out += "\\uc1\r\n";
  for (size_t I = 0; I < Doc.Paragraphs.size(); ++I) {
    const auto& P = Doc.Paragraphs[I];
    // \pard clears what the previous paragraph set, so only values other than the defaults have to
    // follow.
    Out += "\\pard";
    switch (P.Format.Alignment) {
      case raRight: Out += "\\qr"; break;
      case raCenter: Out += "\\qc"; break;
      case raJustify: Out += "\\qj"; break;
      default: break;
    }
    if (P.Format.LeftIndent) Out += "\\li" + std::to_string(P.Format.LeftIndent);
    if (P.Format.RightIndent) Out += "\\ri" + std::to_string(P.Format.RightIndent);
    if (P.Format.FirstIndent) Out += "\\fi" + std::to_string(P.Format.FirstIndent);
    if (P.Format.SpaceBefore) Out += "\\sb" + std::to_string(P.Format.SpaceBefore);
    if (P.Format.SpaceAfter) Out += "\\sa" + std::to_string(P.Format.SpaceAfter);
    for (const auto& R : P.Runs) {
      Out += FormatWords(R.Format, Fonts, Colors);
      WriteText(Out, R.Text);
    }
    // An empty paragraph has no run to carry its font and size, so its end format is written
    // instead and the reader picks it up at \par.
    if (P.Runs.empty()) Out += FormatWords(P.EndFormat, Fonts, Colors);
    bool Last = I + 1 == Doc.Paragraphs.size();
    // The last paragraph needs no \par, as the reader closes remaining text at the end. An empty
    // last one does need it, or it would vanish on reading, except when it is the only one, which
    // the reader supplies itself.
    if (!Last || (P.Runs.empty() && Doc.Paragraphs.size() > 1)) Out += "\\par\r\n";
  }
  Out += "}\r\n";
  return Out;
}

// ---------------------------------------------------------------------------------------------
// Rendering

namespace {

// 1440 twips make an inch of 96 pixels. Adding or subtracting half the divisor rounds to the
// nearest pixel on both sides of zero: 100 gives 10320 / 1440 = 7 and -100 gives -7.
int TwipsToPx(int Tw) { return (Tw * 96 + (Tw >= 0 ? 720 : -720)) / 1440; }

struct TLayoutDeleter {
  void operator()(PangoLayout* L) const { g_object_unref(L); }
};
using TLayoutPtr = std::unique_ptr<PangoLayout, TLayoutDeleter>;

void AddColor(PangoAttrList* A, TColor C, guint S, guint E, bool Back) {
  uint32_t Px = ColorToPixel(C);
  // Pango wants 16-bit components. Multiplying by 257 stretches the range exactly, 255 becoming
  // 65535.
  auto Ch = [](uint32_t V) { return static_cast<guint16>(V * 257); };
  PangoAttribute* At = Back ? pango_attr_background_new(Ch((Px >> 16) & 0xFF), Ch((Px >> 8) & 0xFF), Ch(Px & 0xFF))
                            : pango_attr_foreground_new(Ch((Px >> 16) & 0xFF), Ch((Px >> 8) & 0xFF), Ch(Px & 0xFF));
  // The range is in bytes of the layout's text, with the end excluded. The list takes over the
  // attribute, so it is not freed here.
  At->start_index = S;
  At->end_index = E;
  pango_attr_list_insert(A, At);
}

// The caller owns the result and must free it. Multiplying the size before halving keeps half
// points: 17 gives 8704 units, which is 8.5 points.
PangoFontDescription* DescOf(const TRtfCharFormat& F) {
  PangoFontDescription* D = pango_font_description_new();
  pango_font_description_set_family(D, F.FontName.c_str());
  pango_font_description_set_size(D, F.SizeHalfPoints * PANGO_SCALE / 2);
  pango_font_description_set_weight(D, F.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(D, F.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return D;
}

// One paragraph laid out at a width (-1: no wrapping). With MaxBytes set, only the paragraph's
// first MaxBytes bytes or so (cut at a character's start) are laid out; *Whole tells whether
// that was all of it.
TLayoutPtr LayoutParagraph(const TRtfParagraph& P, int Width, bool WordWrap, size_t MaxBytes = SIZE_MAX,
                           bool* Whole = nullptr) {
  PangoLayout* L = pango_layout_new(static_cast<PangoContext*>(SharedPangoContext()));
  std::string Text;
  PangoAttrList* A = pango_attr_list_new();
  bool Cut = false;
  for (const auto& R : P.Runs) {
    if (Text.size() >= MaxBytes) {
      Cut = true;
      break;
    }
    // Offsets are taken from the text built so far, not from the run, because a vertical tab grows
    // from one byte to three on the way.
    guint S = static_cast<guint>(Text.size());
    for (size_t I = 0; I < R.Text.size(); ++I) {
      char C = R.Text[I];
      // The limit takes effect only at a byte that starts a character, so the prefix stays valid
      // UTF-8 and may run a few bytes over.
      if (Text.size() >= MaxBytes && (static_cast<unsigned char>(C) & 0xC0) != 0x80) {
        Cut = true;
        break;
      }
      if (C == '\v') Text += "\xE2\x80\xA8";  // line separator
      else Text += C;
    }
    guint E = static_cast<guint>(Text.size());
    PangoFontDescription* D = DescOf(R.Format);
    PangoAttribute* Fd = pango_attr_font_desc_new(D);  // copies D
    pango_font_description_free(D);
    Fd->start_index = S;
    Fd->end_index = E;
    pango_attr_list_insert(A, Fd);
    if (R.Format.Underline) {
      PangoAttribute* U = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      U->start_index = S;
      U->end_index = E;
      pango_attr_list_insert(A, U);
    }
    if (R.Format.StrikeOut) {
      PangoAttribute* U = pango_attr_strikethrough_new(TRUE);
      U->start_index = S;
      U->end_index = E;
      pango_attr_list_insert(A, U);
    }
    AddColor(A, R.Format.Color, S, E, false);
    if (R.Format.BackColor != clNone) AddColor(A, R.Format.BackColor, S, E, true);
  }
  // The base font matters most for an empty paragraph, which has no attributes and gets its line
  // height from here.
  PangoFontDescription* Base = DescOf(P.Runs.empty() ? P.EndFormat : P.Runs.front().Format);
  pango_layout_set_font_description(L, Base);
  pango_font_description_free(Base);
  pango_layout_set_text(L, Text.c_str(), static_cast<int>(Text.size()));
  pango_layout_set_attributes(L, A);
  // The layout holds its own reference to the list, so this one can be given up.
  pango_attr_list_unref(A);
  PangoTabArray* Tabs = pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, 48);
  pango_layout_set_tabs(L, Tabs);
  pango_tab_array_free(Tabs);
  // A negative value makes a hanging indent: the lines after the first are moved in instead.
  pango_layout_set_indent(L, TwipsToPx(P.Format.FirstIndent) * PANGO_SCALE);
  // Without wrapping no width is set, so Pango has nothing to align against, and RenderRtf places
  // right and centered lines itself.
  if (WordWrap && Width > 0) {
    pango_layout_set_width(L, Width * PANGO_SCALE);
    pango_layout_set_wrap(L, PANGO_WRAP_WORD_CHAR);
    PangoAlignment Al = P.Format.Alignment == raRight ? PANGO_ALIGN_RIGHT
                        : P.Format.Alignment == raCenter ? PANGO_ALIGN_CENTER
                                                         : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(L, Al);
    pango_layout_set_justify(L, P.Format.Alignment == raJustify);
  }
  if (Whole) *Whole = !Cut;
  return TLayoutPtr(L);
}

int CharsIn(const char* Text, int Bytes) { return static_cast<int>(g_utf8_strlen(Text, Bytes)); }

}  // namespace

namespace {

// Characters before byte Index of a layout's text, counted on from an earlier (Index, Chars) pair
// so that walking a paragraph's lines counts each byte once.
struct TCharCounter {
  // Borrowed from the layout, which has to live as long as the counter.
  const char* Text;
  int Index = 0, Chars = 0;
  int At(int To) {  // To never goes back: lines come in order
    Chars += CharsIn(Text + Index, To - Index);
    Index = To;
    return Chars;
  }
};

}  // namespace

// Draws, or only measures when Render is off or there is no canvas, the lines from FirstChar on
// that fit into R. It returns the position where it stopped, which a caller can pass as the next
// FirstChar to go on from there. UsedHeight gets the height taken up.
int RenderRtf(const TRtfDocument& Doc, TCanvas* Canvas, const TRect& R, const TRtfRenderOptions& O, int* UsedHeight) {
  cairo_t* Cr = O.Render && Canvas ? Canvas->CairoContext() : nullptr;
  // The offset is added only to coordinates given to cairo. The layout arithmetic stays in the
  // coordinates of R.
  TPoint Off = Canvas ? Canvas->DeviceOffset() : TPoint{};
  if (Cr) {
    // Paired with the restore after the loop. Leave the loop by break, not by return, or the clip
    // would stay on the canvas.
    cairo_save(Cr);
    cairo_rectangle(Cr, R.Left + Off.X, R.Top + Off.Y, R.Width(), R.Height());
    cairo_clip(Cr);
    if (O.Background != clNone) {
      SetCairoColor(Cr, O.Background);
      cairo_rectangle(Cr, R.Left + Off.X, R.Top + Off.Y, R.Width(), R.Height());
      cairo_fill(Cr);
    }
    cairo_set_antialias(Cr, CAIRO_ANTIALIAS_GRAY);
  }
  // Nothing here walks the paragraphs below the rectangle, so a long document draws as fast as
  // a short one: the count of all characters is taken only when everything was laid out anyway.
  int Y = R.Top;
  // The position of the current paragraph's first character, counting one for each paragraph end
  // before it.
  int CharBase = 0;
  int Next = 0;
  // The bottom is tested only once a line has been placed. A line taller than the rectangle is
  // thus still taken, and a caller going page by page moves forward.
  bool AnyLine = false;
  bool Stopped = false;
  bool Walked = true;
  const int Last = O.LastChar < 0 ? INT_MAX : O.LastChar;
  for (const auto& P : Doc.Paragraphs) {
    if (CharBase > Last) {
      Walked = false;
      break;
    }
    // Counted only when needed: a long paragraph cut by the bottom is not walked to its end.
    auto ParaChars = [&P] {
      int N = 1;
      for (const auto& Run : P.Runs) N += CharsIn(Run.Text.data(), static_cast<int>(Run.Text.size()));
      return N;
    };
    if (CharBase < O.FirstChar) {
      const int N = ParaChars();
      // A paragraph wholly before FirstChar is passed over without layout. With paragraphs of 3
      // and 2 characters and FirstChar 4, the first counts 4 and is skipped. One that contains
      // FirstChar is laid out, and its earlier lines are dropped below.
      if (CharBase + N <= O.FirstChar) {
        CharBase += N;
        continue;
      }
    }
    int Left = R.Left + TwipsToPx(P.Format.LeftIndent);
    int Avail = R.Width() - TwipsToPx(P.Format.LeftIndent) - TwipsToPx(P.Format.RightIndent);
    // A paragraph continued from an earlier page has had its space before already, so it gets none
    // here.
    const int Before = CharBase >= O.FirstChar ? TwipsToPx(P.Format.SpaceBefore) : 0;
    // A wrapped paragraph is laid out from a prefix that grows until its lines run past the
    // rectangle's bottom (or past LastChar) before its own last line, which the cut may have
    // shortened; lines before that are the whole paragraph's. Unwrapped lines are laid out whole.
    TLayoutPtr L;
    size_t MaxBytes = O.WordWrap ? 1024 : SIZE_MAX;
    for (;;) {
      bool Whole = true;
      L = LayoutParagraph(P, std::max(1, Avail), O.WordWrap, MaxBytes, &Whole);
      if (Whole) break;
      // Every line but the prefix's last is a whole line of the paragraph: they decide.
      TCharCounter Count{pango_layout_get_text(L.get())};
      PangoLayoutIter* It = pango_layout_get_iter(L.get());
      int H = Y + Before;
      // Copies of the drawing state, as this is a trial run. Its tests must match those of the
      // drawing loop below, or the prefix could end before the lines that get drawn.
      bool Any = AnyLine, Enough = false;
      do {
        PangoLayoutLine* Line = pango_layout_iter_get_line_readonly(It);
        if (pango_layout_iter_at_last_line(It)) break;
        int LineChar = CharBase + Count.At(Line->start_index);
        if (LineChar > Last) {
          Enough = true;
          break;
        }
        // In a do loop, continue jumps to the condition, so the iterator still moves to the next
        // line.
        if (LineChar < O.FirstChar) continue;
        PangoRectangle Log;
        pango_layout_iter_get_line_extents(It, nullptr, &Log);
        int LineH = std::max(1, PANGO_PIXELS_CEIL(Log.height));
        // With PartialLastLine a line is taken if it starts above the bottom, otherwise it must
        // fit whole. With the bottom at 100, a line at 90 of height 16 is taken in the first case
        // and stops the second.
        if (Any && (O.PartialLastLine ? H >= R.Bottom : H + LineH > R.Bottom)) {
          Enough = true;
          break;
        }
        H += LineH;
        Any = true;
      } while (pango_layout_iter_next_line(It));
      pango_layout_iter_free(It);
      if (Enough) break;
      // Doubling keeps the repeated layouts cheap: together the earlier tries cover less text than
      // the final one.
      MaxBytes *= 2;
    }
    const char* LT = pango_layout_get_text(L.get());
    // A fresh counter, since the one used in the trial only moves forward and belonged to an
    // earlier layout.
    TCharCounter Count{LT};
    Y += Before;
    PangoLayoutIter* It = pango_layout_get_iter(L.get());
    do {
      PangoLayoutLine* Line = pango_layout_iter_get_line_readonly(It);
      int LineChar = CharBase + Count.At(Line->start_index);
      if (LineChar < O.FirstChar) continue;
      // Tested against the line's start, so a line containing LastChar is drawn to its end.
      if (LineChar > Last) {
        Stopped = true;
        Next = LineChar;
        break;
      }
      PangoRectangle Log;
      pango_layout_iter_get_line_extents(It, nullptr, &Log);
      int LineH = PANGO_PIXELS_CEIL(Log.height);
      if (LineH <= 0) LineH = 1;
      if (AnyLine && (O.PartialLastLine ? Y >= R.Bottom : Y + LineH > R.Bottom)) {
        Stopped = true;
        Next = LineChar;
        break;
      }
      int X = Left + Log.x / PANGO_SCALE;
      // Unwrapped lines are aligned here within the space between the indents. A line wider than
      // that gives a negative difference and sticks out on the left or on both sides.
      if (!O.WordWrap) {
        int W = PANGO_PIXELS(Log.width);
        if (P.Format.Alignment == raRight) X = Left + Avail - W;
        else if (P.Format.Alignment == raCenter) X = Left + (Avail - W) / 2;
        else X = Left + Log.x / PANGO_SCALE;
      }
      if (Cr) {
        // Pango's baseline is measured from the top of the layout. Taking off the line's own top
        // leaves the distance within the line, which is added to Y, as lines are stacked here by
        // rounded pixel heights.
        int Base = pango_layout_iter_get_baseline(It) - Log.y;
        cairo_move_to(Cr, X + Off.X, Y + Off.Y + static_cast<double>(Base) / PANGO_SCALE);
        pango_cairo_show_layout_line(Cr, Line);
      }
      Y += LineH;
      AnyLine = true;
    } while (pango_layout_iter_next_line(It));
    pango_layout_iter_free(It);
    if (Stopped) break;
    Y += TwipsToPx(P.Format.SpaceAfter);
    // Reached only when the whole paragraph was placed, so the count moves past its end mark too.
    CharBase += ParaChars();
  }
  if (Cr) cairo_restore(Cr);
  if (UsedHeight) *UsedHeight = Y - R.Top;
  if (Stopped) return Next;
  // After a full walk CharBase already is the document's character count. When the loop ended at a
  // paragraph beyond LastChar, that same total has to be counted separately.
  return Walked ? CharBase : Doc.CharCount();
}

// Lays out every paragraph in full, so unlike RenderRtf its cost grows with the document. Width
// matters only with WordWrap. The result is the widest paragraph including its indents, and the
// sum of heights with the spacing before and after.
TSize MeasureRtf(const TRtfDocument& Doc, int Width, bool WordWrap) {
  int W = 0, H = 0;
  for (const auto& P : Doc.Paragraphs) {
    int Ind = TwipsToPx(P.Format.LeftIndent) + TwipsToPx(P.Format.RightIndent);
    TLayoutPtr L = LayoutParagraph(P, std::max(1, Width - Ind), WordWrap);
    PangoRectangle Log;
    pango_layout_get_pixel_extents(L.get(), nullptr, &Log);
    // Only a positive first-line indent adds to the width; a hanging one does not make it smaller.
    W = std::max(W, Log.width + Ind + std::max(0, TwipsToPx(P.Format.FirstIndent)));
    H += Log.height + TwipsToPx(P.Format.SpaceBefore) + TwipsToPx(P.Format.SpaceAfter);
  }
  return TSize{W, H};
}
