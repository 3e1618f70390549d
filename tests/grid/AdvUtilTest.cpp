/*
 * Checks the text, number, date and colour helpers of the grid against literal results, mostly by
 * running a table of cases through one helper. The helpers take their input directly, so no grid
 * or canvas is made. The one state the tests share is the global FormatSettings: the number tests
 * first run under the default separators, then swap them and check the other locale, and the
 * fixture restores them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/AdvUtil.h"
#include "platform/core/Colors.h"
#include "support/TestSupport.h"

namespace {

class AdvUtilTest : public ::testing::Test {
 protected:
  // Reset on both sides, as the number tests leave a comma as decimal separator behind, which
  // would change how later tests in the process read "12.5".
  void SetUp() override { ResetFormatSettings(); }
  void TearDown() override { ResetFormatSettings(); }
};

TEST_F(AdvUtilTest, ClassifiesCellTexts) {
  struct Case {
    std::string Text;
    bool HTML;
    int Kind;
  };
  const std::string Wide = EncodeWideCellText(u"xy");
  const std::string WideFormula = EncodeWideCellText(u"=A1");
  // A formula is recognised through the wide encoding as well, so WideFormula is ckFormula and not
  // ckWide. For HTML a complete "<b>" is not enough, while "a<Bb" counts without any closing
  // bracket; with the HTML flag off, even closed tags are plain.
  const std::vector<Case> Cases = {
      {"", true, ckPlain},        {"=A1+1", true, ckFormula}, {"{\\rtf1 x}", true, ckRTF},
      {"<b>x</b>", true, ckHTML}, {"<b>x</b>", false, ckPlain}, {"<b>x", true, ckPlain},
      {"a<Bb", true, ckHTML},     {Wide, true, ckWide},       {WideFormula, true, ckFormula},
      {"|\\", true, ckWide},      {"plain", true, ckPlain},
  };
  for (const auto& C : Cases) EXPECT_EQ(ClassifyCellText(C.Text, C.HTML), C.Kind) << C.Text;
}

TEST_F(AdvUtilTest, ClassifiesNumberTexts) {
  // One thousands separator is accepted only with digits before it, and a second one makes the
  // text nkNone. A leading plus and inner blanks are refused too.
  const std::vector<std::pair<std::string, int>> Cases = {
      {"123", nkInteger}, {"-12", nkInteger},    {"-", nkNone},           {"12.5", nkFloat},
      {"1,234.5", nkFloat}, {",123", nkNone},    {"1,234,567", nkNone},   {"1.2.3", nkNone},
      {"1e5", nkENotation}, {"-1.5e-3", nkENotation}, {"1e5e5", nkNone}, {"1e", nkNone},
      {"e5", nkNone},     {"+5", nkNone},        {"12-", nkNone},         {"1 234", nkNone},
      {"", nkNone},       {"--1", nkNone},
      // A lone sign or separator, or an exponent without a mantissa, does not convert.
      {".", nkNone},      {",", nkNone},         {"-.", nkNone},          {"-,", nkNone},
      {"-e5", nkNone},    {".e5", nkNone},       {".5", nkFloat},         {"-5.", nkFloat},
  };
  for (const auto& [Text, Kind] : Cases) {
    EXPECT_EQ(ClassifyNumberText(Text), Kind) << Text;
    // What is called a number converts once cleaned.
    Extended V = 0;
    // Ties the two helpers together: a kind other than nkNone promises that the cleaned text
    // converts. This loop has to run before the separators are swapped below, since its texts are
    // written for the defaults.
    if (Kind != nkNone) { EXPECT_TRUE(TryStrToFloat(CleanNumberText(Text), V)) << Text; }
  }
  // The locale's separators decide.
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  EXPECT_EQ(ClassifyNumberText("1.234,5"), nkFloat);
  EXPECT_EQ(ClassifyNumberText("1,2,3"), nkNone);
}

TEST_F(AdvUtilTest, CleansNumberTexts) {
  // Parentheses mean a negative amount: "(1,234.50)" loses its thousands separator and gains a
  // minus, while its last zero stays. Cleaning does not prove that a number is left, as "EUR 12"
  // ends as "E".
  const std::vector<std::pair<std::string, std::string>> Cases = {
      {"(1,234.50)", "-1234.50"}, {" (12) ", "-12"}, {"$ -12", "-12"}, {"12 kg", "12"},
      {"EUR 12", "E"},            {"5", "5"},        {"", ""},         {"   ", ""},
  };
  for (const auto& [Text, Clean] : Cases) EXPECT_EQ(CleanNumberText(Text), Clean) << Text;
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  // The decimal separator comes out as a point even when the locale writes a comma.
  EXPECT_EQ(CleanNumberText("1.234,5"), "1234.5");
}

TEST_F(AdvUtilTest, WideCellTextRoundTrips) {
  // The texts with a zero unit and with U+FFFF show that no unit value ends or upsets the
  // encoding. The zero is added as a counted string because a plain literal would stop at it.
  const std::vector<WideString> Texts = {u"", u"a", u"Grüße", u"\u65E5\u672C", u"\U0001F600", u"=x",
                                         WideString(1, u'\0') + u"z", u"\uFFFF\u0100"};
  for (const auto& W : Texts) {
    std::string S = EncodeWideCellText(W);
    // Two bytes of prefix, then two for each UTF-16 unit: U+1F600 is a surrogate pair, so it takes
    // 2 + 4 = 6 bytes.
    EXPECT_EQ(S.size(), 2 + 2 * W.size());
    EXPECT_EQ(DecodeWideCellText(S), W);
  }
  EXPECT_EQ(EncodeWideCellText(u""), "|\\");
  // The high byte comes first. The length 4 is given because the zero byte would otherwise end the
  // expected string.
  EXPECT_EQ(EncodeWideCellText(u"A"), std::string("|\\\0A", 4));
  // An odd last byte is ignored; text without the prefix is UTF-8.
  EXPECT_EQ(DecodeWideCellText(std::string("|\\\0Bx", 5)), u"B");
  EXPECT_EQ(DecodeWideCellText("Grüße"), u"Grüße");
}

TEST_F(AdvUtilTest, MixedCaseAndReferences) {
  EXPECT_EQ(MixedCaseText("JOHN o'neil-smith"), "John O'Neil-Smith");
  EXPECT_EQ(MixedCaseText("mcdonald"), "McDonald");
  EXPECT_EQ(MixedCaseText("old mcdonald"), "Old McDonald");
  EXPECT_EQ(MixedCaseText("henry ii"), "Henry II");
  // The -7 values are a marker: a failed parse must leave the caller's point as it was.
  TPoint P{-7, -7};
  EXPECT_TRUE(ParseR1C1("r12c3", P));
  // The text names the row first, but the point holds the column in X and the row in Y.
  EXPECT_EQ(P, (TPoint{3, 12}));
  for (const char* Bad : {"R1C", "X1C1", "R1X1", "RxC1", ""}) {
    P = {-7, -7};
    EXPECT_FALSE(ParseR1C1(Bad, P)) << Bad;
    EXPECT_EQ(P, (TPoint{-7, -7}));
  }
  std::string U = "see http://x.org/a";
  // Works in place and drops whatever stands before the protocol too, here "see ".
  StripURLProtocol(U);
  EXPECT_EQ(U, "x.org/a");
  U = "mailto:me@x.org";
  StripURLProtocol(U);
  EXPECT_EQ(U, "me@x.org");
  EXPECT_TRUE(IsURLText("mailto:a"));
  EXPECT_FALSE(IsURLText("a:b"));
}

TEST_F(AdvUtilTest, QuotesTokensAndLineEscapes) {
  // Of a doubled quote one stays, and a lone quote goes: four in a row are two pairs and leave
  // two.
  EXPECT_EQ(CollapseDoubledChar('"', "a\"\"b"), "a\"b");
  EXPECT_EQ(CollapseDoubledChar('"', "a\"b"), "ab");
  EXPECT_EQ(CollapseDoubledChar('"', "\"\"\"\""), "\"\"");
  // Positions count from 1, so 0 is free to mean that every quote is paired.
  EXPECT_EQ(UnpairedQuotePos('"', "abc"), 0);
  EXPECT_EQ(UnpairedQuotePos('"', "abc\""), 4);
  EXPECT_EQ(UnpairedQuotePos('"', "\"a"), 1);
  EXPECT_EQ(CountUnpairedQuotes('"', "\"a,\"\"b"), 1);
  std::string S = "12,34";
  EXPECT_EQ(TakeToken(S, ","), "12");
  EXPECT_EQ(S, "34");
  S = "1234";
  // Without a separator nothing is taken, so a loop over tokens must read the last one from S
  // itself.
  EXPECT_EQ(TakeToken(S, ","), "");
  EXPECT_EQ(S, "1234");

  const std::string Two = "a\r\nb";
  const std::string Quoted = QuoteLineBreaks(Two);
  // CR LF becomes the single character 0x0B. The literal is split because "b" is a hex digit and
  // would be read into the escape.
  EXPECT_EQ(Quoted, "\"a\x0B" "b\"");
  EXPECT_EQ(RestoreLineBreaks(Quoted), "\"a\r\nb\"");
  EXPECT_EQ(TabBsToLineBreaks(LineBreaksToTabBs(Two), true), Two);
  // With false the text is cut at the first break instead of being restored.
  EXPECT_EQ(TabBsToLineBreaks(LineBreaksToTabBs(Two), false), "a");
  EXPECT_EQ(LineBreaksToTabBs("a\nb"), "a\nb");  // no CR: left alone
  EXPECT_EQ(TildeToLineBreaks("a~b"), "a\r\nb");
  EXPECT_EQ(TildeToLineBreaks("^"), "");
  EXPECT_EQ(BackslashNToCR("Name\\nUnit"), "Name\rUnit");
  S = "one\r\ntwo\rthree";
  EXPECT_EQ(TakeFirstLine(S, true), "one");
  EXPECT_EQ(S, "two\rthree");
  EXPECT_EQ(CountTextLines("a\rb\rc", true), 3);
  EXPECT_EQ(CountTextLines("a\rb\rc", false), 1);
}

TEST_F(AdvUtilTest, DatesKeepFourDigitYears) {
  EXPECT_EQ(ParseDateDayFirst("24.12.07"), EncodeDate(2007, 12, 24));
  EXPECT_EQ(ParseDateDayFirst("24.12.30"), EncodeDate(1930, 12, 24));
  // Two kinds of failure: a text of the wrong form, here with mixed separators, gives 0, while a
  // well-formed date that does not exist, such as 31 February, throws.
  EXPECT_EQ(ParseDateDayFirst("24/12.07"), 0);
  EXPECT_EQ(ParseDateDayFirst("24-12-2007"), EncodeDate(2007, 12, 24));
  EXPECT_EQ(ParseDateMonthFirst("12/24/2007"), EncodeDate(2007, 12, 24));
  EXPECT_EQ(ParseDateMonthFirst("no date"), 0);
  EXPECT_THROW(ParseDateDayFirst("31.02.07"), EConvertError);
  // Four-digit years sort by their real order.
  EXPECT_LT(ParseDateDayFirst("01.01.1999"), ParseDateDayFirst("01.01.2001"));

  // A month added to 31 January is not moved back to the end of February; it throws.
  EXPECT_THROW(IncDateParts(0, 1, 0, EncodeDate(2007, 1, 31), 0), EConvertError);
  // 65535 acts as -1, the same bits in 16-bit arithmetic, so the month steps back from January
  // 2007 to December 2006.
  EXPECT_EQ(IncDateParts(0, 65535, 0, EncodeDate(2007, 1, 15), 0), EncodeDate(2006, 12, 15));
  EXPECT_EQ(IncDateParts(0, 0, 65535, EncodeDate(2007, 3, 10), 0), EncodeDate(2007, 3, 9));
  // A nonzero last argument is a number of days that replaces the other parts: 10 March plus 7 is
  // 17 March, and both 1s are ignored.
  EXPECT_EQ(IncDateParts(1, 0, 1, EncodeDate(2007, 3, 10), 7), EncodeDate(2007, 3, 17));
  EXPECT_TRUE(HasTwoDateSeparators("1/2/3"));
  EXPECT_FALSE(HasTwoDateSeparators("/1/2"));
  EXPECT_FALSE(HasTwoDateSeparators("1//2"));
}

TEST_F(AdvUtilTest, SmallHelpers) {
  // An upper limit of 0 is no limit, and equal limits switch clamping off. With crossed limits the
  // upper one wins: 5 is below 10, yet the result is 8.
  EXPECT_EQ(ClampToLimits(5, 10, 0), 10);
  EXPECT_EQ(ClampToLimits(50, 10, 40), 40);
  EXPECT_EQ(ClampToLimits(5, 7, 7), 5);
  EXPECT_EQ(ClampToLimits(5, 10, 8), 8);
  EXPECT_EQ(HalveColor(RGB(200, 101, 2)), RGB(100, 50, 1));
  EXPECT_EQ(HalveColor(clWindow), HalveColor(ColorToRGB(clWindow)));
  // Masking counts characters, not bytes: the text has seven bytes in UTF-8 but gets six stars.
  std::string M = "pässwd";
  MaskText(M, '*');
  EXPECT_EQ(M, "******");
  std::string O = "\x81" "ber";
  OemToAnsiText(O);
  EXPECT_EQ(O, "über");
  EXPECT_EQ(WideTextPos(u"c", u"abc"), 3);
  const WideChar Text[] = u"abcabc";
  EXPECT_EQ(WideStrPos(Text, u"ca"), Text + 2);
  // An empty search text finds nothing, unlike strstr, which would return the start.
  EXPECT_EQ(WideStrPos(Text, u""), nullptr);
  EXPECT_EQ(WideStrPos(Text, u"abcabcd"), nullptr);
  // The marker 99 tells the two apart on a miss: CharIndexOf leaves the variable alone, PosToVar
  // sets it to 0.
  Integer P = 99;
  EXPECT_FALSE(CharIndexOf('z', "abc", P));
  EXPECT_EQ(P, 99);
  EXPECT_FALSE(PosToVar("z", "abc", P));
  EXPECT_EQ(P, 0);
  EXPECT_EQ(UpperTextPos("BC", "abc"), 2);
  // The right and bottom edges belong to the rectangle, so column 3 is inside 1..3.
  EXPECT_TRUE(CellInGridRect({1, 1, 3, 3}, 3, 1));
  EXPECT_FALSE(CellInGridRect({1, 1, 3, 3}, 4, 1));
}

// Formats from cell data never reach a printf-style routine: one numeric directive or nothing.
TEST_F(AdvUtilTest, FormatsOneNumberOrLeavesTheText) {
  struct Case {
    std::string Fmt;
    double Value;
    bool Ok;
    std::string Out;
  };
  // A refused format comes back unchanged as the text. "%%" is not counted as a directive, and
  // "%d" rounds, so 7.6 shows as 8. A huge width, a width taken from an argument and an argument
  // index are all refused.
  const std::vector<Case> Cases = {
      {"%.2f", 3.14159, true, "3.14"},   {"%d of 200", 50, true, "50 of 200"},
      {"%d%%", 7.6, true, "8%"},         {"%-5d|", 3, true, "3    |"},
      {"%s", 1, false, "%s"},            {"%d %d", 1, false, "%d %d"},
      {"%n", 1234.5, true, "1,234.50"},            {"%999999d", 1, false, "%999999d"},
      {"%*d", 1, false, "%*d"},          {"%", 1, false, "%"},
      {"no directive", 1, false, "no directive"}, {"%1:d", 1, false, "%1:d"},
  };
  for (const auto& C : Cases) {
    std::string Out;
    EXPECT_EQ(FormatNumberText(C.Fmt, C.Value, Out), C.Ok) << C.Fmt;
    EXPECT_EQ(Out, C.Out) << C.Fmt;
  }
}

}  // namespace
