/*
 * Checks the matching of a condition string against a cell text, together with the locale parsing
 * and quote-aware scanning helpers declared beside it. The fixture sets the global FormatSettings
 * before each test and resets them afterwards, so a test may change separators and date format
 * freely. A table covers comparisons, joins, wildcards and quoting; separate tests cover long
 * inputs, other separators and the helpers called directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/AdvUtil.h"

namespace {

class ConditionMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFormatSettings();
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.DateSeparator = '-';
    FormatSettings.ShortDateFormat = "dd-mm-yyyy";
  }
  void TearDown() override { ResetFormatSettings(); }
};

struct MatchCase {
  std::string Cond, Text;
  // Case true makes the match case-sensitive: "a*" takes "ABC" with false and refuses it with
  // true. Match is the expected verdict.
  bool Case, Match;
};

TEST_F(ConditionMatchTest, PatternTable) {
  // Joins show their order in "a*|b*&*c" on "ab": (true or false) and false gives false, whereas
  // binding & first would give true.
  const std::vector<MatchCase> Cases = {
      // comparisons by number, text and date
      {">10", "11", true, true},      {">10", "10.5", true, true},  {">10", "10", true, false},
      {">=10", "10", true, true},     {"<=5", "5", true, true},     {"<=5", "-3", true, true},
      {"<5", "7", true, false},       {">b", "c", true, true},      {">b", "a", true, false},
      {">B", "c", false, true},       {">B", "c", true, true},      {"<B", "a", true, false},
      {">01-02-2007", "15-02-2007", true, true},                    {"<01-02-2007", "15-02-2007", true, false},
      {">01-02-2007", "x", true, true},  // no date: text, 'x' > '0'
      {">5", ">5", true, true},       {">5", "3", true, false},    {"> 10", "11", true, true},
      // joins, left to right without precedence
      {">10&<20", "15", true, true},  {">10&<20", "25", true, false}, {"<10|>20", "5", true, true},
      {"<10|>20", "25", true, true},  {"<10|>20", "15", true, false}, {"<10;>20", "25", true, true},
      {"a*|b*&*c", "bac", true, true}, {"a*|b*&*c", "ab", true, false}, {"a*|b*&*c", "xc", true, false},
      // wildcards, escapes, negation
      {"A*", "Abc", true, true},      {"A*", "A", true, true},      {"A*", "bA", true, false},
      {"*c", "abc", true, true},      {"?b*", "abc", true, true},   {"?b*", "b", true, false},
      {"a*a", "a", true, false},      {"a*a", "aba", true, true},   {"\\*x", "*x", true, true},
      {"\\*x", "ax", true, false},    {"a\\", "a", true, false},    {"a\\", "a\\", true, false},
      {"!a*", "bcd", true, true},     {"!a*", "abc", true, false},  {"a*", "ABC", false, true},
      {"a*", "ABC", true, false},     {"*b*d*", "abcde", true, true}, {"*b*d*", "abce", true, false},
      {"a**?", "ab", true, true},     {"a**?", "a", true, false},   {"???", "ab", true, false},
      // '=' prefix, empty, blanks and quotes
      {"=abc", "abc", true, true},    {"", "", true, true},         {"", "x", true, false},
      {"a b", "ab", true, true},      {"\"a b\"", "a b", true, true}, {"\"a b\"", "ab", true, false},
      {"\"a|b\"", "a|b", true, true}, {"  x  ", "x", true, true},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(MatchFilterCondition(C.Cond, C.Text, C.Case), C.Match)
        << "'" << C.Cond << "' on '" << C.Text << "' case " << C.Case;
}

// Many stars against a long text that almost matches must finish at once, not backtrack
// exponentially.
TEST_F(ConditionMatchTest, ManyStarsDoNotFreeze) {
  std::string Cond;
  for (int i = 0; i < 40; ++i) Cond += "*a";
  Cond += "*b";
  // The text has no 'b', so the match fails at the condition's last part, after the 40 "*a" parts
  // could have been placed in a vast number of ways.
  std::string Text(20000, 'a');
  EXPECT_FALSE(MatchFilterCondition(Cond, Text, true));
  Text += 'b';
  EXPECT_TRUE(MatchFilterCondition(Cond, Text, true));
}

TEST_F(ConditionMatchTest, NumbersFollowTheLocaleSeparators) {
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  // The thousand separator is dropped and the decimal one becomes a point, so the text compares as
  // 1234.5 against 1000 below.
  EXPECT_EQ(NormalizeDecimalText("1.234,5"), "1234.5");
  EXPECT_TRUE(MatchFilterCondition(">1000", "1.234,5", true));
  EXPECT_TRUE(MatchFilterCondition("<2,5", "2,25", true));
  EXPECT_FALSE(MatchFilterCondition("<2,5", "2,75", true));
}

TEST_F(ConditionMatchTest, LocaleDatesAndHelpers) {
  TDateTime D;
  EXPECT_TRUE(ParseLocaleDate("15-02-2007", D));
  EXPECT_FALSE(ParseLocaleDate("30-02-2007", D));
  EXPECT_FALSE(ParseLocaleDate("0-02-2007", D));
  EXPECT_FALSE(ParseLocaleDate("15-13-2007", D));
  EXPECT_FALSE(ParseLocaleDate("15/02/2007", D));
  EXPECT_FALSE(ParseLocaleDate("15-02", D));
  FormatSettings.ShortDateFormat = "yyyy-mm-dd";
  TDateTime E;
  ASSERT_TRUE(ParseLocaleDate("2007-02-15", E));
  // D was set by the first call, so this also requires the failed parses in between to leave it
  // unchanged.
  EXPECT_EQ(D, E);
  Integer Pos = 0;
  EXPECT_EQ(FirstUnquotedSetChar("&|", "\"a&b\"|c", Pos), '|');
  // Positions count from 1: the quoted part fills 1 to 5, its & is skipped, and | stands at 6.
  EXPECT_EQ(Pos, 6);
  EXPECT_EQ(FirstUnquotedSetChar("&|", "\"a&b\"", Pos), '\0');
  EXPECT_EQ(Pos, -1);
  EXPECT_EQ(StripUnquotedBlanks(" a \" b \" c"), "a\" b \"c");
}

}  // namespace
