/*
 * Supplies the basic routines for text, UTF-8 and UTF-16, number parsing, rounding, checked
 * arithmetic and random numbers. String positions are 1-based in the Pos and Copy family but
 * 0-based byte offsets in the Utf8 helpers, which rest on Utf8CodePoint for decoding. Integer
 * parsing runs through one shared reader, and float parsing ends in StrToFloatC, which ignores the
 * process locale. The Try forms return false on bad text and the Str forms built on them raise or
 * use a default. FormatSettings and RandSeed are global state that affects later calls.
 */
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <limits>
#include <locale.h>
#include <wctype.h>

// TryStrToFloat takes its decimal separator from here, so a change alters what text counts as a
// number.
TFormatSettings FormatSettings;

void ResetFormatSettings() { FormatSettings = TFormatSettings(); }

void Abort() { throw EAbort("Operation aborted"); }

// ---------------------------------------------------------------------------------------------
// Strings

Integer Pos(const std::string& SubStr, const std::string& S) { return PosEx(SubStr, S, 1); }

Integer PosEx(const std::string& SubStr, const std::string& S, Integer Offset) {
  // 0 means not found, which is free because positions start at 1. An empty SubStr is never found,
  // unlike with std::string::find.
  if (SubStr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  size_t p = S.find(SubStr, static_cast<size_t>(Offset - 1));
  return p == std::string::npos ? 0 : static_cast<Integer>(p + 1);
}

std::string Copy(const std::string& S, Integer Index, Integer Count) {
  Int64 len = static_cast<Int64>(S.size());
  // An Index below 1 starts at the first byte without shortening Count: Copy("abc", 0, 2) gives
  // "ab". Delete does nothing for such an Index.
  Int64 start = Index < 1 ? 0 : static_cast<Int64>(Index) - 1;
  if (start >= len || Count <= 0) return std::string();
  Int64 n = std::min<Int64>(Count, len - start);
  return S.substr(static_cast<size_t>(start), static_cast<size_t>(n));
}

void Delete(std::string& S, Integer Index, Integer Count) {
  if (Index < 1 || static_cast<size_t>(Index) > S.size() || Count <= 0) return;
  // erase stops at the end by itself, so a Count that is too large removes the rest.
  S.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

void Insert(const std::string& Source, std::string& S, Integer Index) {
  // Index is brought into range: below 1 inserts in front, beyond the end appends.
  size_t at = Index < 1 ? 0 : std::min<size_t>(static_cast<size_t>(Index - 1), S.size());
  S.insert(at, Source);
}

// Control characters count as blanks along with the space. The cast matters where char is signed:
// bytes of UTF-8 sequences would be negative and be trimmed away.
static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Trim(const std::string& S) {
  size_t b = 0, e = S.size();
  while (b < e && IsBlank(S[b])) ++b;
  while (e > b && IsBlank(S[e - 1])) --e;
  return S.substr(b, e - b);
}
std::string TrimLeft(const std::string& S) {
  size_t b = 0;
  while (b < S.size() && IsBlank(S[b])) ++b;
  return S.substr(b);
}
std::string TrimRight(const std::string& S) {
  size_t e = S.size();
  while (e > 0 && IsBlank(S[e - 1])) --e;
  return S.substr(0, e);
}


std::string UpperCase(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = UpCase(c);
  return r;
}
std::string LowerCase(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = LoCase(c);
  return r;
}

namespace {
locale_t Utf8Locale() {
  static locale_t loc = [] {
    // Only the character class part is needed for case mapping. The locale is made once and kept
    // for the life of the program; a null result means neither name is installed.
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}
char32_t MapCase(char32_t c, bool upper) {
  // ASCII is mapped without the locale, so it works even where no UTF-8 locale exists; other
  // characters then stay as they are.
  if (c < 128) return static_cast<char32_t>(upper ? UpCase(static_cast<char>(c)) : LoCase(static_cast<char>(c)));
  locale_t l = Utf8Locale();
  if (!l) return c;
  wint_t r = upper ? towupper_l(static_cast<wint_t>(c), l) : towlower_l(static_cast<wint_t>(c), l);
  return static_cast<char32_t>(r);
}
std::string MapCaseUtf8(const std::string& S, bool upper) {
  std::string r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    Integer len = 0;
    char32_t c = Utf8CodePoint(S, i, &len);
    // U+FFFD can be the decoder's mark for broken input or a real character, EF BF BD. Only the
    // real one is three bytes starting with EF; for the rest the original bytes are copied, so
    // mapping does not destroy them.
    if (c == 0xFFFD && !(len == 3 && static_cast<unsigned char>(S[i]) == 0xEF)) {
      r.append(S, i, static_cast<size_t>(len));  // keep undecodable bytes as they are
    } else {
      // The mapped character may take more or fewer bytes, so the result can differ in length from
      // S.
      r += Utf8FromCodePoint(MapCase(c, upper));
    }
    i += static_cast<size_t>(len);
  }
  return r;
}
WideString MapCaseWide(const WideString& S, bool upper) {
  WideString r = S;
  for (char16_t& c : r)
    if (c < 0xD800 || c > 0xDFFF) {
      char32_t m = MapCase(c, upper);
      if (m <= 0xFFFF) c = static_cast<char16_t>(m);
    }
  return r;
}
// compare promises only the sign of its result; callers here get exactly -1, 0 or 1.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

std::string AnsiUpperCase(const std::string& S) { return MapCaseUtf8(S, true); }
std::string AnsiLowerCase(const std::string& S) { return MapCaseUtf8(S, false); }
WideString WideUpperCase(const WideString& S) { return MapCaseWide(S, true); }
WideString WideLowerCase(const WideString& S) { return MapCaseWide(S, false); }

Integer CompareStr(const std::string& S1, const std::string& S2) { return Sign(S1.compare(S2)); }

Integer CompareText(std::string_view S1, std::string_view S2) {
  size_t n = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < n; ++i) {
    // Both sides are compared as capitals, which fixes the order too: "a" comes before "_" because
    // 65 is less than 95, although "a" itself is 97. The unsigned cast puts bytes from 128 up
    // after ASCII.
    unsigned char a = static_cast<unsigned char>(UpCase(S1[i]));
    unsigned char b = static_cast<unsigned char>(UpCase(S2[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return S1.size() == S2.size() ? 0 : (S1.size() < S2.size() ? -1 : 1);
}
bool SameText(std::string_view S1, std::string_view S2) {
  // Differing lengths settle it without looking at the text.
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}
Integer AnsiCompareText(const std::string& S1, const std::string& S2) {
  // Folds non-ASCII letters too, where the locale allows, then compares by bytes; this is not a
  // language's sorting order.
  return CompareStr(AnsiUpperCase(S1), AnsiUpperCase(S2));
}
Integer AnsiCompareStr(const std::string& S1, const std::string& S2) { return CompareStr(S1, S2); }
bool AnsiSameText(const std::string& S1, const std::string& S2) { return AnsiCompareText(S1, S2) == 0; }
Integer WideCompareText(const WideString& S1, const WideString& S2) {
  return Sign(WideUpperCase(S1).compare(WideUpperCase(S2)));
}
Integer StrLComp(const std::string& S1, const std::string& S2, size_t MaxLen) {
  return Sign(S1.substr(0, std::min(MaxLen, S1.size())).compare(S2.substr(0, std::min(MaxLen, S2.size()))));
}
Integer PosText(const std::string& SubStr, const std::string& S) { return Pos(UpperCase(SubStr), UpperCase(S)); }

std::string StringReplace(const std::string& S, const std::string& OldPattern, const std::string& NewPattern,
                          TReplaceFlags Flags) {
  if (OldPattern.empty()) return S;
  bool ic = Flags.Contains(rfIgnoreCase);
  // The search runs in capitals while the pieces are cut from S, so offsets must agree in both.
  // UpperCase changes bytes one for one and keeps them aligned; AnsiUpperCase could change the
  // length.
  std::string hay = ic ? UpperCase(S) : S;
  std::string pat = ic ? UpperCase(OldPattern) : OldPattern;
  std::string r;
  size_t from = 0;
  while (true) {
    size_t p = hay.find(pat, from);
    if (p == std::string::npos) break;
    r.append(S, from, p - from);
    r += NewPattern;
    // The search goes on after the match and never looks into the replacement: in "aaa", replacing
    // "aa" by "b" gives "ba".
    from = p + pat.size();
    if (!Flags.Contains(rfReplaceAll)) break;
  }
  r.append(S, from, std::string::npos);
  return r;
}

std::string StringOfChar(char Ch, Integer Count) { return Count > 0 ? std::string(static_cast<size_t>(Count), Ch) : ""; }

std::string AnsiQuotedStr(const std::string& S, char Quote) {
  std::string r(1, Quote);
  for (char c : S) {
    r += c;
    // A quote inside is doubled, which AnsiExtractQuotedStr undoes.
    if (c == Quote) r += c;
  }
  r += Quote;
  return r;
}
std::string QuotedStr(const std::string& S) { return AnsiQuotedStr(S, '\''); }

std::string AnsiExtractQuotedStr(const std::string& S, size_t& Pos, char Quote) {
  // Without a quote at Pos the rest of the text is returned as it is and Pos does not move.
  if (Pos >= S.size() || S[Pos] != Quote) return S.substr(std::min(Pos, S.size()));
  std::string r;
  size_t i = Pos + 1;
  while (i < S.size()) {
    if (S[i] == Quote) {
      // A doubled quote stands for one; a single one ends the text. For 'a''b',c from Pos 0 the
      // result is a'b and Pos becomes 6, at the comma. If the closing quote is missing, all up to
      // the end is taken.
      if (i + 1 < S.size() && S[i + 1] == Quote) {
        r += Quote;
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    r += S[i++];
  }
  Pos = i;
  return r;
}

bool StartsText(const std::string& SubText, const std::string& Text) {
  return SubText.size() <= Text.size() && SameText(Text.substr(0, SubText.size()), SubText);
}
bool EndsText(const std::string& SubText, const std::string& Text) {
  return SubText.size() <= Text.size() && SameText(Text.substr(Text.size() - SubText.size()), SubText);
}

std::string AdjustLineBreaks(const std::string& S) {
  std::string r;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\r') {
      r += "\r\n";
      // The LF of a CR LF pair is skipped, so the pair becomes one break and not two. Text already
      // in this form is unchanged.
      if (i + 1 < S.size() && S[i + 1] == '\n') ++i;
    } else if (S[i] == '\n') {
      r += "\r\n";
    } else {
      r += S[i];
    }
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// UTF-8 / UTF-16

Integer Utf8SequenceLength(unsigned char Lead) {
  if (Lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and leads above F4 would pass U+10FFFF; like stray
  // continuation bytes they fall to length 1.
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
  if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
  return 1;
}

char32_t Utf8CodePoint(const std::string& S, size_t Index, Integer* Len) {
  auto fail = [&](Integer n) {
    if (Len) *Len = n;
    return static_cast<char32_t>(0xFFFD);
  };
  // Length 0 is reported only here, at or past the end; callers that loop raise it to 1 so that
  // they always advance.
  if (Index >= S.size()) return fail(0);
  unsigned char b0 = static_cast<unsigned char>(S[Index]);
  Integer n = Utf8SequenceLength(b0);
  if (n == 1) {
    // Utf8SequenceLength gives 1 for bad lead bytes as well, so ASCII has to be told from them
    // here.
    if (b0 >= 0x80) return fail(1);
    if (Len) *Len = 1;
    return b0;
  }
  if (Index + static_cast<size_t>(n) > S.size()) return fail(1);
  // The mask keeps the lead byte's payload and each further byte adds six bits: E2 82 AC gives 2,
  // then 82, then 20AC in hexadecimal, the euro sign.
  char32_t c = b0 & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (Integer k = 1; k < n; ++k) {
    unsigned char b = static_cast<unsigned char>(S[Index + static_cast<size_t>(k)]);
    // Only the bytes that fitted are consumed. In E2 82 41 the third byte is no continuation, so
    // the length is 2 and the "A" is decoded on its own next.
    if ((b & 0xC0) != 0x80) return fail(k);
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
    return fail(n);
  if (Len) *Len = n;
  return c;
}

std::string Utf8FromCodePoint(char32_t c) {
  std::string r;
  // Values that are not characters are written as U+FFFD, so the output is always well-formed.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    r += static_cast<char>(c);
  } else if (c < 0x800) {
    r += static_cast<char>(0xC0 | (c >> 6));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    r += static_cast<char>(0xE0 | (c >> 12));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (c >> 18));
    r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  }
  return r;
}

bool IsValidUtf8(const std::string& S) {
  for (size_t i = 0; i < S.size();) {
    Integer len = 0;
    char32_t c = Utf8CodePoint(S, i, &len);
    // A real U+FFFD is three bytes EF BF BD; anything else reported as U+FFFD was broken.
    if (c == 0xFFFD && S.compare(i, 3, "\xEF\xBF\xBD") != 0) return false;
    i += static_cast<size_t>(len < 1 ? 1 : len);
  }
  return true;
}

std::u32string Utf8ToCodePoints(const std::string& S) {
  std::u32string r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    Integer len = 1;
    // Broken input does not stop the conversion; each bad piece becomes one U+FFFD.
    r += Utf8CodePoint(S, i, &len);
    i += static_cast<size_t>(len < 1 ? 1 : len);
  }
  return r;
}

WideString UTF8Decode(const std::string& S) {
  WideString r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    Integer len = 1;
    char32_t c = Utf8CodePoint(S, i, &len);
    if (len < 1) len = 1;
    if (c >= 0x10000) {
      // Beyond U+FFFF the value is split into two halves of ten bits: 1F600 less 10000 is F600,
      // whose upper bits 3D give D83D and lower bits 200 give DE00.
      c -= 0x10000;
      r += static_cast<char16_t>(0xD800 + (c >> 10));
      r += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      r += static_cast<char16_t>(c);
    }
    i += static_cast<size_t>(len);
  }
  return r;
}

std::string UTF8Encode(const WideString& S) {
  std::string r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    char32_t c = S[i];
    // Only a high half directly followed by a low half is joined; D83D DE00 gives 1F600 again. The
    // extra step passes over the low half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (S[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // unpaired surrogate
    }
    r += Utf8FromCodePoint(c);
  }
  return r;
}

size_t Utf8NextChar(const std::string& S, size_t Index) {
  if (Index >= S.size()) return S.size();
  Integer len = 1;
  Utf8CodePoint(S, Index, &len);
  // Moves at least one byte for any Index inside the text, which is what lets the loops built on
  // it end.
  return std::min(S.size(), Index + static_cast<size_t>(len < 1 ? 1 : len));
}

size_t Utf8PrevChar(const std::string& S, size_t Index) {
  if (Index == 0) return 0;
  if (Index > S.size()) Index = S.size();
  size_t i = Index - 1;
  // Step back over at most three continuation bytes to a lead byte whose sequence ends at Index.
  for (size_t k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(S[i]) & 0xC0) == 0x80; ++k) --i;
  // The candidate counts only if its sequence ends exactly at Index. For "a" and a euro sign,
  // Index 4 steps back to 1, and 1 plus 3 is 4. In broken text the check fails and one byte is
  // stepped over instead.
  if (Utf8NextChar(S, i) == Index) return i;
  return Index - 1;
}

size_t Utf8Length(const std::string& S) {
  size_t n = 0;
  for (size_t i = 0; i < S.size(); i = Utf8NextChar(S, i)) ++n;
  return n;
}

size_t Utf8ByteOffset(const std::string& S, size_t CharIndex) {
  size_t i = 0;
  // An index beyond the last character stops at the end of the text.
  while (CharIndex > 0 && i < S.size()) {
    i = Utf8NextChar(S, i);
    --CharIndex;
  }
  return i;
}

std::string Utf8Copy(const std::string& S, Integer Index, Integer Count) {
  if (Count <= 0) return std::string();
  // Index and Count are characters, while b and e are byte offsets, so a sequence is not cut in
  // the middle.
  size_t b = Utf8ByteOffset(S, Index < 1 ? 0 : static_cast<size_t>(Index - 1));
  size_t e = b;
  for (Integer k = 0; k < Count && e < S.size(); ++k) e = Utf8NextChar(S, e);
  return S.substr(b, e - b);
}

TVarRec::TVarRec(const WideString& V) : VType(vtString), VString(UTF8Encode(V)) {}

// ---------------------------------------------------------------------------------------------
// Numbers in the C locale

namespace {
locale_t CLocale() {
  static const locale_t Loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return Loc;
}
}  // namespace

// The decimal point is "." whatever locale the program has set.
long double StrToFloatC(const char* S, char** End) { return strtold_l(S, End, CLocale()); }

// uselocale switches the calling thread only and returns what was in force before. If the C locale
// could not be made nothing is switched, and the null Saved_ tells the destructor to restore
// nothing.
TCLocaleScope::TCLocaleScope() : Saved_(CLocale() ? uselocale(CLocale()) : nullptr) {}
TCLocaleScope::~TCLocaleScope() {
  if (Saved_) uselocale(static_cast<locale_t>(Saved_));
}

// ---------------------------------------------------------------------------------------------
// Integers

std::string IntToStr(Int64 Value) { return std::to_string(Value); }

std::string IntToHex(Int64 Value, Integer Digits) {
  // A negative value that fits 32 bits is shown in 32 bits, so -1 gives FFFFFFFF and not sixteen
  // digits.
  uint64_t u = (Value >= INT32_MIN && Value < 0) ? static_cast<uint32_t>(Value) : static_cast<uint64_t>(Value);
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  // The loop runs at least once, so zero gives "0". Digits only pads: 255 with 4 digits is 00FF,
  // and longer numbers are not cut.
  do {
    r.insert(r.begin(), hex[u & 15]);
    u >>= 4;
  } while (u);
  if (Digits > 0 && r.size() < static_cast<size_t>(Digits)) r.insert(0, static_cast<size_t>(Digits) - r.size(), '0');
  return r;
}

namespace {
// Shared integer reader. Returns the 0-based index of the first unread character (S.size() when
// all was read); Value gets the magnitude read so far and Neg the sign seen.
size_t ReadInteger(const std::string& S, uint64_t Limit, uint64_t HexLimit, uint64_t& Value, bool& Neg,
                   bool& AnyDigit) {
  size_t i = 0;
  Value = 0;
  Neg = false;
  AnyDigit = false;
  while (i < S.size() && (S[i] == ' ' || S[i] == '\t')) ++i;
  if (i < S.size() && (S[i] == '-' || S[i] == '+')) Neg = S[i++] == '-';
  bool hex = false;
  if (i < S.size() && (S[i] == '$' || S[i] == 'x' || S[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < S.size() && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  for (; i < S.size(); ++i) {
    char c = S[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    uint64_t next = Value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // A negative decimal may go one further than Limit, since the range reaches one lower than it
    // does up. With the 32-bit limit, "2147483648" stops at its last digit but "-2147483648" is
    // read whole.
    if (next > (hex ? HexLimit : Limit + (Neg ? 1 : 0))) break;  // stop where it would overflow
    Value = next;
    AnyDigit = true;
  }
  return i;
}

bool ParseInt(const std::string& S, uint64_t Limit, uint64_t HexLimit, Int64& Out) {
  uint64_t v;
  bool neg, any;
  size_t end = ReadInteger(S, Limit, HexLimit, v, neg, any);
  // Any unread character, trailing blanks included, makes the text invalid, as does a sign or
  // prefix without digits.
  if (end != S.size() || !any) return false;
  // The whole text was accepted, so one of these characters can only be the hexadecimal prefix.
  bool hex = S.find_first_of("$xX") != std::string::npos;
  if (hex && v > Limit) {
    // Hexadecimal beyond the signed range is read as the two's complement of the width.
    Int64 w = HexLimit == UINT32_MAX ? static_cast<Int64>(static_cast<int32_t>(static_cast<uint32_t>(v)))
                                     : static_cast<Int64>(v);
    Out = neg ? -w : w;
    // In 32 bits "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1. "-$80000000" is refused, because
    // the negated value has no place in the range.
    return !(neg && w == (HexLimit == UINT32_MAX ? INT32_MIN : INT64_MIN));
  }
  // The subtraction is done unsigned, where the magnitude 2147483648 can be negated without
  // overflow.
  Out = neg ? static_cast<Int64>(0 - v) : static_cast<Int64>(v);
  return true;
}
}  // namespace

bool TryStrToInt(const std::string& S, Integer& Value) {
  Int64 v;
  if (!ParseInt(S, INT32_MAX, UINT32_MAX, v)) return false;
  Value = static_cast<Integer>(v);
  return true;
}
Integer StrToInt(const std::string& S) {
  Integer v;
  if (!TryStrToInt(S, v)) throw EConvertError("'" + S + "' is not a valid integer value");
  return v;
}
Integer StrToIntDef(const std::string& S, Integer Default) {
  Integer v;
  return TryStrToInt(S, v) ? v : Default;
}
bool TryStrToInt64(const std::string& S, Int64& Value) {
  return ParseInt(S, static_cast<uint64_t>(INT64_MAX), UINT64_MAX, Value);
}
Int64 StrToInt64(const std::string& S) {
  Int64 v;
  if (!TryStrToInt64(S, v)) throw EConvertError("'" + S + "' is not a valid integer value");
  return v;
}
Int64 StrToInt64Def(const std::string& S, Int64 Default) {
  Int64 v;
  return TryStrToInt64(S, v) ? v : Default;
}

void Val(const std::string& S, Integer& Value, Integer& Code) {
  uint64_t v;
  bool neg, any;
  size_t end = ReadInteger(S, INT32_MAX, UINT32_MAX, v, neg, any);
  // Fully read text goes through ParseInt once more, which applies the sign and the hexadecimal
  // rules.
  if (end == S.size() && any) {
    Int64 r;
    ParseInt(S, INT32_MAX, UINT32_MAX, r);
    Value = static_cast<Integer>(r);
    Code = 0;
    return;
  }
  Value = static_cast<Integer>(static_cast<uint32_t>(v));
  // Code is the 1-based place of the first character not read: for "12a" reading ends at index 2
  // and Code is 3.
  Code = static_cast<Integer>(end + 1);
}

void Val(const std::string& S, Double& Value, Integer& Code) {
  size_t i = 0;
  while (i < S.size() && (S[i] == ' ' || S[i] == '\t')) ++i;
  size_t start = i;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
  size_t digits = 0;
  while (i < S.size() && isdigit(static_cast<unsigned char>(S[i]))) ++i, ++digits;
  if (i < S.size() && S[i] == '.') {
    ++i;
    while (i < S.size() && isdigit(static_cast<unsigned char>(S[i]))) ++i, ++digits;
  }
  // The exponent is taken only when at least one digit follows; "1e" gives the value 1 and Code 2.
  if (digits && i < S.size() && (S[i] == 'e' || S[i] == 'E')) {
    size_t j = i + 1;
    if (j < S.size() && (S[j] == '+' || S[j] == '-')) ++j;
    if (j < S.size() && isdigit(static_cast<unsigned char>(S[j]))) {
      while (j < S.size() && isdigit(static_cast<unsigned char>(S[j]))) ++j;
      i = j;
    }
  }
  // Just the part recognized above is converted, so strtold cannot accept forms such as "inf" or
  // hexadecimal floats.
  Value = digits ? static_cast<Double>(StrToFloatC(S.substr(start, i - start).c_str())) : 0;
  // The decimal point is always "." here, whatever FormatSettings says. "1.5x" gives 1.5 and Code
  // 4; text without digits gives 0 and a Code that is not zero.
  Code = (digits && i == S.size()) ? 0 : static_cast<Integer>(digits ? i + 1 : (S.empty() ? 1 : i + 1));
}

// ---------------------------------------------------------------------------------------------
// Floating point

bool TryStrToFloat(const std::string& S, Extended& Value) {
  std::string t = Trim(S);
  if (t.empty()) return false;
  std::string c;  // the C form of the number
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') c += t[i++];
  size_t digits = 0;
  while (i < t.size() && isdigit(static_cast<unsigned char>(t[i]))) c += t[i++], ++digits;
  // The local separator is replaced by "." in c, because the conversion below reads the C form.
  // With "," set, "1,5" is accepted and "1.5" is not.
  if (i < t.size() && t[i] == FormatSettings.DecimalSeparator) {
    c += '.';
    ++i;
    while (i < t.size() && isdigit(static_cast<unsigned char>(t[i]))) c += t[i++], ++digits;
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    c += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
    size_t ed = 0;
    while (i < t.size() && isdigit(static_cast<unsigned char>(t[i]))) c += t[i++], ++ed;
    // Unlike in Val, an exponent without digits makes the whole text invalid.
    if (!ed) return false;
  }
  if (i != t.size()) return false;
  errno = 0;
  long double v = StrToFloatC(c.c_str());
  // ERANGE is set for numbers too small as well; those are accepted, and only an overflow to
  // infinity is refused.
  if (errno == ERANGE && std::isinf(v)) return false;
  Value = v;
  return true;
}
bool TryStrToFloat(const std::string& S, Double& Value) {
  Extended e;
  if (!TryStrToFloat(S, e)) return false;
  Value = static_cast<Double>(e);
  return true;
}
Extended StrToFloat(const std::string& S) {
  Extended v;
  if (!TryStrToFloat(S, v)) throw EConvertError("'" + S + "' is not a valid floating point value");
  return v;
}
Extended StrToFloatDef(const std::string& S, Extended Default) {
  Extended v;
  return TryStrToFloat(S, v) ? v : Default;
}

std::string BoolToStr(bool B, bool UseBoolStrs) {
  if (UseBoolStrs) return B ? "True" : "False";
  // True is "-1" here; TryStrToBool reads it back as true, because a number other than zero counts
  // as true.
  return B ? "-1" : "0";
}
bool TryStrToBool(const std::string& S, bool& Value) {
  if (SameText(S, "True")) return Value = true, true;
  if (SameText(S, "False")) return Value = false, true;
  Extended f;
  if (TryStrToFloat(S, f)) return Value = f != 0, true;
  return false;
}
bool StrToBool(const std::string& S) {
  bool b;
  if (!TryStrToBool(S, b)) throw EConvertError("'" + S + "' is not a valid boolean value");
  return b;
}

// ---------------------------------------------------------------------------------------------
// Rounding and checked arithmetic

Int64 Round(Extended X) {
  if (std::isnan(X) || X >= 9223372036854775808.0L || X < -9223372036854775808.0L)
    throw EInvalidOp("Invalid floating point operation");
  // Half to even whatever the unit's rounding mode is: the whole part and the fraction are
  // exact, so no step here rounds (and the mode is neither read nor changed, which is costly).
  const long double W = std::truncl(X);
  const long double F = X - W;
  Int64 R = static_cast<Int64>(W);
  // Exact halves go to the even neighbour: 2.5 stays 2 and 3.5 becomes 4. The low bit shows an odd
  // number for negatives as well, so -2.5 gives -2 and -3.5 gives -4.
  if (F > 0.5L || (F == 0.5L && (R & 1) != 0)) {
    // A value half below 2 to the 63rd passes the range test but would round beyond the type.
    if (R == std::numeric_limits<Int64>::max()) throw EInvalidOp("Invalid floating point operation");
    ++R;
  } else if (F < -0.5L || (F == -0.5L && (R & 1) != 0)) --R;
  return R;
}
Int64 Trunc(Extended X) {
  // The upper bound is excluded and the lower included, as Int64 reaches -2 to the 63rd but not +2
  // to the 63rd. Converting a value outside would be undefined.
  if (std::isnan(X) || X >= 9223372036854775808.0L || X < -9223372036854775808.0L)
    throw EInvalidOp("Invalid floating point operation");
  return static_cast<Int64>(X);
}
// The fraction keeps the sign: -1.25 gives -0.25.
Extended Frac(Extended X) { return X - std::truncl(X); }
Extended Int(Extended X) { return std::truncl(X); }

Integer MulDiv(Integer A, Integer B, Integer C) {
  if (C == 0) return -1;
  Int64 p = static_cast<Int64>(A) * B;
  Int64 q = p / C, r = p % C;
  // Halves round away from zero: 7 * 1 / 2 has quotient 3 and remainder 1, and twice 1 reaches 2,
  // so the result is 4; with -7 it is -4. The product is formed in 64 bits, so it cannot overflow.
  if (2 * (r < 0 ? -r : r) >= (C < 0 ? -static_cast<Int64>(C) : C)) q += ((p < 0) != (C < 0)) ? -1 : 1;
  // A result that does not fit gives -1, as does division by zero, so a caller cannot tell these
  // from a true -1.
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<Integer>(q);
}

static const char* kOverflow = "Integer overflow";

Integer CheckedAdd(Integer A, Integer B) {
  Integer r;
  // The builtin reports overflow instead of running into the undefined behaviour of a plain signed
  // addition.
  if (__builtin_add_overflow(A, B, &r)) throw EIntOverflow(kOverflow);
  return r;
}
Integer CheckedSub(Integer A, Integer B) {
  Integer r;
  if (__builtin_sub_overflow(A, B, &r)) throw EIntOverflow(kOverflow);
  return r;
}
Integer CheckedMul(Integer A, Integer B) {
  Integer r;
  if (__builtin_mul_overflow(A, B, &r)) throw EIntOverflow(kOverflow);
  return r;
}
// Raises for the lowest Integer, whose negative does not exist.
Integer CheckedNeg(Integer A) { return CheckedSub(0, A); }
Int64 CheckedAdd64(Int64 A, Int64 B) {
  Int64 r;
  if (__builtin_add_overflow(A, B, &r)) throw EIntOverflow(kOverflow);
  return r;
}
Int64 CheckedSub64(Int64 A, Int64 B) {
  Int64 r;
  if (__builtin_sub_overflow(A, B, &r)) throw EIntOverflow(kOverflow);
  return r;
}
Int64 CheckedMul64(Int64 A, Int64 B) {
  Int64 r;
  if (__builtin_mul_overflow(A, B, &r)) throw EIntOverflow(kOverflow);
  return r;
}
Integer CheckedInt(Int64 V) {
  if (V > INT32_MAX || V < INT32_MIN) throw EIntOverflow(kOverflow);
  return static_cast<Integer>(V);
}
Integer Div(Integer A, Integer B) {
  if (B == 0) throw EDivByZero("Division by zero");
  // The one quotient that does not fit; the processor may trap on it.
  if (A == INT32_MIN && B == -1) throw EIntOverflow(kOverflow);
  return A / B;
}
Integer Mod(Integer A, Integer B) {
  if (B == 0) throw EDivByZero("Division by zero");
  // The remainder is 0 for any A, and returning early avoids the same trap for the lowest Integer.
  if (B == -1) return 0;
  return A % B;
}

// ---------------------------------------------------------------------------------------------
// Random numbers: a linear congruential generator, so a fixed RandSeed gives a fixed sequence.

Cardinal RandSeed = 0;

static Cardinal NextRand() {
  // The arithmetic wraps at the width of the unsigned type. Both Random forms advance this one
  // seed, so a call to either changes what the other gives next.
  RandSeed = RandSeed * 0x08088405u + 1u;
  return RandSeed;
}
Integer Random(Integer N) {
  if (N <= 0) return 0;
  // Scales the draw into 0 to N - 1 by taking the upper half of the product: a draw of 80000000
  // hexadecimal with N = 6 gives 3.
  return static_cast<Integer>((static_cast<uint64_t>(NextRand()) * static_cast<uint64_t>(N)) >> 32);
}
// Dividing by 2 to the 32nd gives a value from 0 up to but not including 1.
Extended Random() { return static_cast<Extended>(NextRand()) / 4294967296.0L; }
void Randomize() {
  auto t = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  // The upper half of the clock count is folded into the lower, so that bits the cast would drop
  // still count.
  RandSeed = static_cast<Cardinal>(t ^ (t >> 32));
}

std::string SysErrorMessage(int Code) {
  char buf[256];
  // This form of strerror_r returns the text, which need not be in buf, so the result is used and
  // not the buffer.
  const char* m = strerror_r(Code, buf, sizeof buf);
  return m ? std::string(m) : std::string("Unknown error");
}
