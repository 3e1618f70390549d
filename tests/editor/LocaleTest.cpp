// The program in its users' locales: numbers read and written, and names compared without regard
// to case, give what they give in the C locale. The program's toolkit sets the process locale
// from the environment (LC_NUMERIC and LC_CTYPE among it), so every case runs with the whole
// process switched to each locale. The cases reach from the runtime through the framework to the
// grid and the typed edits, which only this test program links together.
#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/AdvEdit.h"
#include "grid/AdvGrid.h"
#include "grid/asgspin.h"
#include "platform/core/Colors.h"
#include "platform/core/Resources.h"
#include "platform/framework/Clipbrd.h"
#include "platform/framework/Menus.h"
#include "platform/framework/Shell.h"
#include "platform/framework/stdctrls/StdTestSupport.h"
#include "platform/graphics/GdiPlus.h"
#include "support/LocaleSupport.h"

namespace {

// A value as the shortest text that reads back to it, the same in every locale.
std::string Num(long double V) {
  // The shortest text of a double takes at most 24 characters (-1.7976931348623157e+308), so
  // to_chars cannot run out of room and its error code needs no check.
  char Buf[64];
  // Narrowing matters for values that were widened from double: where long double is wider, 0.1
  // would otherwise need many more digits to read back.
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, static_cast<double>(V));
  // to_chars writes no terminating zero, so the end pointer gives the length.
  return std::string(Buf, R.ptr);
}

struct TLocaleCase {
  const char* Name;
  std::function<std::string()> Run;
  std::string Expect;
};

class LocaleTest : public StdCtrlsTest {
 protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    // Reset both before and after each test, so that format settings changed in one test do not
    // reach the next.
    ResetFormatSettings();
  }
  void TearDown() override {
    ResetFormatSettings();
    StdCtrlsTest::TearDown();
  }
  // Every case gives its expected text in every locale.
  void ExpectSameIn(std::initializer_list<const char*> Locales, const std::vector<TLocaleCase>& Cases) {
    for (const char* L : Locales) {
      REQUIRE_TEST_LOCALE(L);
      TInLocale In(L);
      // On failure this leaves the whole function, so the remaining locales are not tried. Going
      // on would run the cases in the wrong locale, where they could pass without proving
      // anything.
      ASSERT_TRUE(In.Ok()) << L;
      // A failed case does not stop the others; the message names the case and the locale.
      for (const TLocaleCase& C : Cases) EXPECT_EQ(C.Run(), C.Expect) << C.Name << " in " << L;
    }
  }
  template <class T>
  T* Make() {
    auto* E = new T(Form);
    E->SetParent(Form);
    // Every control made here gets the same place, so they cover one another. That does not matter
    // for keys, which follow the focus, but a control to be clicked needs bounds of its own.
    E->SetBounds(10, 10, 150, 21);
    return E;
  }
  // The tags of column 0 in row order after sorting column 1 in the given style.
  static std::string SortedTags(TSortStyle Style, const std::vector<std::string>& Texts) {
    // A new grid for each call, so no earlier sort or cell text can affect the order.
    TAdvStringGrid G(nullptr);
    G.SetColCount(2);
    G.SetFixedCols(0);
    // Row 0 is left without data; text i goes to row i + 1, here and when reading back.
    G.SetRowCount(static_cast<Integer>(Texts.size()) + 1);
    for (size_t i = 0; i < Texts.size(); ++i) {
      G.SetCells(0, static_cast<Integer>(i) + 1, std::string(1, static_cast<char>('a' + i)));
      G.SetCells(1, static_cast<Integer>(i) + 1, Texts[i]);
    }
    // The style must be in place before SortByColumn asks for it. Style is captured by value.
    G.OnGetFormat = [Style](TObject*, Integer, TSortStyle& S, std::string&, std::string&) { S = Style; };
    G.SortByColumn(1);
    std::string R;
    for (size_t i = 0; i < Texts.size(); ++i) R += G.GetCells(0, static_cast<Integer>(i) + 1);
    return R;
  }
};

TEST_F(LocaleTest, NumbersReadAndWriteTheSameInEveryLocale) {
  ShowForm();
  TAdvEdit* Float = Make<TAdvEdit>();
  TAdvEdit* Money = Make<TAdvEdit>();
  TAdvEdit* Numeric = Make<TAdvEdit>();
  TAsgSpinEdit* Spin = Make<TAsgSpinEdit>();
  Float->SetEditType(etFloat);
  Float->SetPrecision(2);
  Money->SetEditType(etMoney);
  Money->SetPrecision(2);
  Numeric->SetEditType(etNumeric);
  Spin->SetSpinType(sptFloat);
  Spin->SetMaxFloatValue(1000);
  TAdvStringGrid* Grid = Make<TAdvStringGrid>();
  auto Typed = [&](TAdvEdit* E, const std::string& Keys) {
    // The same edit is typed into once per locale and also filled by another case, so old text has
    // to go first.
    E->SetText("");
    E->SetFocus();
    Pump();
    Type(Keys);
    // The edit still has the focus, so the text is as typing leaves it: 1234.5 in the money edit
    // shows as 1,234.5, while SetText gives 1,234.50.
    return E->GetText() + " = " + Num(E->GetValueAsFloat());
  };
  auto Val2 = [](const std::string& S) {
    // Neither start value is a result the cases expect, so an output that Val left untouched would
    // show.
    Double V = -1;
    Integer Code = -1;
    // Code is 0 when the whole text was read, otherwise the position, counted from 1, of the
    // character that stopped it: 5 for the x in "2.25x", with V still 2.25.
    Val(S, V, Code);
    return Num(V) + " code " + IntToStr(Code);
  };
  auto TryFloat = [](const std::string& S) {
    Extended V = 0;
    return TryStrToFloat(S, V) ? Num(V) : std::string("refused");
  };
  // The controls live on from one locale to the next, so each case first writes the state it
  // reads. The lambdas hold references to locals and must run before the test returns.
  const std::vector<TLocaleCase> Cases = {
      {"integer", [] { return IntToStr(StrToInt("-2147483648")) + " " + IntToStr(StrToIntDef("1.5", 7)); },
       "-2147483648 7"},
      {"float", [&] { return TryFloat("1.5") + " " + TryFloat("-2.5E-3") + " " + TryFloat(" 0.125 "); },
       "1.5 -0.0025 0.125"},
      {"a text not read whole is no float", [&] { return TryFloat("1,5") + " " + TryFloat("1.5.0"); },
       "refused refused"},
      {"Val reads the whole text", [&] { return Val2("2.25"); }, "2.25 code 0"},
      {"Val tells where it stopped", [&] { return Val2("2.25x") + ", " + Val2("-7.5e1"); },
       "2.25 code 5, -75 code 0"},
      {"float to text", [] { return FloatToStr(1.5) + " " + FloatToStr(-1234567.125) + " " + FloatToStr(1e-7); },
       "1.5 -1234567.125 1E-7"},
      {"float formats",
       [] {
         // For the exponent format, 4 is the number of significant digits and 2 the least number
         // of exponent digits: 1.500E+00.
         return FloatToStrF(1234.5, ffNumber, 15, 2) + " " + FloatToStrF(1.5, ffExponent, 4, 2) + " " +
                FloatToStrF(2.5, ffFixed, 15, 3);
       },
       "1,234.50 1.500E+00 2.500"},
      {"Format", [] { return Format("%.3f|%g|%.4e|%n", 2.5, 0.125, 12345.678, 1234567.891); },
       "2.500|0.125|1.235E+004|1,234,567.89"},
      {"money", [] { return Format("%m", 1234.5) + " " + FloatToStrF(-0.5, ffCurrency, 15, 2); },
       "$1,234.50 -$0.50"},
      {"pattern", [] { return FormatFloat("#,##0.00;(#,##0.00)", -1234.5) + " " + FormatFloat("0.00", 0.126); },
       "(1,234.50) 0.13"},
      // Extended reaches 4933 digits before the point; a shorter buffer cut the text.
      {"the largest fixed text is whole",
       [] {
         // The L suffix is needed, as 1e600 is beyond the range of double. The text has 601
         // digits, the point and two decimals, 604 characters in all.
         const std::string T = FloatToStrF(1e600L, ffFixed, 18, 2);
         return IntToStr(Length(T)) + " " + T.substr(T.size() - 3);
       },
       "604 .00"},
      {"grid float cells",
       [&] {
         Grid->SetCellFloat(1, 1, 1234.5);
         Grid->SetCells(2, 1, "-2.75");
         return Grid->GetCells(1, 1) + " " + Num(Grid->GetCellFloat(1, 1)) + " " + Num(Grid->GetCellFloat(2, 1));
       },
       "1234.50 1234.5 -2.75"},
      {"grid float sort",
       [] { return SortedTags(ssNumeric, {"1.5e1", "2.25", "-3.5E-1", "1e2", "7.125"}); }, "cbead"},
      {"spin",
       [&] {
         Spin->SetText("12.75");
         // Read before SetFloatValue replaces the text; the case checks text to number, then
         // number to text.
         const std::string Read = Num(Spin->GetFloatValue());
         Spin->SetFloatValue(2.5);
         return Read + " " + Spin->GetText();
       },
       "12.75 2.5"},
      {"typed float and money edits",
       [&] {
         Float->SetText("1234.5");
         Money->SetText("1234.5");
         // Kept now, because the next line overwrites the money edit.
         const std::string Written = Float->GetText() + " " + Money->GetText();
         Money->SetValueAsFloat(-9876.126);
         Numeric->SetValueAsInteger(-42);
         return Written + " " + Money->GetText() + " " + Numeric->GetText();
       },
       "1234.50 1,234.50 -9,876.13 -42"},
      {"typed keys", [&] { return Typed(Float, "3.25") + ", " + Typed(Money, "1234.5"); },
       "3.25 = 3.25, 1,234.5 = 1234.5"},
  };
  // German and Turkish both write a decimal comma, so a conversion that followed LC_NUMERIC would
  // take "1.5" only up to the point.
  ExpectSameIn({"C", "de_DE.UTF-8", "tr_TR.UTF-8"}, Cases);
}

TEST_F(LocaleTest, NamesCompareWithoutRegardToCaseTheSameInEveryLocale) {
  TLinkRecorder Links;
  TAdvStringGrid* Grid = Make<TAdvStringGrid>();
  Grid->SetBounds(10, 40, 380, 200);
  Grid->SetColWidths(1, 200);
  Grid->SetCells(1, 1, "<a href=\"mailto:info@example.com\">mail</a>");
  Grid->SetCells(1, 2, "<a href=\"HTTP://WWW.EXAMPLE.COM/INDEX\">web</a>");
  ShowForm();
  auto ClickCell = [&](Integer Row) {
    const TRect R = Grid->CellRect(1, Row);
    Click(Grid, R.Left + 6, R.Top + 8);
    AdvanceTestClock(1000);
  };
  auto Color = [](const std::string& Ident) {
    // ColorToString gives the name in its own spelling, so "CLWHITE" must come back as "clWhite".
    TColor C = clNone;
    return IdentToColor(Ident, C) ? ColorToString(C) : std::string("unknown");
  };
  const std::vector<TLocaleCase> Cases = {
      {"resources", [] { return std::string(FindResource("AsgSpinUp", "Bitmap") ? "found" : "missing"); }, "found"},
      {"accelerators",
       [] { return std::to_string(IsAccel('i', "&Insert")) + std::to_string(IsAccel('I', "ed&it")); }, "11"},
      {"menu mnemonics", [] { return std::string(1, GetHotkey("&Insert")); }, "i"},
      {"shortcut texts",
       [] { return std::string(TextToShortCut("shift+i") == ShortCut('I', TShiftState{ssShift}) ? "Shift+I" : "none"); },
       "Shift+I"},
      {"colour names", [&] { return Color("CLWHITE") + " " + Color("cllime"); }, "clWhite clLime"},
      {"clipboard format names",
       [] {
         // The numbers are compared with each other, since their values are given out at run time.
         return std::string(RegisterClipboardFormat("Quenlow Item") == RegisterClipboardFormat("QUENLOW ITEM") ? "same"
                                                                                                                : "two");
       },
       "same"},
      {"font family names", [] { return std::to_string(TGPFontFamily("LIBERATION SANS").IsAvailable()); }, "1"},
      {"link schemes",
       [&] {
         // The recorder serves all locales; without this the second one would also list the links
         // of the first.
         Links.Opened.clear();
         ClickCell(1);
         ClickCell(2);
         std::string R = NormalizeLink("MAILTO:info@example.com");
         for (const std::string& L : Links.Opened) R += " " + L;
         return R;
       },
       "MAILTO:info@example.com mailto:info@example.com HTTP://WWW.EXAMPLE.COM/INDEX"},
      // ASCII letters fold; equal folds keep the order of their bytes.
      {"sort without regard to case", [] { return SortedTags(ssAlphaNoCase, {"ib", "IA", "Ic", "ia", "ID"}); },
       "bdace"},
  };
  ExpectSameIn({"C", "tr_TR.UTF-8"}, Cases);
}

}  // namespace
