// Text, number and date utilities of the grid.
#include "grid/AdvUtil.h"

#include <cstring>

#include "platform/core/Colors.h"
#include "platform/core/SystemFacts.h"
#include "platform/framework/Controls.h"

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Classification

Byte ClassifyCellText(const std::string& S, bool HTML) {
  if (S.empty()) return ckPlain;
  // Past the end reads as a blank; no copy, as a cell's text can be long.
  auto At = [&](size_t I) { return I < S.size() ? S[I] : ' '; };
  if (At(0) == '=') return ckFormula;
  if (At(0) == '|' && At(1) == '\\') {
    // Only the low byte of the first wide character is looked at.
    if (S.size() + 1 > 3 && At(3) == '=') return ckFormula;
    return ckWide;
  }
  if (At(0) == '{' && At(1) == '\\') return ckRTF;
  if (HTML)
    for (const char* P = S.data(), *E = P + S.size(); (P = static_cast<const char*>(std::memchr(P, '<', E - P))); ++P)
      if (P + 1 < E && (P[1] == '/' || P[1] == 'B' || P[1] == 'I')) return ckHTML;
  return ckPlain;
}

Byte ClassifyNumberText(const std::string& S) {
  if (S.empty()) return nkNone;
  const char Dec = FormatSettings.DecimalSeparator;
  const char Thou = FormatSettings.ThousandSeparator;
  bool IsInt = true, IsFloat = true, IsE = true, ESeen = false;
  Integer ThouCount = 0, DecCount = 0, MinusCount = 0, LastThou = -1;
  // Digits before and after an E: a lone sign or separator is no number, and neither is an
  // exponent without a mantissa.
  bool MantissaDigit = false, ExponentDigit = false;
  const Integer Len = static_cast<Integer>(S.size());
  for (Integer i = 1; i <= Len; ++i) {
    char Ch = S[i - 1];
    bool IsEChar = Ch == 'E' || Ch == 'e';
    if (Ch != '-' && !IsDigit(Ch)) IsInt = false;
    if (IsEChar) {
      if (ESeen) IsE = false;
      ESeen = true;
    }
    if (Ch == '-' && i > 1) IsInt = IsFloat = false;
    if (IsEChar && i == 1) IsE = false;
    if (i == Len && (Ch == '+' || Ch == '-' || IsEChar)) IsE = false;
    if (!(Ch == '-' || IsDigit(Ch) || Ch == Thou || Ch == Dec)) IsFloat = false;
    if (!(Ch == '+' || Ch == '-' || IsDigit(Ch) || IsEChar || Ch == Dec)) IsE = false;
    if (Ch == Thou) {
      if (i - LastThou < 3) IsFloat = false;
      LastThou = i;
      ++ThouCount;
    }
    if (Ch == Dec) ++DecCount;
    if (Ch == '-') ++MinusCount;
    if (IsDigit(Ch)) (ESeen ? ExponentDigit : MantissaDigit) = true;
  }
  if (!MantissaDigit || (ESeen && !ExponentDigit)) return nkNone;
  Byte Result = nkNone;
  if (IsInt) Result = nkInteger;
  else if (IsFloat && !ESeen) Result = nkFloat;
  else if (IsE && ESeen) {
    Result = nkENotation;
    // A signed mantissa and a signed exponent.
    if (MinusCount == 2) MinusCount = 1;
  }
  if (ThouCount > 1 || MinusCount > 1 || DecCount > 1) Result = nkNone;
  return Result;
}

std::string CleanNumberText(const std::string& S) {
  std::string Result;
  if (S.empty()) return Result;
  const char Dec = FormatSettings.DecimalSeparator;
  const char Thou = FormatSettings.ThousandSeparator;
  bool Negative = false;
  std::string T = S;
  size_t B = T.find_first_not_of(' ');
  if (B == std::string::npos) return Result;
  T = T.substr(B, T.find_last_not_of(' ') - B + 1);
  if (T.size() >= 2 && T.front() == '(' && T.back() == ')') Negative = true;
  size_t Lead = 0;  // what comes before the number goes at once, not a character at a time
  for (; T.size() - Lead >= 2; ++Lead) {
    const char C = T[Lead];
    if (IsDigit(C) || C == 'E' || C == 'e' || C == Thou || C == Dec) break;
    if (C == '-') Negative = true;
  }
  T.erase(0, Lead);
  for (char C : T) {
    if (C == Thou) continue;
    if (C == Dec) Result += '.';
    else if (C == '+' || C == '-' || C == '.' || IsDigit(C) || C == 'E' || C == 'e') Result += C;
    else break;
  }
  if (Negative) Result.insert(Result.begin(), '-');
  return Result;
}

// ---------------------------------------------------------------------------------------------
// Links, references, case

bool IsURLText(const std::string& S) {
  return S.find("://") != std::string::npos || S.find("mailto:") != std::string::npos;
}

void StripURLProtocol(std::string& S) {
  size_t P = S.find("://");
  if (P != std::string::npos) {
    S.erase(0, P + 3);
    return;
  }
  P = S.find("mailto:");
  if (P != std::string::npos) S.erase(0, P + 7);
}

bool ParseR1C1(const std::string& S, TPoint& P) {
  std::string U = UpperCase(S);
  if (U.size() <= 3 || U[0] != 'R') return false;
  U.erase(0, 1);
  size_t C = U.find('C');
  if (C == std::string::npos) return false;
  Integer Row = 0, Col = 0;
  if (!TryStrToInt(U.substr(0, C), Row) || !TryStrToInt(U.substr(C + 1), Col)) return false;
  P = {Col, Row};
  return true;
}

char LowerChar(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; }

std::string MixedCaseText(const std::string& S) {
  std::string W = S;
  bool CapNext = true;
  const Integer Len = static_cast<Integer>(W.size());
  for (Integer i = 1; i <= Len; ++i) {
    char& C = W[i - 1];
    if (C == ' ' || C == '\'' || C == ',' || C == '-' || C == '.') {
      CapNext = true;
    } else if (CapNext) {
      if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
      CapNext = false;
    } else {
      C = LowerChar(C);
    }
    if (i == 2 && W.compare(0, 2, "Mc") == 0) CapNext = true;
    if (i > 2) {
      size_t P = W.find(" Mc");
      if (P != std::string::npos && static_cast<Integer>(P) + 3 == i) CapNext = true;
    }
    if (i > Len - 3) {
      if ((i >= 2 && W.compare(i - 2, 2, " I") == 0) || (i >= 3 && W.compare(i - 3, 3, " II") == 0)) CapNext = true;
    }
  }
  return W;
}

void MaskText(std::string& S, char Ch) { S.assign(Utf8Length(S), Ch); }

namespace {
// Code page 437, bytes 0x80 to 0xFF, as Unicode code points.
const char16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
}  // namespace

void OemToAnsiText(std::string& S) {
  std::string R;
  R.reserve(S.size());
  for (unsigned char C : S) {
    if (C < 0x80) R += static_cast<char>(C);
    else R += Utf8FromCodePoint(Cp437High[C - 0x80]);
  }
  S = R;
}

std::string CollapseDoubledChar(char Ch, const std::string& S) {
  if (S.empty() || S.find(Ch) == std::string::npos) return S;
  std::string R;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != Ch) {
      R += S[i];
    } else if (i + 1 < S.size() && S[i + 1] == Ch) {
      R += Ch;
      ++i;
    }
  }
  return R;
}

// ---------------------------------------------------------------------------------------------
// Line breaks

std::string QuoteLineBreaks(const std::string& S) {
  std::string R;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n') {
      R += '\x0B';
      ++i;
    } else {
      R += S[i];
    }
  }
  return "\"" + R + "\"";
}

std::string RestoreLineBreaks(const std::string& S) {
  if (S.find('\x0B') == std::string::npos) return S;
  std::string R;
  for (char C : S) {
    if (C == '\x0B') R += "\r\n";
    else R += C;
  }
  return R;
}

std::string LineBreaksToTabBs(const std::string& S) {
  if (S.find('\r') == std::string::npos) return S;
  std::string R = S;
  for (char& C : R) {
    if (C == '\r') C = '\t';
    else if (C == '\n') C = '\b';
  }
  return R;
}

std::string TabBsToLineBreaks(const std::string& S, bool MultiLine) {
  if (S.find('\b') == std::string::npos) return S;
  std::string R = S;
  for (char& C : R) {
    if (C == '\t') C = '\r';
    else if (C == '\b') C = '\n';
  }
  if (!MultiLine) return TakeFirstLine(R, false);
  return R;
}

std::string TildeToLineBreaks(const std::string& S) {
  if (S == "^") return std::string();
  std::string R;
  for (char C : S) {
    if (C == '~') R += "\r\n";
    else R += C;
  }
  return R;
}

std::string BackslashNToCR(const std::string& S) {
  std::string R;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\' && i + 1 < S.size() && S[i + 1] == 'n') {
      R += '\r';
      ++i;
    } else {
      R += S[i];
    }
  }
  return R;
}

std::string TakeFirstLine(std::string& S, bool KeepRest) {
  size_t P = S.find('\r');
  if (P == std::string::npos) {
    std::string Line = S;
    S.clear();
    return Line;
  }
  std::string Line = S.substr(0, P);
  size_t Cut = P + 1;
  if (Cut < S.size() && S[Cut] == '\n') ++Cut;
  S.erase(0, Cut);
  if (!KeepRest) S.clear();
  return Line;
}

Integer CountTextLines(const std::string& S, bool MultiLine) {
  if (!MultiLine) return 1;
  return CountCharOccurrences('\r', S) + 1;
}

std::string StripCarriageReturns(const std::string& S) {
  std::string R;
  for (char C : S)
    if (C != '\r') R += C;
  return R;
}

// ---------------------------------------------------------------------------------------------
// Quotes, tokens, positions

Integer UnpairedQuotePos(char Quote, const std::string& S) {
  Integer Run = 0;
  const Integer Len = static_cast<Integer>(S.size());
  for (Integer i = 1; i <= Len; ++i) {
    if (S[i - 1] == Quote) {
      if (i == Len) return i;
      ++Run;
    } else {
      if (Run % 2 == 1) return i - 1;
      Run = 0;
    }
  }
  return 0;
}

Integer CountUnpairedQuotes(char Quote, const std::string& S) {
  std::string T = S;
  Integer Count = 0;
  for (;;) {
    Integer P = UnpairedQuotePos(Quote, T);
    if (P == 0) break;
    ++Count;
    T.erase(0, static_cast<size_t>(P));
  }
  return Count;
}

Integer CountCharOccurrences(char Ch, const std::string& S) {
  Integer N = 0;
  for (char C : S)
    if (C == Ch) ++N;
  return N;
}

std::string TakeToken(std::string& S, const std::string& Separator) {
  if (Separator.empty()) return std::string();
  size_t P = S.find(Separator);
  if (P == std::string::npos) return std::string();
  std::string Token = S.substr(0, P);
  S.erase(0, P + 1);
  return Token;
}

Integer FirstCharPos(char Ch, const std::string& S) {
  size_t P = S.find(Ch);
  return P == std::string::npos ? 0 : static_cast<Integer>(P) + 1;
}

bool CharIndexOf(char Ch, const std::string& S, Integer& Position) {
  Integer P = FirstCharPos(Ch, S);
  if (P > 0) Position = P;
  return P > 0;
}

bool PosToVar(const std::string& Needle, const std::string& S, Integer& Position) {
  Position = Pos(Needle, S);
  return Position > 0;
}

Integer UpperTextPos(const std::string& Needle, const std::string& S) { return Pos(Needle, UpperCase(S)); }

Integer WideTextPos(const WideString& Needle, const WideString& S) {
  if (Needle.empty()) return 0;
  size_t P = S.find(Needle);
  return P == WideString::npos ? 0 : static_cast<Integer>(P) + 1;
}

const WideChar* WideStrPos(const WideChar* S, const WideChar* Needle) {
  if (!S || !Needle || !*Needle) return nullptr;
  size_t SL = std::char_traits<WideChar>::length(S);
  size_t NL = std::char_traits<WideChar>::length(Needle);
  if (NL > SL) return nullptr;
  for (size_t i = 0; i + NL <= SL; ++i)
    if (std::char_traits<WideChar>::compare(S + i, Needle, NL) == 0) return S + i;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Wide cell text

WideString DecodeWideCellText(const std::string& S) {
  if (S.size() < 2 || S[0] != '|' || S[1] != '\\') return UTF8Decode(S);
  WideString W;
  W.reserve((S.size() - 2) / 2);
  for (size_t i = 2; i + 1 < S.size(); i += 2) {
    auto H = static_cast<unsigned char>(S[i]);
    auto L = static_cast<unsigned char>(S[i + 1]);
    W += static_cast<WideChar>(H * 256 + L);
  }
  return W;
}

bool IsTypedBarBackslashText(const std::string& S) {
  return S.size() >= 2 && S[0] == '|' && S[1] == '\\' && S.find('\0') == std::string::npos && IsValidUtf8(S);
}

std::string StoredTextOf(const std::string& Text) {
  return IsTypedBarBackslashText(Text) ? EncodeWideCellText(UTF8Decode(Text)) : Text;
}

std::string EncodeWideCellText(const WideString& W) {
  std::string S = "|\\";
  S.reserve(2 + W.size() * 2);
  for (WideChar C : W) {
    S += static_cast<char>((C >> 8) & 0xFF);
    S += static_cast<char>(C & 0xFF);
  }
  return S;
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace {

TDateTime ParseDate(const std::string& S, bool MonthFirst) {
  char Sep;
  if (S.find('/') != std::string::npos) Sep = '/';
  else if (S.find('.') != std::string::npos) Sep = '.';
  else if (S.find('-') != std::string::npos) Sep = '-';
  else return 0;
  size_t P1 = S.find(Sep);
  Integer First = 0, Second = 0, Year = 0;
  if (!TryStrToInt(S.substr(0, P1), First)) return 0;
  std::string Rest = S.substr(P1 + 1);
  size_t P2 = Rest.find(Sep);
  if (P2 == std::string::npos) return 0;
  if (!TryStrToInt(Rest.substr(0, P2), Second)) return 0;
  std::string YearText = Rest.substr(P2 + 1);
  if (!TryStrToInt(YearText, Year)) return 0;
  Integer N = Year & 0xFFFF;
  // A year written with four digits is taken as written; shorter ones follow the 1926..2025
  // window (the old rule added 1900 to every year, so "2007" read as 3907).
  std::string Digits = Trim(YearText);
  if (!Digits.empty() && (Digits[0] == '+' || Digits[0] == '-')) Digits.erase(0, 1);
  Integer Y;
  if (Digits.size() >= 4 && N >= 1000) Y = N;
  else Y = N < 26 ? 2000 + N : 1900 + N;
  Integer M = MonthFirst ? First : Second;
  Integer D = MonthFirst ? Second : First;
  if (Y < 0 || Y > 0xFFFF || M < 0 || M > 0xFFFF || D < 0 || D > 0xFFFF)
    throw EConvertError("Invalid argument to date encode");
  return EncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D));
}

}  // namespace

TDateTime ParseDateMonthFirst(const std::string& S) { return ParseDate(S, true); }
TDateTime ParseDateDayFirst(const std::string& S) { return ParseDate(S, false); }

bool HasTwoDateSeparators(const std::string& S) {
  const char Sep = FormatSettings.DateSeparator;
  Integer P = FirstCharPos(Sep, S);
  if (P < 2) return false;
  std::string Rest = S.substr(static_cast<size_t>(P));
  return FirstCharPos(Sep, Rest) >= 2;
}

TDateTime IncDateParts(Word YearStep, Word MonthStep, Word DayStep, TDateTime Date, TDateTime PlainStep) {
  Word Y, M, D;
  DecodeDate(Date, Y, M, D);
  if (DayStep != 0 && YearStep == 0 && MonthStep == 0) return Date + static_cast<int16_t>(DayStep);
  if (YearStep != 0 && MonthStep == 0 && DayStep == 0) return EncodeDate(static_cast<Word>(Y + YearStep), M, D);
  if (MonthStep != 0 && YearStep == 0 && DayStep == 0) {
    Word NM = static_cast<Word>(M + MonthStep);
    Word NY = Y;
    if (NM == 0) {
      NM = 12;
      --NY;
    } else if (NM > 12) {
      NM = static_cast<Word>(NM - 12);
      ++NY;
    }
    return EncodeDate(NY, NM, D);
  }
  return Date + PlainStep;
}

// ---------------------------------------------------------------------------------------------
// Numbers and geometry

bool CellInGridRect(const TRect& GridRect, Integer ACol, Integer ARow) {
  return GridRect.Left <= ACol && ACol <= GridRect.Right && GridRect.Top <= ARow && ARow <= GridRect.Bottom;
}

Integer ClampToLimits(Integer Value, Integer Lower, Integer Upper) {
  if (Lower == Upper) return Value;
  Integer R = (Lower > 0 && Value < Lower) ? Lower : Value;
  if (Upper > 0 && R > Upper) R = Upper;
  return R;
}

TColor HalveColor(TColor C) {
  TColor RGBValue = ColorToRGB(C);
  return RGB(GetRValue(RGBValue) >> 1, GetGValue(RGBValue) >> 1, GetBValue(RGBValue) >> 1);
}

bool FormatNumberText(const std::string& Fmt, Extended Value, std::string& Out) {
  Out = Fmt;
  std::string Prefix, Suffix, Spec;
  char Type = 0;
  size_t i = 0;
  const size_t N = Fmt.size();
  while (i < N) {
    char C = Fmt[i];
    if (C != '%') {
      (Type ? Suffix : Prefix) += C;
      ++i;
      continue;
    }
    if (i + 1 < N && Fmt[i + 1] == '%') {
      (Type ? Suffix : Prefix) += '%';
      i += 2;
      continue;
    }
    if (Type) return false;  // a second directive
    size_t j = i + 1;
    std::string S = "%";
    if (j < N && Fmt[j] == '-') S += Fmt[j++];
    size_t W0 = j;
    while (j < N && IsDigit(Fmt[j])) S += Fmt[j++];
    if (j - W0 > 2) return false;  // widths above 99 are no cell format
    if (j < N && Fmt[j] == '.') {
      S += Fmt[j++];
      size_t P0 = j;
      while (j < N && IsDigit(Fmt[j])) S += Fmt[j++];
      if (j - P0 > 2 || j == P0) return false;
    }
    if (j >= N) return false;
    char T = static_cast<char>(Fmt[j] | 0x20);
    if (std::strchr("duxefgnm", T) == nullptr) return false;
    Spec = S + Fmt[j];
    Type = T;
    i = j + 1;
  }
  if (!Type) return false;
  try {
    std::string Num;
    if (Type == 'd' || Type == 'u' || Type == 'x') {
      if (!(Value > -9.2e18 && Value < 9.2e18)) return false;
      Num = Format(Spec, static_cast<long long>(Round(Value)));
    } else {
      Num = Format(Spec, Value);
    }
    Out = Prefix + Num + Suffix;
    return true;
  } catch (const Exception&) {
    Out = Fmt;
    return false;
  }
}

int FontTextHeight(TFont* Font) {
  TCanvas C;
  if (Font) C.GetFont()->Assign(Font);
  return C.TextHeight("0");
}

void PlaceEditButton(TControl* Button, int EditWidth, int EditHeight, bool Ctl3D, bool SingleBorder) {
  int W = Button->GetWidth();
  if (IsWinXPOrLater() && Ctl3D) {
    int A = SingleBorder ? 5 : 1;
    Button->SetBounds(EditWidth - W - A, 0, W, EditHeight - A);
  } else {
    Button->SetBounds(EditWidth - W, 1, W, EditHeight - 3);
  }
}
