/*
 * Checks the typed edit from its value functions up to keys, mouse, clipboard, focus, colours and
 * label. Many tests are tables: each row sets a type and options, puts a value in place, sends
 * input and compares the text. TAdvEdit::SetText formats the value, while the qualified
 * TCustomEdit::SetText writes the window text directly, so what typing or leaving does can be seen
 * alone. Selections count characters of the window text, prefix included, whereas GetText returns
 * only the value. Random tests compare the name rule with a slow, literal version of it. The
 * clipboard and FormatSettings are shared state, so tests that depend on them set them first.
 */
#include <iterator>
#include <random>

#include "controls/edits/EditTestSupport.h"
#include "platform/framework/Shell.h"
#include "support/SlowClipboardOwner.h"

using namespace AdvEdit;

namespace {

class AdvEditTest : public AdvEditTestBase {};

TEST(AdvEditValues, ClassifyValue) {
  // No fixture prepares this test, and the table needs a comma for thousands and a point for
  // decimals. The settings are global and the locale test swaps the two.
  ResetFormatSettings();
  // Groups of the wrong size, as in "1,23,4", still make a float, but a leading separator does
  // not. Digits alone are an integer although they would also read as hex; the letter in "12a"
  // makes it hex.
  const struct {
    const char* S;
    TValueType T;
  } Cases[] = {
      {"", vtOther},      {"-12", vtInteger}, {"1,234.5", vtFloat}, {"1,23,4", vtFloat},
      {",5", vtOther},    {"1--2", vtOther},  {"FF", vtHex},        {"1.2.3", vtOther},
      {"12a", vtHex},     {"x1", vtOther},    {"0.5", vtFloat},
  };
  for (const auto& C : Cases) EXPECT_EQ(ClassifyValue(C.S), C.T) << C.S;
}

// An apostrophe starts no new word, a hyphen does. "Mac" raises the next letter only at the start
// of the text, so "john macleod" gives "Macleod", while "Mc" also works after a blank.
TEST(AdvEditValues, CapitalizeNameAndHex) {
  const struct {
    const char* In;
    const char* Out;
  } Cases[] = {
      {"o'neil-smith mcdonald iii", "O'neil-Smith McDonald III"},
      {"mcdonald", "McDonald"},
      {"john macleod", "John Macleod"},
      {"JOHN SMITH", "John Smith"},
      {"henry ii", "Henry II"},
  };
  for (const auto& C : Cases) EXPECT_EQ(CapitalizeName(C.In), C.Out) << C.In;
  EXPECT_EQ(HexTextToInt("ff"), 255);
  EXPECT_EQ(HexTextToInt("7FFFFFFF"), 0x7FFFFFFF);
  EXPECT_EQ(HexTextToInt("1G"), 16);  // unknown digits count 0
  // This is one more than the largest signed 32-bit value; it must throw rather than wrap to a
  // negative number.
  EXPECT_THROW(HexTextToInt("80000000"), EIntOverflow);
  // The low 32 bits of this value are all zero, so a check on the sign of a wrapped result would
  // miss it.
  EXPECT_THROW(HexTextToInt("1000000000"), EIntOverflow);
  EXPECT_EQ(ParseFloatValue("1,234.5"), 1234.5);
  EXPECT_EQ(ParseFloatValue("abc"), 0);
  // The result is 5 because the thousand separator counts. Without a decimal separator it is one
  // more than the length, 3 for "12", so it cannot be used as a plain digit count.
  EXPECT_EQ(IntegerPartLength("1,234.5"), 5);
  EXPECT_EQ(IntegerPartLength("12"), 3);
}

// The name rule as it reads, each byte against the whole text so far: the reference for the run
// that passes over a value once, and over the words an edit reaches.
std::string NameRuleAsWritten(const std::string& S) {
  static const std::string Seps = " \"$()*,-./:[\\]";
  std::string R = S;
  // Set while the next byte that is no separator begins a word; it starts set so that the first
  // letter is raised.
  bool Flag = true;
  const int Len = static_cast<int>(R.size());
  for (int i = 1; i <= Len; ++i) {
    char& C = R[static_cast<size_t>(i) - 1];
    if (Seps.find(C) != std::string::npos) Flag = true;
    else if (Flag) {
      // Only ASCII letters change, but a digit or a byte of a UTF-8 sequence uses up the flag too.
      // The "a" in "éa" therefore stays small.
      if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
      Flag = false;
    } else if (C >= 'A' && C <= 'Z') {
      C = static_cast<char>(C - 'A' + 'a');
    }
    const std::string SoFar = R.substr(0, static_cast<size_t>(i));
    // By now the "m" has been raised, so input "mc" matches here at its second byte. These two
    // tests hold only at the very start of the text.
    if (SoFar == "Mc" || SoFar == "Mac") Flag = true;
    // find returns the first " Mc" alone, so a later one raises nothing: "a mcb mcd" becomes "A
    // McB Mcd". The position test holds when i stands on the "c": in "A Mc" the blank is at index
    // 1 and the "c" is byte 4, and 1 + 1 equals 4 - 2.
    const size_t Mc = R.find(" Mc");
    if (Mc != std::string::npos && static_cast<int>(Mc) + 1 == i - 2 && i > 2) Flag = true;
    // Numerals count only in the last three bytes. "x iii" becomes "X III", each raised "I"
    // setting the flag for the next, while "x iiii" becomes "X Iiii" because its first "i" lies
    // too far from the end.
    if (i > Len - 3) {
      if (i >= 2 && R.substr(static_cast<size_t>(i) - 2, 2) == " I") Flag = true;
      if (i >= 3 && R.substr(static_cast<size_t>(i) - 3, 3) == " II") Flag = true;
    }
  }
  return R;
}

std::string ToUtf8(const std::u32string& U) {
  std::string S;
  for (const char32_t C : U) S += Utf8FromCodePoint(C);
  return S;
}

// Texts made of the pieces the rule looks at: separators, "Mc", "Mac", " I", letters of both
// cases and a byte sequence that is no ASCII letter.
std::string NameText(std::mt19937& Rnd, size_t MaxPieces) {
  static const char* const Pieces[] = {" ", "m", "M", "c", "C", "a", "i", "I", "x", "-", "\xC3\xA9", " mc", "mac", " i"};
  std::string S;
  // Zero pieces are possible, so the empty text is among the cases.
  const size_t N = Rnd() % (MaxPieces + 1);
  for (size_t K = 0; K < N; ++K) S += Pieces[Rnd() % std::size(Pieces)];
  return S;
}

TEST(AdvEditValues, TheNameRuleRunOnceOrAroundAnEditGivesTheRuleAsWritten) {
  // The fixed seed gives the same texts in each run, so a failing case can be repeated.
  std::mt19937 Rnd(86);
  for (int Case = 0; Case < 4000; ++Case) {
    const std::string S = NameText(Rnd, 10);
    ASSERT_EQ(CapitalizeName(S), NameRuleAsWritten(S)) << "\"" << S << "\"";
  }
  // A value the rule left as it was, then bytes of it replaced: the run around the change leaves
  // it as the whole rule does, and knows where its first " Mc" now starts.
  for (int Case = 0; Case < 4000; ++Case) {
    // The value goes through the rule first because the run around an edit relies on the old text
    // already being in the rule's form.
    const std::string Old = CapitalizeName(NameText(Rnd, 14));
    // These are byte offsets and may split the two bytes of "é"; the rule works on bytes, so such
    // cuts are valid cases. Both may equal the size, which makes an append or an empty range.
    const size_t From = Rnd() % (Old.size() + 1), OldEnd = From + Rnd() % (Old.size() - From + 1);
    const std::string In = NameText(Rnd, 2);
    std::string V = Old.substr(0, From) + In + Old.substr(OldEnd);
    const std::string Before = V;
    size_t FirstMc = Old.find(" Mc");
    // The arguments are the start of the edit, its end in the old text and its end in the new one.
    // Replacing bytes 2 to 4 with "abc" passes 2, 4 and 5. V is changed in place, and FirstMc goes
    // in as the old position and comes out as the new one.
    const auto Spans = RunNameRuleAround(V, From, OldEnd, From + In.size(), FirstMc);
    const std::string Trace = "\"" + Old + "\", bytes " + std::to_string(From) + ".." + std::to_string(OldEnd) + " made \"" + In + "\"";
    // An edit can matter far from where it is made: a new " Mc" in front takes the place of the
    // first one, and a new length moves the last three bytes. The reference therefore runs over
    // the whole text.
    ASSERT_EQ(V, NameRuleAsWritten(Before)) << Trace;
    ASSERT_EQ(FirstMc, V.find(" Mc")) << Trace;
    // The spans hold every byte that changed.
    std::string Rebuilt = Before;
    // Each span is a half-open byte range. The rule changes only case, never length, so the same
    // offsets fit both texts, and a changed byte outside the spans would leave Rebuilt different
    // from V.
    for (const auto& Sp : Spans) Rebuilt.replace(Sp.first, Sp.second - Sp.first, V.substr(Sp.first, Sp.second - Sp.first));
    ASSERT_EQ(Rebuilt, V) << Trace;
  }
}

// An empty text becomes "0" in the number types and in hex, or "0.00" with two decimals, while a
// string stays empty. Only money gets thousand separators, and hex letters are raised.
TEST_F(AdvEditTest, TextWriteFormatsByType) {
  const struct {
    TAdvEditType Type;
    short Precision;
    const char* In;
    const char* Out;
  } Cases[] = {
      {etNumeric, 0, "", "0"},          {etFloat, 0, "", "0"},         {etMoney, 0, "", "0"},
      {etHex, 0, "", "0"},              {etString, 0, "", ""},         {etMoney, 2, "1234.5", "1,234.50"},
      {etFloat, 2, "1234.5", "1234.50"}, {etHex, 0, "ff1a", "FF1A"},   {etMoney, 2, "", "0.00"},
  };
  for (const auto& C : Cases) {
    TAdvEdit* E = Make();
    E->SetEditType(C.Type);
    E->SetPrecision(C.Precision);
    E->SetText(C.In);
    EXPECT_EQ(E->GetText(), C.Out) << C.In;
    // A write by the program does not count as a change made by the user.
    EXPECT_FALSE(E->GetModifiedState());
    delete E;
  }
}

// Leaving a money or float edit with decimals writes the value with its decimals, and every
// digit typed stays: past about 15 of them a double would change the amount.
TEST_F(AdvEditTest, LeavingADecimalEditKeepsEveryTypedDigit) {
  // Rounding works on the digits: 9999999999999999.995 carries through all its nines to
  // 10000000000000000.00, and 0.004 goes down to 0.00. A double could not hold the longer amounts
  // exactly.
  const struct {
    TAdvEditType Type;
    bool Grouped;
    const char* Typed;
    const char* Left;
  } Cases[] = {
      {etMoney, true, "98765432109876.54", "98,765,432,109,876.54"},
      {etMoney, true, "-123456789012345678901234.56", "-123,456,789,012,345,678,901,234.56"},
      {etMoney, true, "1234", "1,234.00"},
      {etMoney, false, "9999999999999999.995", "10000000000000000.00"},
      {etMoney, true, "0.004", "0.00"},
      {etFloat, false, "12345678901234567.25", "12345678901234567.25"},
      {etFloat, false, "-0.5", "-0.50"},
  };
  for (const auto& C : Cases) {
    TAdvEdit* E = Make();
    E->SetEditType(C.Type);
    E->SetAutoThousandSeparator(C.Grouped);
    E->SetPrecision(2);
    Focus(E);
    // The direct write stands in for typing and leaves the text unformatted, so the result below
    // comes from losing the focus.
    E->TCustomEdit::SetText(C.Typed);
    Focus(Other());
    EXPECT_EQ(E->GetText(), C.Left) << C.Typed;
    // Written by the program, the value keeps its digits too (money is always grouped then).
    if (C.Grouped || C.Type == etFloat) {
      E->SetText(C.Typed);
      EXPECT_EQ(E->GetText(), C.Left) << C.Typed;
    }
    delete E;
  }
}

TEST_F(AdvEditTest, PrefixSuffixAndPrecisionRules) {
  TAdvEdit* E = Make();
  E->SetText("42");
  E->SetPrefix("$ ");
  E->SetSuffix(" EUR");
  // TControl::GetText gives the whole window text, TAdvEdit::GetText only the part between prefix
  // and suffix.
  EXPECT_EQ(E->TControl::GetText(), "$ 42 EUR");
  EXPECT_EQ(E->GetText(), "42");
  // A window text shorter than the suffix is returned whole.
  E->TCustomEdit::SetText("x");
  EXPECT_EQ(E->GetText(), "x");
  // Precision is ignored by integer types; a string holding text becomes the formatted 0.
  TAdvEdit* N = Make();
  N->SetEditType(etNumeric);
  N->SetPrecision(2);
  EXPECT_EQ(N->GetPrecision(), 0);
  N->SetEditType(etHex);
  N->SetPrecision(2);
  EXPECT_EQ(N->GetPrecision(), 0);
  TAdvEdit* S = Make();
  S->SetText("abc");
  S->SetPrecision(2);
  EXPECT_EQ(S->GetText(), "0.00");
  // Switching type classifies the value.
  TAdvEdit* F = Make();
  F->SetText("abc");
  F->SetEditType(etFloat);
  EXPECT_EQ(F->GetText(), "0");
  F->SetEditType(etNumeric);
  F->SetText("12");
  F->SetEditType(etHex);
  EXPECT_EQ(F->GetText(), "12");
  // The type change kept the characters "12", which now read as hex: 1 * 16 + 2 = 18.
  EXPECT_EQ(F->GetValueAsInteger(), 18);
  EXPECT_EQ(E->GetVersion(), "2.7.3.5");
  F->SetEditType(etPassword);
  EXPECT_FALSE(F->GetCanUndo());
  EXPECT_EQ(F->GetPasswordChar(), U'*');
}

TEST_F(AdvEditTest, ValueAsFloatByType) {
  TAdvEdit* E = Make();
  // A string gives the number it begins with, but an upper case edit gives 0 even for "12". A lone
  // minus counts as 0, and a trailing decimal separator does no harm.
  const struct {
    TAdvEditType Type;
    const char* Text;
    double V;
  } Cases[] = {{etString, "12.5abc", 12.5}, {etNumeric, "-", 0},       {etMoney, "1,234.", 1234},
               {etMoney, "-", 0},           {etHex, "1F", 31},         {etUppercase, "12", 0},
               {etFloat, "-2.25", -2.25}};
  for (const auto& C : Cases) {
    E->SetEditType(C.Type);
    // One edit serves all rows, so the text is written after the type: a type change may itself
    // rewrite the value.
    E->TCustomEdit::SetText(C.Text);
    EXPECT_DOUBLE_EQ(E->GetValueAsFloat(), C.V) << C.Text;
  }
  E->SetEditType(etMoney);
  E->SetValueAsFloat(1234567);
  EXPECT_EQ(E->GetText(), "1,234,567");
  // SetValueAsFloat leaves the edit marked as modified, where SetText leaves it unmarked.
  EXPECT_TRUE(E->GetModifiedState());
}

// One row of the filter test. Setup runs after the type is set and before Start is written; Typed
// is then entered at the end of the text. Rows that need no options leave Setup out.
struct TTypeCase {
  const char* Name;
  TAdvEditType Type;
  const char* Start;
  const char* Typed;
  const char* Expect;
  std::function<void(TAdvEdit*)> Setup = nullptr;
};

TEST_F(AdvEditTest, CharacterFilterByType) {
  // Refused characters are dropped one by one and the rest go in: "1-,3" loses the comma after the
  // minus and gives "1-3", and "1.5" without decimals gives "15". In signed numbers a minus is a
  // switch, so two of them cancel out. Precision -1 lets decimals be typed without a fixed count.
  const TTypeCase Cases[] = {
      {"numeric drops letters", etNumeric, "", "1a2", "12"},
      {"numeric unsigned ignores minus", etNumeric, "12", "-", "12"},
      {"numeric signed toggles", etNumeric, "12", "-", "-12", [](TAdvEdit* E) { E->SetSigned(true); }},
      {"numeric signed toggles back", etNumeric, "12", "--", "12", [](TAdvEdit* E) { E->SetSigned(true); }},
      {"range separators", etRange, "", "1-3,5", "1-3,5"},
      {"range refuses adjacent separators", etRange, "", "1-,3", "1-3"},
      {"range refuses a leading separator", etRange, "", ",1", "1"},
      {"hex keeps case while typing", etHex, "", "aF9g", "aF9"},
      {"alphanumeric", etAlphaNumeric, "", "a-b 1é", "ab1"},
      {"valid chars", etValidChars, "", "abcabc", "acac", [](TAdvEdit* E) { E->SetValidChars("ac"); }},
      {"upper case", etUppercase, "", "abé", "ABÉ"},
      {"lower case", etLowerCase, "", "ABC", "abc"},
      {"mixed case", etMixedCase, "", "john mcdonald", "John McDonald"},
      {"float accepts one decimal separator", etFloat, "", "1.2.3", "1.23",
       [](TAdvEdit* E) { E->SetPrecision(-1); }},
      {"float decimal into empty gives 0.", etFloat, "", ".5", "0.5", [](TAdvEdit* E) { E->SetPrecision(-1); }},
      {"float precision 0 refuses decimals", etFloat, "", "1.5", "15"},
      {"money groups while typing", etMoney, "", "1234567", "1,234,567"},
      {"money groups more digits than a double holds", etMoney, "", "123456789012345678901234",
       "123,456,789,012,345,678,901,234"},
      {"money groups a signed value", etMoney, "-", "12345", "-12,345", [](TAdvEdit* E) { E->SetSigned(true); }},
      {"money precision 0 refuses decimals", etMoney, "", "12.5", "125"},
      {"string takes anything", etString, "", "a-1 ,", "a-1 ,"},
      {"password", etPassword, "", "pw", "pw"},
  };
  for (const auto& C : Cases) {
    TAdvEdit* E = Make();
    E->SetEditType(C.Type);
    if (C.Setup) C.Setup(E);
    // Written directly because SetText("") would put a "0" into the number types, and the typed
    // digits would then follow it.
    E->TCustomEdit::SetText(C.Start);
    Focus(E);
    E->SetSelStart(E->GetTextLen());
    // With no selection and the caret at the end, the keys append to Start instead of replacing
    // it.
    E->SetSelLength(0);
    Type(C.Typed);
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
    delete E;
  }
}

TEST_F(AdvEditTest, LengthLimitKeepsIntegerPart) {
  TAdvEdit* E = Make();
  E->SetEditType(etFloat);
  E->SetPrecision(-1);
  // For a float the limit counts the integer part only: "123.4" still takes another decimal, but a
  // "9" between the 1 and the 2 would make four integer digits and is refused.
  E->SetLengthLimit(3);
  E->TCustomEdit::SetText("123.4");
  Focus(E);
  E->SetSelStart(5);
  E->SetSelLength(0);
  Type("5");
  EXPECT_EQ(E->GetText(), "123.45");
  E->SetSelStart(1);
  E->SetSelLength(0);
  Type("9");
  EXPECT_EQ(E->GetText(), "123.45");
}

// Backspace under a LengthLimit is judged by the value it leaves, whatever prefix and suffix stand
// around it: one that would leave the integer part longer than the limit is refused, any other
// goes through.
TEST_F(AdvEditTest, BackspaceUnderALengthLimitJudgesTheValueAlone) {
  // The limit is 3 in every row. Backspace in "12345" would leave four digits and is refused,
  // while deleting its last two leaves "123" and goes through. In "123.5" it removes the 5 and
  // keeps the separator.
  const struct {
    const char* Name;
    TAdvEditType Type;
    const char* Prefix;
    const char* Suffix;
    const char* Value;
    int SelS, SelL;  // in the value
    const char* Expect;
  } Cases[] = {
      {"suffix", etNumeric, "", " kg", "123", 3, 0, "12"},
      {"prefix and suffix", etNumeric, "$ ", " kg", "123", 3, 0, "12"},
      {"prefix and suffix, a selection", etNumeric, "$ ", " kg", "123", 2, 1, "12"},
      {"prefix and suffix, a decimal value", etFloat, "$ ", " kg", "123.5", 5, 0, "123."},
      {"text with a suffix", etString, "", " m", "abc", 3, 0, "ab"},
      {"prefix only", etNumeric, "$ ", "", "123", 3, 0, "12"},
      {"a value over the limit that stays over it", etNumeric, "$ ", " kg", "12345", 5, 0, "12345"},
      {"a selection that brings it under", etNumeric, "$ ", " kg", "12345", 3, 2, "123"},
  };
  for (const auto& C : Cases) {
    TAdvEdit* E = Make();
    E->SetEditType(C.Type);
    // At its default precision a float edit refuses decimals, so the row with "123.5" needs
    // another setting.
    if (C.Type == etFloat) E->SetPrecision(-1);
    E->SetLengthLimit(3);
    E->SetPrefix(C.Prefix);
    E->SetSuffix(C.Suffix);
    E->SetText(C.Value);
    Focus(E);
    // Selections count characters, not bytes, so the prefix is measured in characters before the
    // row's position is added.
    const int Lp = static_cast<int>(Utf8Length(C.Prefix));
    E->SetSelStart(Lp + C.SelS);
    E->SetSelLength(C.SelL);
    Key(VK_BACK);
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
    // The window text is compared as well, since GetText alone would not show a damaged prefix or
    // suffix.
    EXPECT_EQ(E->TCustomEdit::GetText(), std::string(C.Prefix) + C.Expect + C.Suffix) << C.Name;
    delete E;
  }
}

// A "-" in a signed number goes in front of it: typed over a selection that begins the value it
// takes the selection's place, over any other selection it changes the sign as it does without
// one. The amount never becomes a text that reads as zero, now or when the edit is left.
TEST_F(AdvEditTest, AMinusOverASelectionGoesInFrontOrChangesTheSign) {
  // In "12.50" a selection of "2.5" does not begin the value, so the minus changes the sign;
  // replacing it would leave "1-0". A selection of "12" does begin it and is replaced, giving
  // "-.50", which leaving completes to "-0.50". A selected old sign is replaced by the new one:
  // "-12.50" without its first two characters becomes "-2.50".
  const struct {
    const char* Name;
    TAdvEditType Type;
    const char* Value;
    int SelS, SelL;
    const char* Typed;  // right after the key
    const char* Left;   // after leaving the edit
  } Cases[] = {
      {"float, no selection", etFloat, "12.50", 2, 0, "-12.50", "-12.50"},
      {"float, a digit inside", etFloat, "12.50", 1, 1, "-12.50", "-12.50"},
      {"float, over the decimal separator", etFloat, "12.50", 1, 3, "-12.50", "-12.50"},
      {"float, the last digit", etFloat, "12.50", 4, 1, "-12.50", "-12.50"},
      {"float, negative, a digit after the sign", etFloat, "-12.50", 2, 1, "12.50", "12.50"},
      {"float, from the start", etFloat, "12.50", 0, 2, "-.50", "-0.50"},
      {"float, negative, the sign and a digit", etFloat, "-12.50", 0, 2, "-2.50", "-2.50"},
      {"float, the whole value", etFloat, "12.50", 0, 5, "-", "0.00"},
      {"money, a thousand separator and a digit", etMoney, "1,234.50", 1, 2, "-1,234.50", "-1,234.50"},
      {"money, a digit of the fraction", etMoney, "1,234.50", 6, 1, "-1,234.50", "-1,234.50"},
      {"money, negative, digits after the sign", etMoney, "-1,234.50", 3, 2, "1,234.50", "1,234.50"},
      {"money, from the start", etMoney, "1,234.50", 0, 3, "-34.50", "-34.50"},
      {"numeric, digits inside", etNumeric, "1234", 1, 2, "-1234", "-1234"},
  };
  for (const auto& C : Cases) {
    TAdvEdit* E = Make();
    E->SetEditType(C.Type);
    // Without this a number edit ignores the minus key.
    E->SetSigned(true);
    // Set before the text, so that the value is written with both decimals and the selection
    // positions fit.
    if (C.Type != etNumeric) E->SetPrecision(2);
    E->SetText(C.Value);
    Focus(E);
    E->SetSelStart(C.SelS);
    E->SetSelLength(C.SelL);
    Type("-");
    EXPECT_EQ(E->GetText(), C.Typed) << C.Name;
    Focus(Other());
    EXPECT_EQ(E->GetText(), C.Left) << C.Name;
    delete E;
  }
}

// Keys in a mixed-case edit, wherever the caret stands and whatever the program wrote before:
// each character typed leaves the whole value as the name rule writes it, a deletion changes no
// case.
TEST_F(AdvEditTest, MixedCaseKeysLeaveTheValueAsTheWholeRuleWritesIt) {
  TAdvEdit* E = Make(120, 20, 250);
  E->SetEditType(etMixedCase);
  E->SetPrefix("Name: ");
  E->SetSuffix(" !");
  Focus(E);
  // The length of "Name: ". Positions in Model start at 0, so each caret position sent to the edit
  // adds it.
  const int Lp = 6;
  std::mt19937 Rnd(88);
  // Holds code points, so one element is one caret position even for "é". It becomes UTF-8 only
  // for the rule and the comparison.
  std::u32string Model;
  static const char32_t Keys[] = {' ', 'm', 'M', 'c', 'a', 'i', 'I', 'x', 'd', '-', U'\u00e9'};
  for (int Step = 0; Step < 1500; ++Step) {
    const int Len = static_cast<int>(Model.size());
    // The + 1 lets the caret stand behind the last character, and keeps the divisor above zero
    // when the value is empty.
    int At = static_cast<int>(Rnd() % (Len + 1)), Sel = 0;
    if (Rnd() % 5 == 0) Sel = static_cast<int>(Rnd() % (Len - At + 1));
    E->SetSelStart(Lp + At);
    E->SetSelLength(Sel);
    // Of 20 values, 0 is a write by the program, 1 to 3 are backspace, 4 and 5 delete, and the
    // other 14 type a character.
    const unsigned Action = Rnd() % 20;
    std::string Did;
    if (Action == 0) {
      // The program writes a value the rule would change.
      Model = Utf8ToCodePoints(NameText(Rnd, 8));
      // The edit keeps the case the program writes, so Model is not passed through the rule here.
      // The next typed key must then correct the whole value, not just the word it lands in.
      E->SetText(ToUtf8(Model));
      Did = "program wrote";
    } else if (Action <= 3) {
      Key(VK_BACK);
      // A selection is removed as a whole; without one, backspace takes the character in front of
      // the caret, and nothing at position 0. The rule is not applied, so the value may now differ
      // from what the rule would write.
      if (Sel > 0) Model.erase(static_cast<size_t>(At), static_cast<size_t>(Sel));
      else if (At > 0) Model.erase(static_cast<size_t>(At - 1), 1);
      Did = "backspace";
    } else if (Action <= 5) {
      Key(VK_DELETE);
      if (Sel > 0) Model.erase(static_cast<size_t>(At), static_cast<size_t>(Sel));
      else if (At < Len) Model.erase(static_cast<size_t>(At), 1);
      Did = "delete";
    } else {
      const char32_t K = Keys[Rnd() % std::size(Keys)];
      Type(Utf8FromCodePoint(K));
      Model.replace(static_cast<size_t>(At), static_cast<size_t>(Sel), 1, K);
      // The rule is applied to the whole model after the replacement, because one character can
      // change the case of others, as a "c" between "m" and a letter does.
      Model = Utf8ToCodePoints(NameRuleAsWritten(ToUtf8(Model)));
      Did = "typed " + Utf8FromCodePoint(K);
    }
    ASSERT_EQ(E->GetText(), ToUtf8(Model)) << "step " << Step << ", " << Did << " at " << At << " over " << Sel;
  }
}

TEST_F(AdvEditTest, KeysStayBetweenPrefixAndSuffix) {
  TAdvEdit* E = Make();
  E->SetPrefix("$ ");
  E->SetSuffix(" EUR");
  E->SetText("42");
  Focus(E);
  // The window shows "$ 42 EUR", so the value lies between positions 2 and 4. Shift+Home from
  // position 3 selects both digits, not just the one before the caret.
  const struct {
    const char* Name;
    int SelS, SelL;
    Word Key;
    bool Shift;
    int ExpS, ExpL;
    const char* Text;
  } Cases[] = {
      {"home goes to the value start", 4, 0, VK_HOME, false, 2, 0, "42"},
      {"end goes to the value end", 2, 0, VK_END, false, 4, 0, "42"},
      {"shift+home selects the whole value", 3, 0, VK_HOME, true, 2, 2, "42"},
      {"left stops at the prefix", 2, 0, VK_LEFT, false, 2, 0, "42"},
      {"right stops at the suffix", 4, 0, VK_RIGHT, false, 4, 0, "42"},
      {"delete at the suffix does nothing", 4, 0, VK_DELETE, false, 4, 0, "42"},
      {"backspace at the prefix does nothing", 2, 0, VK_BACK, false, 2, 0, "42"},
      {"delete inside the value works", 2, 0, VK_DELETE, false, 2, 0, "2"},
  };
  for (const auto& C : Cases) {
    // One edit serves all rows, and the row that deletes a digit would otherwise change the text
    // for a row added after it.
    E->SetText("42");
    E->SetSelStart(C.SelS);
    E->SetSelLength(C.SelL);
    KeyWith(C.Key, C.Shift, false);
    EXPECT_EQ(E->GetSelStart(), C.ExpS) << C.Name;
    EXPECT_EQ(E->GetSelLength(), C.ExpL) << C.Name;
    EXPECT_EQ(E->GetText(), C.Text) << C.Name;
  }
}

// Whatever selects, moves over or deletes text, the prefix and the suffix stay as they are and
// Text is what stands between them.
TEST_F(AdvEditTest, EditsNeverReachIntoThePrefixOrSuffix) {
  TAdvEdit* E = Make();
  E->SetPrefix("$ ");
  E->SetSuffix(" kg");
  const auto Press = [E](int ClientX, bool Down) {
    const TPoint P = E->ClientToScreen({ClientX, 8});
    // The pointer is moved before the button event, and Pump lets the edit handle both before the
    // next step.
    InputMouseMove(P);
    if (Down) InputMouseDown(mbLeft, P);
    else InputMouseUp(mbLeft, P);
    Pump();
  };
  // A press at the value's start dragged over the suffix and out of the edit, released there.
  const auto DragOut = [&](bool Held) {
    Press(E->PosFromChar(2).X, true);
    // With the mouse captured, Windows sends the move and the release to the edit even outside its
    // bounds. The rows run the drag both with and without this call.
    if (Held) SetCapture(E->GetHandle());
    InputMouseMove(E->ClientToScreen({E->GetClientWidth() - 2, 8}));
    Pump();
    Press(E->GetWidth() + 40, false);
    if (Held) ReleaseCapture();
  };
  // The window shows "$ 12 kg", with the value between positions 2 and 4. Deleting by word must
  // stop at that edge: ctrl+delete at position 3 removes the "2" but not the blank and "kg" behind
  // it.
  const struct {
    const char* Name;
    int Caret;  // where the caret stands first (window position)
    std::function<void()> Do;
    const char* Window;  // null: only the rule is checked
    int SelS, SelL;      // -1: not checked
    // The expected clipboard text, which is the value without prefix or suffix; null where the row
    // does not check it.
    const char* Clip = nullptr;
  } Cases[] = {
      {"ctrl+a selects the value", 3, [] { KeyWith('A', false, true); }, "$ 12 kg", 2, 2},
      {"select all selects the value", 3, [E] { E->SelectAll(); }, "$ 12 kg", 2, 2},
      {"ctrl+a, delete", 3, [] { KeyWith('A', false, true); Key(VK_DELETE); }, "$  kg", 2, 0},
      {"ctrl+a, backspace", 3, [] { KeyWith('A', false, true); Key(VK_BACK); }, "$  kg", 2, 0},
      {"ctrl+a, typing", 3, [] { KeyWith('A', false, true); Type("12345"); }, "$ 12345 kg", 7, 0},
      {"ctrl+a, ctrl+x", 3, [] { KeyWith('A', false, true); KeyWith('X', false, true); }, "$  kg", 2, 0, "12"},
      {"ctrl+a, shift+del", 3, [] { KeyWith('A', false, true); KeyWith(VK_DELETE, true, false); }, "$  kg", 2, 0, "12"},
      {"ctrl+a, ctrl+c", 3, [] { KeyWith('A', false, true); KeyWith('C', false, true); }, "$ 12 kg", 2, 2, "12"},
      {"ctrl+delete at the value's start", 2, [] { KeyWith(VK_DELETE, false, true); }, "$  kg", 2, 0},
      {"ctrl+delete in the last word", 3, [] { KeyWith(VK_DELETE, false, true); }, "$ 1 kg", 3, 0},
      {"ctrl+delete at the value's end", 4, [] { KeyWith(VK_DELETE, false, true); }, "$ 12 kg", 4, 0},
      {"ctrl+backspace at the value's end", 4, [] { KeyWith(VK_BACK, false, true); }, nullptr, -1, -1},
      {"ctrl+backspace at the value's start", 2, [] { KeyWith(VK_BACK, false, true); }, "$ 12 kg", 2, 0},
      {"ctrl+right", 2, [] { KeyWith(VK_RIGHT, false, true); }, "$ 12 kg", 4, 0},
      {"ctrl+shift+right", 2, [] { KeyWith(VK_RIGHT, true, true); }, "$ 12 kg", 2, 2},
      {"ctrl+shift+right at the value's end", 4, [] { KeyWith(VK_RIGHT, true, true); }, "$ 12 kg", 4, 0},
      {"ctrl+shift+left twice", 4, [] { KeyWith(VK_LEFT, true, true); KeyWith(VK_LEFT, true, true); }, "$ 12 kg", 2, 2},
      {"ctrl+left twice", 4, [] { KeyWith(VK_LEFT, false, true); KeyWith(VK_LEFT, false, true); }, "$ 12 kg", 2, 0},
      {"a double click on the suffix, then typing", 3,
       [&] {
         // Position 6 is the "g" of the suffix. The second press follows at the same point with
         // the test clock unmoved, so it counts as a double click, and the typed "9" must still
         // land at the end of the value.
         const int X = E->PosFromChar(6).X;
         Press(X, true);
         Press(X, false);
         Press(X, true);
         Press(X, false);
         Type("9");
       },
       "$ 129 kg", 5, 0},
      {"a drag released outside, then typing", 3, [&] { DragOut(false); Type("9"); }, "$ 9 kg", 3, 0},
      {"a drag held to its release outside, then typing", 3, [&] { DragOut(true); Type("9"); }, "$ 9 kg", 3, 0},
      {"tab into the edit, then delete", 3, [&] { Focus(Other()); Key(VK_TAB); Key(VK_DELETE); }, "$  kg", 2, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    AdvanceTestClock(GetDoubleClickTime() + 1);  // no press makes a double click with the last row's
    E->SetText("12");
    Focus(E);
    E->SetSelStart(C.Caret);
    // A known text makes a cut or copy that did nothing visible, instead of matching what the row
    // before left.
    Clipboard()->SetAsText("untouched");
    C.Do();
    const std::string W = E->TCustomEdit::GetText();
    if (C.Window) {
      EXPECT_EQ(W, C.Window);
    }
    // Prefix and suffix take 2 + 3 characters. A shorter text could not hold both, and the size
    // test comes first so that the subtraction cannot wrap below zero.
    const bool Around = W.size() >= 5 && W.compare(0, 2, "$ ") == 0 && W.compare(W.size() - 3, 3, " kg") == 0;
    EXPECT_TRUE(Around) << W;
    if (Around) {
      EXPECT_EQ(E->GetText(), W.substr(2, W.size() - 5));
    }
    if (C.SelS >= 0) {
      EXPECT_EQ(E->GetSelStart(), C.SelS);
    }
    if (C.SelL >= 0) {
      EXPECT_EQ(E->GetSelLength(), C.SelL);
    }
    if (C.Clip) {
      EXPECT_EQ(Clipboard()->GetAsText(), C.Clip);
    }
  }
}

TEST_F(AdvEditTest, EscapeRestoresFocusValueAndTellsParent) {
  std::vector<std::string> Log;
  auto* P = new TLogParent(Form);
  P->SetParent(Form);
  P->SetBounds(0, 0, 400, 200);
  auto* E = new TAdvEdit(Form);
  E->SetParent(P);
  E->SetBounds(100, 10, 150, 21);
  E->SetText("start");
  // The text is set before the edit gets the focus, so "start" is the value that Escape must bring
  // back.
  Focus(E);
  Type("x");
  EXPECT_NE(E->GetText(), "start");
  bool ParentGotEscape = false;
  P->OnKeyDown = [&](TObject*, Word& K, TShiftState) {
    // The parent has to see the key although the edit has already acted on it.
    if (K == VK_ESCAPE) ParentGotEscape = true;
  };
  Key(VK_ESCAPE);
  EXPECT_EQ(E->GetText(), "start");
  EXPECT_FALSE(E->GetModifiedState());
  // All five characters of "start" are selected again, so the next key would replace them.
  EXPECT_EQ(E->GetSelLength(), 5);
  EXPECT_TRUE(ParentGotEscape);
  // With the form previewing keys, Escape is the form's.
  Form->SetKeyPreview(true);
  Type("y");
  Key(VK_ESCAPE);
  EXPECT_NE(E->GetText(), "start");
}

TEST_F(AdvEditTest, PasteIsFilteredByType) {
  // Unlike typing, a paste is taken or refused as a whole: "c d" is not cut down to "cd". A
  // refusal leaves even the selected text alone, which is why the "0" survives "12a".
  const struct {
    const char* Name;
    TAdvEditType Type;
    bool Signed;
    const char* Start;
    const char* Clip;
    const char* Expect;
  } Cases[] = {
      {"numeric refuses 12a", etNumeric, false, "", "12a", "0"},
      {"numeric unsigned refuses -5", etNumeric, false, "", "-5", "0"},
      {"numeric signed takes -5", etNumeric, true, "", "-5", "-5"},
      {"numeric refuses a minus inside", etNumeric, true, "1", "-5", "1"},
      {"hex refuses everything", etHex, false, "1", "FF", "1"},
      {"range refuses everything", etRange, false, "1", "2-3", "1"},
      {"alphanumeric refuses a blank", etAlphaNumeric, false, "ab", "c d", "ab"},
      {"alphanumeric takes letters", etAlphaNumeric, false, "ab", "cd", "abcd"},
      {"upper case converts", etUppercase, false, "A", "bc", "ABC"},
      {"mixed case capitalises", etMixedCase, false, "", "jane doe", "Jane Doe"},
      {"float refuses other", etFloat, false, "1", "x", "1"},
  };
  for (const auto& C : Cases) {
    TAdvEdit* E = Make();
    E->SetEditType(C.Type);
    E->SetSigned(C.Signed);
    E->SetText(C.Start);
    Focus(E);
    E->SetSelStart(E->GetTextLen());
    E->SetSelLength(0);
    if (std::string(C.Start).empty()) E->SelectAll();  // the "0" an empty number shows
    Clipboard()->SetAsText(C.Clip);
    E->PasteFromClipboard();
    EXPECT_EQ(E->GetText(), C.Expect) << C.Name;
    delete E;
  }
}

TEST_F(AdvEditTest, PasteEventSeesTheResultAndCanRefuse) {
  TAdvEdit* E = Make();
  E->SetText("hello");
  Focus(E);
  // Selects "ell", so pasting "EY" gives "hEYo". The event receives that complete result rather
  // than the clipboard text.
  E->SetSelStart(1);
  E->SetSelLength(3);
  Clipboard()->SetAsText("EY");
  std::string Seen;
  E->OnClipboardPaste = [&](TObject*, std::string V, bool& Allow) {
    Seen = V;
    Allow = false;
  };
  E->PasteFromClipboard();
  EXPECT_EQ(Seen, "hEYo");
  EXPECT_EQ(E->GetText(), "hello");
  E->OnClipboardPaste = nullptr;
  E->PasteFromClipboard();
  EXPECT_EQ(E->GetText(), "hEYo");
  // The pasted part stays selected, and the copy below relies on it to report "EY".
  EXPECT_EQ(E->GetSelStart(), 1);
  EXPECT_EQ(E->GetSelLength(), 2);
  // Copy reports the selected part of the value and may refuse.
  std::string Copied;
  E->OnClipboardCopy = [&](TObject*, std::string V, bool& Allow) {
    Copied = V;
    Allow = false;
  };
  Clipboard()->SetAsText("keep");
  E->CopyToClipboard();
  EXPECT_EQ(Copied, "EY");
  EXPECT_EQ(Clipboard()->GetAsText(), "keep");
}

TEST_F(AdvEditTest, LeavingFormatsAndValidates) {
  TAdvEdit* N = Make(120, 20);
  N->SetEditType(etNumeric);
  TAdvEdit* Nul = Make(120, 50);
  Nul->SetEditType(etNumeric);
  // Lets a number edit stay empty when left, where the plain one above fills in "0".
  Nul->SetAllowNumericNullValue(true);
  TAdvEdit* M = Make(120, 80);
  M->SetEditType(etMoney);
  TAdvEdit* H = Make(120, 110);
  H->GetLookup()->SetEnabled(true);
  H->GetLookup()->SetHistory(true);
  // The focus goes from edit to edit, so each move also leaves the edit before it and formats its
  // text.
  Focus(N);
  N->TCustomEdit::SetText("");
  Focus(Nul);
  Nul->TCustomEdit::SetText("");
  Focus(M);
  EXPECT_EQ(N->GetText(), "0");
  EXPECT_EQ(Nul->GetText(), "");
  M->SetPrecision(2);
  M->TCustomEdit::SetText("1234");
  Focus(H);
  EXPECT_EQ(M->GetText(), "1,234.00");
  for (const char* V : {" alpha ", "beta", "alpha", ""}) {
    // The value joins the history when the edit is left. " alpha " is stored without its blanks,
    // so the later "alpha" is a duplicate and is not added, nor is the empty text.
    H->SetText(V);
    Focus(Other());
    Focus(H);
  }
  EXPECT_EQ(H->GetLookup()->GetDisplayList()->GetCommaText(), "alpha,beta");
  // Validation runs on leaving; a nested call answers True at once.
  int Calls = 0;
  bool Nested = false;
  H->OnValueValidate = [&](TObject*, std::string, bool& Valid) {
    ++Calls;
    // Validating from inside the handler would call the handler again without end. The inner call
    // returns true without running it, so Calls stays at 1.
    Nested = H->ValidateValue("x");
    Valid = false;
  };
  Focus(Other());
  EXPECT_EQ(Calls, 1);
  EXPECT_TRUE(Nested);
  // A refused value does not hold the user in the edit; the focus still moves on.
  EXPECT_FALSE(H->Focused());
}

TEST_F(AdvEditTest, ErrorAndFocusColours) {
  TAdvEdit* E = Make();
  E->SetColor(clWhite);
  E->SetFocusColor(clYellow);
  E->SetShowError(true);
  E->OnValueValidate = [](TObject*, std::string V, bool& Valid) { Valid = V.find('!') == std::string::npos; };
  Focus(E);
  EXPECT_EQ(E->GetColor(), clYellow);
  E->SetText("bad!");
  EXPECT_TRUE(E->GetErrorState());
  // While the value fails, the error colours win over the focus colour. A good value brings yellow
  // back because the edit still has the focus.
  EXPECT_EQ(E->GetColor(), clRed);
  EXPECT_EQ(E->GetFont()->GetColor(), clWhite);
  E->SetText("good");
  EXPECT_EQ(E->GetColor(), clYellow);
  Focus(Other());
  EXPECT_EQ(E->GetColor(), clWhite);
  // Disabled shows the disabled colour and keeps the normal one.
  E->SetEnabled(false);
  EXPECT_EQ(E->GetColor(), clSilver);
  E->SetEnabled(true);
  EXPECT_EQ(E->GetColor(), clWhite);
}

TEST_F(AdvEditTest, FlatParentColourBecomesFocusColour) {
  Form->SetColor(TColor(0x00E0F0E0));
  TAdvEdit* E = Make();
  E->SetColor(clWhite);
  E->SetFlat(true);
  EXPECT_EQ(E->GetColor(), TColor(0x00E0F0E0));
  EXPECT_EQ(E->GetFocusColor(), TColor(0x00E0F0E0));
  EXPECT_EQ(E->GetBorderStyle(), bsNone);
  Focus(E);
  Focus(Other());
  // Leaving shows the white set before SetFlat, not the form's colour that the flat edit took on.
  EXPECT_EQ(E->GetColor(), clWhite);
  E->SetFlat(false);
  EXPECT_EQ(E->GetBorderStyle(), bsSingle);
}

TEST_F(AdvEditTest, UrlDetection) {
  TAdvEdit* E = Make();
  const struct {
    const char* V;
    bool Url;
  } Cases[] = {{"WwW.example.org", true}, {"see ftp://x", true}, {"a@b", true},
               {"@b", false},            {"example.org", false}, {"", false}};
  for (const auto& C : Cases) EXPECT_EQ(E->IsURL(C.V), C.Url) << C.V;
  E->SetShowURL(true);
  E->SetText("www.example.org");
  EXPECT_TRUE(E->GetURLLook());
  EXPECT_TRUE(E->GetFont()->GetStyle().Contains(fsUnderline));
  EXPECT_EQ(E->GetFont()->GetColor(), clBlue);
  EXPECT_EQ(E->GetCursor(), crHandPoint);
  // A plain text must take the link look away again, not just fail to add it.
  E->SetText("plain");
  EXPECT_FALSE(E->GetFont()->GetStyle().Contains(fsUnderline));
}

TEST_F(AdvEditTest, LabelPositions) {
  TAdvEdit* E = Make(150, 100, 100, 21);
  E->SetLabelCaption("Name:");
  TLabel* L = E->GetEditLabel();
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->GetParent(), Form);
  EXPECT_EQ(L->GetFocusControl(), E);
  // The label's size depends on the font, so the expected positions are worked out from the
  // measured values.
  int W = L->GetWidth(), H = L->GetHeight();
  ASSERT_GT(W, 0);
  E->SetLabelMargin(8);
  // The edit covers 150 to 250 across and 100 to 121 down. Below it the label starts at 121 + 8 =
  // 129, and lpLeftTopLeft starts at 150 - 8 = 142. The centred rows share the space left over in
  // halves and add no margin in that direction.
  const struct {
    TLabelPosition P;
    int Left, Top;
  } Cases[] = {
      {lpLeftTop, 150 - W - 8, 100},
      {lpLeftCenter, 150 - W - 8, 100 + (21 - H) / 2},
      {lpLeftBottom, 150 - W - 8, 100 + 21 - H},
      {lpTopLeft, 150, 100 - H - 8},
      {lpBottomLeft, 150, 129},
      {lpLeftTopLeft, 142, 100},
      {lpTopCenter, 150 + (100 - W) / 2, 100 - H - 8},
      {lpBottomCenter, 150 + (100 - W) / 2, 129},
  };
  for (const auto& C : Cases) {
    E->SetLabelPosition(C.P);
    EXPECT_EQ(L->GetLeft(), C.Left) << C.P;
    EXPECT_EQ(L->GetTop(), C.Top) << C.P;
  }
  // A label wider than the edit is centred over it.
  E->SetWidth(10);
  E->SetLabelPosition(lpTopCenter);
  // The overhang is split between both sides: a label 40 wide over the 10 wide edit would start at
  // 150 - 15 = 135.
  EXPECT_EQ(L->GetLeft(), 150 - (W - 10) / 2);
  E->SetEnabled(false);
  EXPECT_FALSE(L->GetEnabled());
  E->SetLabelAlwaysEnabled(true);
  // The label normally follows the edit's enabled state; this setting breaks that link, while
  // hiding the edit still hides the label.
  EXPECT_TRUE(L->GetEnabled());
  E->SetVisible(false);
  EXPECT_FALSE(L->GetVisible());
}

TEST_F(AdvEditTest, PasswordEditHasNoMultiLineStyle) {
  TAdvEdit* E = Make();
  TAdvEdit* P = Make(120, 60);
  P->SetEditType(etPassword);
  ShowForm();
  // Windows honours a formatting rectangle only in a multi-line edit, and a password edit has to
  // be single-line. That is why the two kinds differ in the checks below.
  EXPECT_NE(GetWindowLongPtr(E->GetHandle(), GWL_STYLE) & ES_MULTILINE, 0);
  EXPECT_EQ(GetWindowLongPtr(P->GetHandle(), GWL_STYLE) & ES_MULTILINE, 0);
  // The heights set below must stay as given, which automatic sizing would not ensure.
  E->SetAutoSize(false);
  P->SetAutoSize(false);
  E->SetHeight(30);
  E->SetFlat(true);
  // At height 30 the rectangle leaves 4 pixels above and below: 4 to 26.
  EXPECT_EQ(E->GetFormatRect().Top, 4);
  EXPECT_EQ(E->GetFormatRect().Bottom, 26);
  // A lower flat edit keeps room for its line instead of clipping the text.
  E->SetHeight(21);
  TCanvas C;
  C.GetFont()->Assign(E->GetFont());
  EXPECT_GE(E->GetFormatRect().Height(), C.TextHeight("Wg"));
  // The password edit ignores formatting rectangles.
  P->SetHeight(30);
  P->SetFlat(true);
  EXPECT_EQ(P->GetFormatRect().Top, 1);
}

}  // namespace

namespace {

class AdvEditBehaviourTest : public AdvEditTestBase {};

TEST_F(AdvEditBehaviourTest, DesignModeFloatGetsTwoDecimals) {
  TAdvEdit* E = Make();
  E->SetDesigning(true);
  E->SetText("abc");
  // In design mode the change to float also sets two decimals, so "abc" becomes "0.00". At run
  // time the same change gives "0".
  E->SetEditType(etFloat);
  EXPECT_EQ(E->GetPrecision(), 2);
  EXPECT_EQ(E->GetText(), "0.00");
  E->SetDesigning(false);
}

TEST_F(AdvEditBehaviourTest, ReturnIsTabAndTabOnFullLengthMoveOn) {
  TAdvEdit* A = Make(120, 20);
  A->SetReturnIsTab(true);
  TAdvEdit* B = Make(120, 60);
  B->SetEditType(etNumeric);
  B->SetLengthLimit(3);
  B->SetTabOnFullLength(true);
  B->SetAllowNumericNullValue(true);
  TAdvEdit* C = Make(120, 100);
  Focus(A);
  // Return acts as Tab here and moves on to the next edit created.
  Key(VK_RETURN);
  EXPECT_TRUE(B->Focused());
  B->TCustomEdit::SetText("");
  Type("123");
  EXPECT_EQ(B->GetText(), "123");
  // The edit is full at three digits, so the fourth must not enter it, and the focus has to be on
  // the next edit by now.
  Type("4");
  EXPECT_TRUE(C->Focused());
  EXPECT_EQ(B->GetText(), "123");
}

// A paste that another program answers only after the user has gone on to another edit and types
// there: the edit filled to its length would move the focus on, and the next keys would land in
// the wrong edit.
TEST_F(AdvEditBehaviourTest, ALatePasteLeavesTheEditAndTheFocusTheUserHasMovedOn) {
  TAdvEdit* A = Make(120, 20);
  A->SetLengthLimit(3);
  A->SetTabOnFullLength(true);
  // Stands between the other two in tab order, so a late paste that moved the focus on from the
  // first edit would send the "z" here.
  TAdvEdit* B = Make(120, 60);
  TAdvEdit* C = Make(120, 100);
  Focus(A);
  {
    TSlowOwner Owner;
    KeyWith('V', false, true);
    EXPECT_EQ(A->GetText(), "");
    Focus(C);
    Type("xy");
    // The answer has exactly the three characters that fill the first edit, the case that would
    // trigger the jump. It arrives in the middle of typing, and "z" shows where the keys go
    // afterwards.
    Owner.Answer(true, "abc");
    Type("z");
  }
  EXPECT_EQ(A->GetText(), "");
  EXPECT_EQ(B->GetText(), "");
  EXPECT_EQ(C->GetText(), "xyz");
  EXPECT_TRUE(C->Focused());
}

TEST_F(AdvEditBehaviourTest, FocusWidthAndAlignmentAreUndoneOnLeaving) {
  TAdvEdit* E = Make(120, 20, 150);
  E->SetFocusWidthInc(20);
  E->SetFocusAlign(AdvEdit::eaRight);
  E->SetFocusLabel(true);
  E->SetLabelCaption("Amount:");
  Focus(E);
  // The increment is added only while the edit has the focus: 150 + 20. Width, alignment and the
  // bold label must all return to their old state on leaving.
  EXPECT_EQ(E->GetWidth(), 170);
  EXPECT_EQ(E->GetEditAlign(), AdvEdit::eaRight);
  EXPECT_TRUE(E->GetEditLabel()->GetFont()->GetStyle().Contains(fsBold));
  Focus(Other());
  EXPECT_EQ(E->GetWidth(), 150);
  EXPECT_EQ(E->GetEditAlign(), AdvEdit::eaLeft);
  EXPECT_FALSE(E->GetEditLabel()->GetFont()->GetStyle().Contains(fsBold));
}

TEST_F(AdvEditBehaviourTest, MouseUpKeepsTheCaretInTheValue) {
  // The window shows "PREvalSUF", so the value lies between positions 3 and 6. The width of 200
  // leaves free space behind the text for the second click.
  TAdvEdit* E = Make(120, 20, 200);
  E->SetPrefix("PRE");
  E->SetSuffix("SUF");
  E->SetText("val");
  Focus(E);
  Click(E, 2, 8);  // on the prefix
  EXPECT_GE(E->GetSelStart(), 3);
  Click(E, 190, 8);  // past the suffix
  EXPECT_EQ(E->GetSelStart(), 6);
  EXPECT_EQ(E->GetSelLength(), 0);
}

TEST_F(AdvEditBehaviourTest, LongValueHintAndAutoFocus) {
  TAdvEdit* E = Make(120, 20, 40);
  E->SetHintShowLargeText(true);
  E->SetText("a value far wider than the edit");
  THintInfo HI;
  HI.HintStr = "short";
  // The hint message is sent directly, so no hover time has to pass. The edit replaces the short
  // hint with its full text and lines it up with its own left side.
  E->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&HI));
  EXPECT_EQ(HI.HintStr, "a value far wider than the edit");
  EXPECT_EQ(HI.HintPos.X, E->ClientToScreen({0, 0}).X);
  E->SetAutoFocus(true);
  Focus(Other());
  // Moving the pointer over the edit is enough to give it the focus; no button is pressed.
  InputMouseMove(E->ClientToScreen({5, 5}));
  Pump();
  EXPECT_TRUE(E->Focused());
}

}  // namespace

namespace {

class AdvEditUrlTest : public AdvEditTestBase {};

TEST_F(AdvEditUrlTest, ClickOnAFocusedUrlOpensItUnlessTheEventSaysNo) {
  std::vector<std::string> Opened;
  // The replacement records each address and reports success, so no browser is started.
  TLinkOpener Old = SetLinkOpener([&](const std::string& U) {
    Opened.push_back(U);
    return true;
  });
  TAdvEdit* E = Make();
  E->SetShowURL(true);
  E->SetText("www.example.org");
  Focus(E);
  Click(E, 10, 8);
  ASSERT_EQ(Opened.size(), 1u);
  // The scheme is added to the address that is opened; the edit's text does not contain it.
  EXPECT_EQ(Opened[0], "http://www.example.org");
  E->OnURLClick = [](TObject*, std::string, bool& Show) { Show = false; };
  Click(E, 10, 8);
  EXPECT_EQ(Opened.size(), 1u);
  SetLinkOpener(Old);
}

}  // namespace

namespace {

class AdvEditLocaleTest : public AdvEditTestBase {};

TEST_F(AdvEditLocaleTest, KeypadDecimalKeyTypesTheLocaleSeparator) {
  // The two separators trade places, so a "." normally groups thousands in this test.
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  TAdvEdit* E = Make();
  E->SetEditType(etFloat);
  E->SetPrecision(2);
  E->SetExcelStyleDecimalSeparator(true);
  E->TCustomEdit::SetText("");
  Focus(E);
  Type("12");
  // Sent as a message because Type passes on only characters. The second parameter marks the key
  // as the keypad's, and with the option above its "." goes in as ",".
  E->Perform(WM_CHAR, '.', 0x400000);  // the keypad's decimal key
  Type("5");
  // One decimal is enough while typing although the precision is 2; no zero is filled in while the
  // edit has the focus.
  EXPECT_EQ(E->GetText(), "12,5");
  EXPECT_DOUBLE_EQ(E->GetValueAsFloat(), 12.5);
  // A second decimal separator is never taken.
  E->Perform(WM_CHAR, ',', 0x400000);
  EXPECT_EQ(E->GetText(), "12,5");
}

}  // namespace
