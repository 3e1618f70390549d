// Feeds arbitrary texts to the grid's number, date, reference and cell-text utilities; the
// escapes that must undo each other are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "grid/AdvUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 4000) return 0;
  std::string s(reinterpret_cast<const char*>(Data), Size);

  (void)ClassifyCellText(s, true);
  (void)ClassifyCellText(s, false);
  (void)ClassifyNumberText(s);
  std::string clean = CleanNumberText(s);
  double d;
  (void)TryStrToFloat(clean, d);

  std::string url = s;
  (void)IsURLText(url);
  StripURLProtocol(url);
  TPoint p{-1, -1};
  (void)ParseR1C1(s, p);
  (void)MixedCaseText(s);
  std::string masked = s;
  MaskText(masked, '*');
  std::string oem = s;
  OemToAnsiText(oem);
  (void)CollapseDoubledChar('"', s);

  // The one-line escapes of multi-line cells.
  if (s.find('\x0B') == std::string::npos) {
    std::string q = QuoteLineBreaks(s);
    std::string r = RestoreLineBreaks(q);
    if (r != "\"" + s + "\"") std::abort();
  }
  (void)TabBsToLineBreaks(LineBreaksToTabBs(s), true);
  (void)TildeToLineBreaks(s);
  (void)BackslashNToCR(s);
  std::string rest = s;
  (void)TakeFirstLine(rest, true);
  (void)CountTextLines(s, true);
  (void)StripCarriageReturns(s);
  (void)UnpairedQuotePos('"', s);
  (void)CountUnpairedQuotes('\'', s);
  std::string tok = s;
  (void)TakeToken(tok, ",");
  Integer pos = 0;
  (void)PosToVar("ab", s, pos);
  (void)UpperTextPos("A", s);

  // Wide cell text carries every UTF-16 unit.
  WideString w = DecodeWideCellText(s);
  if (DecodeWideCellText(EncodeWideCellText(w)) != w) std::abort();
  (void)WideTextPos(u"a", w);
  // A text a user gives is stored so that it reads back as given; a stored form stays as it is.
  const std::string stored = StoredTextOf(s);
  if (IsTypedBarBackslashText(s) ? UTF8Encode(DecodeWideCellText(stored)) != s : stored != s) std::abort();

  // Dates.
  for (auto parse : {ParseDateMonthFirst, ParseDateDayFirst}) {
    try {
      TDateTime t = parse(s);
      if (t != 0)
        (void)IncDateParts(Size % 3 == 0, Size % 3 == 1 ? 65535 : 0, Size % 3 == 2 ? 1 : 0, t, 1);
    } catch (const EConvertError&) {
    }
  }
  (void)HasTwoDateSeparators(s);

  std::string out;
  if (Size >= 8) {
    double v;
    __builtin_memcpy(&v, Data, sizeof v);
    (void)FormatNumberText(s.substr(8), v, out);
  }
  (void)FormatNumberText(s, 1234.5, out);
  return 0;
}
