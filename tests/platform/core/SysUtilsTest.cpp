/*
 * Pins down exact results of the string, number, format, date, Unicode, colour and system-fact
 * helpers, largely through tables of inputs and expected outputs run in a loop. Several helpers
 * read process-wide state: FormatSettings, RandSeed, the floating-point rounding mode, the system
 * colour table and SystemFacts. Tests that change the format settings use a fixture that resets
 * them, while the rounding mode, colours and facts are put back inside the tests that change them.
 * A new test that touches such state needs the same care, or later tests see its values.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <limits>

#include "platform/core/Colors.h"
#include "platform/core/SysUtils.h"
#include "platform/core/SystemFacts.h"

namespace {

// Restores the default locale after each test that changes it.
class LocaleTest : public ::testing::Test {
 protected:
  // Runs even when an assertion ends the test early, so a decimal comma cannot leak into tests
  // that expect "2.00".
  void TearDown() override { ResetFormatSettings(); }
};

TEST(Strings, OneBasedEdges) {
  EXPECT_EQ(Pos("b", "abc"), 2);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("x", ""), 0);
  // The search starts at the given position but the result still counts from the start of the
  // string. Starts outside 1..4 find nothing.
  EXPECT_EQ(PosEx("a", "abca", 2), 4);
  EXPECT_EQ(PosEx("a", "abca", 0), 0);
  EXPECT_EQ(PosEx("a", "abca", 5), 0);
  // A start below 1 is moved to 1 without shortening the count, so {0, 2} still gives two
  // characters. The INT_MAX row would overflow an end computed as index plus count.
  struct { int Index, Count; const char* Want; } copies[] = {
      {1, 2, "ab"}, {0, 2, "ab"}, {-5, 1, "a"}, {3, 100, "c"}, {4, 1, ""}, {2, -1, ""}, {2, 0, ""}, {INT_MAX, 5, ""}};
  for (auto& c : copies) EXPECT_EQ(Copy("abc", c.Index, c.Count), c.Want) << c.Index << "," << c.Count;
  // Unlike Copy, Delete does nothing when the index is outside the string: 0 is not moved to 1. A
  // count past the end is cut to what is there.
  struct { int Index, Count; const char* Want; } deletes[] = {
      {2, 1, "ac"}, {0, 1, "abc"}, {4, 1, "abc"}, {2, 0, "abc"}, {2, 99, "a"}, {1, INT_MAX, ""}};
  for (auto& d : deletes) {
    std::string s = "abc";
    Delete(s, d.Index, d.Count);
    EXPECT_EQ(s, d.Want) << d.Index << "," << d.Count;
  }
  std::string s = "ac";
  Insert("b", s, 2);
  EXPECT_EQ(s, "abc");
  // Insert clamps its position instead of refusing it: -3 means the front and 100 the end.
  Insert("<", s, -3);
  Insert(">", s, 100);
  EXPECT_EQ(s, "<abc>");
}

TEST(Strings, TrimCaseCompareReplace) {
  EXPECT_EQ(Trim("\t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(Trim("\xC3\xA9 "), "\xC3\xA9");  // UTF-8 bytes are above 32 and stay
  EXPECT_EQ(UpperCase("ab\xC3\xA9z"), "AB\xC3\xA9Z");  // ASCII only
  EXPECT_EQ(AnsiUpperCase("ab\xC3\xA9z"), "AB\xC3\x89Z");
  EXPECT_TRUE(SameText("Hello", "hELLO"));
  EXPECT_FALSE(SameText("Hello", "Hell"));
  // By raw bytes 'a' (97) sorts after 'B' (66), so a negative result shows that case is folded
  // before comparing.
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", {rfReplaceAll, rfIgnoreCase}), "a-b-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", {rfReplaceAll}), "aXb-c");
  EXPECT_EQ(StringReplace("xx", "x", "xx", {rfReplaceAll}), "xxxx");  // no re-scan of the replacement
  EXPECT_EQ(StringReplace("abc", "", "z", {rfReplaceAll}), "abc");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
}

TEST(Numbers, StrToIntRules) {
  // Leading blanks are accepted, trailing ones are not. Hex may fill all 32 bits, so $FFFFFFFF is
  // -1, while decimal 2147483648 is out of range; $100000000 needs a 33rd bit and fails.
  struct { const char* Text; bool Ok; int Value; } cases[] = {
      {"0", true, 0}, {"  42", true, 42}, {"-17", true, -17}, {"+5", true, 5},
      {"$1F", true, 31}, {"x1f", true, 31}, {"X10", true, 16}, {"0x10", true, 16}, {"0X10", true, 16},
      {"-$10", true, -16}, {"$FFFFFFFF", true, -1}, {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0}, {"$100000000", false, 0}, {"", false, 0}, {" ", false, 0}, {"12 ", false, 0},
      {"1.5", false, 0}, {"abc", false, 0}, {"-", false, 0}, {"$", false, 0}, {"0x", false, 0}, {"1e3", false, 0}};
  for (auto& c : cases) {
    Integer v = 12345;
    EXPECT_EQ(TryStrToInt(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
    EXPECT_EQ(StrToIntDef(c.Text, -99), c.Ok ? c.Value : -99) << c.Text;
  }
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'12a' is not a valid integer value");
  }
  // This magnitude fits Int64 with the minus sign but not without it, as the next check shows.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(Numbers, ValReadsWhatItCan) {
  // Code is 0 on success, else the one-based position where reading stopped, and Value keeps the
  // digits read so far. In "99999999999" a tenth digit would pass INT_MAX, so nine are kept and
  // the code is 10. The minus is not applied when reading stops early: "-5x" gives 5.
  struct { const char* Text; int Value; int Code; } cases[] = {
      {"12abc", 12, 3}, {"-5x", 5, 3}, {"$10", 16, 0}, {"", 0, 1}, {"  7", 7, 0}, {"-7", -7, 0},
      {"99999999999", 999999999, 10}, {"0x1G", 1, 4}};
  for (auto& c : cases) {
    Integer v = -1, code = -1;
    Val(c.Text, v, code);
    EXPECT_EQ(v, c.Value) << c.Text;
    EXPECT_EQ(code, c.Code) << c.Text;
  }
  Double d;
  Integer code;
  Val("2.5e1x", d, code);
  EXPECT_DOUBLE_EQ(d, 25.0);
  EXPECT_EQ(code, 6);
}

TEST(Numbers, RoundIsHalfToEvenInEveryRoundingModeAndLeavesTheModeAlone) {
  const int Saved = std::fegetround();
  for (int Mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(Mode), 0);
    // The last row is 2^52 + 1.5, where a double has no bit left for the half. Narrowing it to
    // double in a downward mode would give ...497 instead of ...498, so the value has to stay in
    // long double.
    struct { long double X; Int64 Want; } cases[] = {{0.5L, 0},     {1.5L, 2},     {-2.5L, -2},  {-3.5L, -4},
                                                     {2.49L, 2},    {-2.51L, -3},  {7.0L, 7},    {-0.4L, 0},
                                                     {4503599627370497.5L, 4503599627370498}};
    for (auto& c : cases) EXPECT_EQ(Round(c.X), c.Want) << static_cast<double>(c.X) << " mode " << Mode;
    // Round may not leave a different mode behind, since the caller's later arithmetic depends on
    // it.
    EXPECT_EQ(std::fegetround(), Mode);
  }
  std::fesetround(Saved);
}

TEST(Numbers, BankersRoundAndOverflow) {
  // 1e15 is below 2^52, so its half is still exact in a double and the tie goes to the even
  // neighbour.
  struct { double X; Int64 Want; } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
                                              {2.4999, 2}, {2.5001, 3}, {1e15 + 0.5, 1000000000000000}};
  for (auto& c : cases) EXPECT_EQ(Round(c.X), c.Want) << c.X;
  EXPECT_THROW(Round(1e30), EInvalidOp);
  // Just below the range, a half rounds up out of it.
  EXPECT_THROW(Round(9223372036854775807.5L), EInvalidOp);
  // At the lower end the tie goes to the even ...808, which is the smallest Int64 and so still
  // fits.
  EXPECT_EQ(Round(-9223372036854775807.5L), std::numeric_limits<Int64>::min());
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(CheckedAdd(INT_MAX - 1, 1), INT_MAX);
  EXPECT_THROW(CheckedAdd(INT_MAX, 1), EIntOverflow);
  EXPECT_THROW(CheckedSub(INT_MIN, 1), EIntOverflow);
  // The product is 2^32, whose low 32 bits are zero, so a wrapped result would look like a
  // plausible 0.
  EXPECT_THROW(CheckedMul(65536, 65536), EIntOverflow);
  EXPECT_THROW(CheckedNeg(INT_MIN), EIntOverflow);
  EXPECT_THROW(CheckedInt(Int64(INT_MAX) + 1), EIntOverflow);
  // The quotient would be 2147483648, one more than INT_MAX.
  EXPECT_THROW(Div(INT_MIN, -1), EIntOverflow);
  EXPECT_THROW(Div(1, 0), EDivByZero);
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(MulDiv(10, 3, 4), 8);  // 7.5 rounds away from zero
  EXPECT_EQ(MulDiv(-10, 3, 4), -8);
  // A zero divisor is reported as -1 here, whereas Div throws.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(Numbers, RandomIsSeededAndInRange) {
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-3), 0);
  RandSeed = 1234;
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) {
    int r = Random(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
    first.push_back(r);
  }
  // Setting the same seed again must replay the same sequence, value for value.
  RandSeed = 1234;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random(7), first[static_cast<size_t>(i)]);
  double x = static_cast<double>(Random());
  EXPECT_GE(x, 0.0);
  EXPECT_LT(x, 1.0);
}

TEST_F(LocaleTest, FloatConversionFollowsTheLocale) {
  // At most 15 significant digits are shown. The exponent form takes over at 1E15 and for 0.00001,
  // while 0.0001 and a 15-digit whole number stay in plain notation.
  struct { double V; const char* Want; } cases[] = {{0, "0"}, {1.5, "1.5"}, {-0.25, "-0.25"}, {100, "100"},
                                                    {1e15, "1E15"}, {123456789012345.0, "123456789012345"},
                                                    {0.0001, "0.0001"}, {0.00001, "1E-5"}, {1.0 / 3, "0.333333333333333"}};
  for (auto& c : cases) EXPECT_EQ(FloatToStr(c.V), c.Want) << c.V;
  EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat(" 2.5e2 ")), 250.0);
  EXPECT_THROW(StrToFloat("2,5"), EConvertError);
  EXPECT_THROW(StrToFloat(""), EConvertError);
  EXPECT_THROW(StrToFloat("1e"), EConvertError);
  // The separators are read at each call, so the text that parsed before now fails and the other
  // way round. A thousand separator is not skipped on input: "2.5" is an error, not 25.
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  EXPECT_EQ(FloatToStr(1.5), "1,5");
  EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat("2,5")), 2.5);
  EXPECT_THROW(StrToFloat("2.5"), EConvertError);
  EXPECT_EQ(Format("%n", {1234567.891}), "1.234.567,89");
  // In the pattern, comma and point are fixed placeholders; the output uses the locale's
  // characters.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
}

TEST(Format, Directives) {
  // Precision pads integers with zeros and does not count the sign, so -7 at four digits is
  // "-0007". Argument indexes such as "%1:s" count from 0, and "*" takes the width from the
  // argument before the value.
  struct { std::string Got, Want; } cases[] = {
      {Format("%d%%", 50), "50%"},
      {Format("[%5d]", 42), "[   42]"},
      {Format("[%-5d]", 42), "[42   ]"},
      {Format("%.4d", -7), "-0007"},
      {Format("%u", -1), "4294967295"},
      {Format("%x", 255), "FF"},
      {Format("%.4x", 255), "00FF"},
      {Format("%s and %s", "a", std::string("b")), "a and b"},
      {Format("%.2s", "abc"), "ab"},
      {Format("%f", 2.0), "2.00"},
      {Format("%.1f", 0.25), "0.2"},  // an exact half goes to the even digit
      {Format("%.3f", -1.0005), "-1.000"},
      {Format("%g", 0.5), "0.5"},
      {Format("%n", 1234567.0), "1,234,567.00"},
      {Format("%.0n", 999.5), "1,000"},
      {Format("%*d", 4, 7), "   7"},
      {Format("%1:s %0:s", "a", "b"), "b a"},
      {Format("%e", 1500.0), "1.50000000000000E+003"},
      {Format("no args"), "no args"},
  };
  for (auto& c : cases) EXPECT_EQ(c.Got, c.Want);
  // Mismatches and missing arguments are errors, never undefined behaviour.
  EXPECT_THROW(Format("%d", "text"), EConvertError);
  EXPECT_THROW(Format("%s", 5), EConvertError);
  EXPECT_THROW(Format("%d %d", 5), EConvertError);
  EXPECT_THROW(Format("%", 5), EConvertError);
  EXPECT_THROW(Format("%q", 5), EConvertError);
  // The width itself is too large for an int and has to be rejected rather than wrapped.
  EXPECT_THROW(Format("%99999999999d", 5), EConvertError);
  // The digit count is a minimum: -1 keeps all eight digits although two were asked for.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(10, 4), "000A");
}

TEST_F(LocaleTest, DatesEncodeFormatAndParse) {
  // A date is a count of days from 30 December 1899, with the time of day as a fraction, which is
  // why dates and times can be added.
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  Word y, m, d;
  DecodeDate(EncodeDate(1600, 3, 1), y, m, d);
  // Packs year, month and day into one number so that a single check covers all three. The 1600
  // date lies before day zero, so its serial number is negative.
  EXPECT_EQ(y * 10000 + m * 100 + d, 16000301);
  DecodeDate(EncodeDate(2100, 12, 31), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 21001231);
  TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  EXPECT_EQ(DateToStr(dt), "3/5/2024");
  EXPECT_EQ(TimeToStr(dt), "2:07:09 PM");
  // "mm" is the month and "nn" the minutes; quoted text is copied as it stands.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz dddd mmm", dt), "2024-03-05 14:07:09.045 Tuesday Mar");
  EXPECT_EQ(FormatDateTime("'d' d \"m\"", dt), "d 5 m");
  // Days count from Sunday as 1, so Tuesday is 3.
  EXPECT_EQ(DayOfWeek(dt), 3);
  // The day is cut to the length of the target month: 31 January becomes 29 February in a leap
  // year.
  EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
  EXPECT_DOUBLE_EQ(StrToDate("3/5/2024"), EncodeDate(2024, 3, 5));
  // Fields are read in the order of the short date format, month first here, so 13 is not a valid
  // month.
  EXPECT_THROW(StrToDate("13/5/2024"), EConvertError);
  EXPECT_THROW(StrToDate("3-5-2024"), EConvertError);
  EXPECT_NEAR(StrToTime("2:07:09 PM"), EncodeTime(14, 7, 9, 0), 1e-9);
  EXPECT_NEAR(StrToTime("12:00 AM"), 0.0, 1e-9);
  EXPECT_THROW(StrToTime("25:00"), EConvertError);
  // Parsing follows the new pattern too: "05.03.2024" is now 5 March, day first.
  FormatSettings.ShortDateFormat = "dd.mm.yyyy";
  FormatSettings.DateSeparator = '.';
  FormatSettings.LongTimeFormat = "hh:nn:ss";
  EXPECT_EQ(DateToStr(dt), "05.03.2024");
  EXPECT_EQ(TimeToStr(dt), "14:07:09");
  EXPECT_DOUBLE_EQ(StrToDate("05.03.2024"), EncodeDate(2024, 3, 5));
  EXPECT_NEAR(StrToDateTime("05.03.2024 14:07:09"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), 1e-9);
}

TEST(Unicode, ValidUtf8) {
  struct Case {
    const char* Text;
    bool Valid;
  } Cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"\xEF\xBF\xBD", true},      // a real replacement character
      {"caf\xE9", false},             // Latin-1
      {"\xC0\xAF", false},           // overlong
      {"\xED\xA0\x80", false},       // surrogate
      {"\xE2\x82", false},           // cut short
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
  };
  for (const Case& C : Cases) EXPECT_EQ(IsValidUtf8(C.Text), C.Valid) << C.Text;
}

TEST(Unicode, Utf8AndUtf16) {
  std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
  WideString w = UTF8Decode(s);
  // Four characters make five units because the last lies above U+FFFF and takes a surrogate pair.
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[1], 0xE9);
  EXPECT_EQ(w[2], 0x20AC);
  EXPECT_EQ(w[3], 0xD83D);
  EXPECT_EQ(w[4], 0xDE00);
  EXPECT_EQ(UTF8Encode(w), s);
  EXPECT_EQ(UTF8Encode(WideString(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
  EXPECT_EQ(UTF8Decode("\xC3"), WideString(1, char16_t(0xFFFD)));          // cut sequence
  EXPECT_EQ(UTF8Decode("\xC0\xAF").size(), 2u);                            // overlong: two bad bytes
  EXPECT_EQ(Utf8Length(s), 4u);
  // Characters start at byte offsets 0, 1, 3 and 6 of the 10 bytes. These three functions use
  // zero-based byte offsets, and Utf8ByteOffset skips a number of characters, whereas Utf8Copy
  // counts characters from 1.
  EXPECT_EQ(Utf8NextChar(s, 1), 3u);
  EXPECT_EQ(Utf8PrevChar(s, 10), 6u);
  EXPECT_EQ(Utf8PrevChar(s, 6), 3u);
  EXPECT_EQ(Utf8ByteOffset(s, 3), 6u);
  EXPECT_EQ(Utf8Copy(s, 2, 2), "\xC3\xA9\xE2\x82\xAC");
}

TEST(Colors, SystemColoursResolveThroughTheTable) {
  EXPECT_EQ(clNone, 0x1FFFFFFF);
  // A system colour has 0xFF in its top byte and its table index in the low byte; 0x0F is the 15
  // passed to SetSysColor below.
  EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
  EXPECT_EQ(static_cast<uint32_t>(clMenuBar), 0xFF00001Eu);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
  EXPECT_EQ(ColorToRGB(clInfoBk), RGB(255, 255, 225));
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  // Values that are not table references pass through unchanged, including clNone.
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
  SetSysColor(15, RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
  // The table is shared, so the default has to return before other tests resolve a colour.
  RestoreSysColors();
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
  TColor c;
  ASSERT_TRUE(IdentToColor("clbtnface", c));
  EXPECT_EQ(c, clBtnFace);
  EXPECT_EQ(ColorToString(clHighlight), "clHighlight");
}

TEST(SystemFactsTest, DefaultsAndReset) {
  EXPECT_TRUE(SystemFacts.IsWindowsXPOrLater);
  EXPECT_TRUE(IsVistaOrLater());
  EXPECT_FALSE(IsThemeActive());
  EXPECT_FALSE(SystemFacts.HasMDI);
  // IsThemeActive follows this field at once, and the reset below must undo a direct write to it.
  SystemFacts.ThemesActive = true;
  EXPECT_TRUE(IsThemeActive());
  ResetSystemFacts();
  EXPECT_FALSE(IsThemeActive());
}

}  // namespace
