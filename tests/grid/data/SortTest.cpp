// Sorting rows: every compare style in both directions, stability, several columns, indexed
// sorts, fixed, footer and hidden rows, the original order, and failures that leave the grid
// as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"

namespace {

// Column 0 holds a tag per data row ("a", "b", ...), so each row can be followed; row 0 is fixed.
class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFormatSettings();
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetColCount(4);
    G->SetFixedCols(0);
  }
  void TearDown() override { ResetFormatSettings(); }
  // Rows of column 1 (and optional column 2) texts below the fixed row.
  void Fill(const std::vector<std::string>& Col1, const std::vector<std::string>& Col2 = {}) {
    G->SetRowCount(static_cast<Integer>(Col1.size()) + 1);
    G->SetCells(0, 0, "hdr");
    for (size_t i = 0; i < Col1.size(); ++i) {
      const Integer R = static_cast<Integer>(i) + 1;
      G->SetCells(0, R, std::string(1, static_cast<char>('a' + i)));
      G->SetCells(1, R, Col1[i]);
      G->SetCells(2, R, i < Col2.size() ? Col2[i] : "");
    }
  }
  std::string Tags() {
    std::string S;
    for (Integer R = 1; R < G->GetRowCount(); ++R) S += G->GetCells(0, R);
    return S;
  }
  void Sort(TSortDirection D, Integer Col = 1) {
    G->GetSortSettings()->SetDirection(D);
    G->SortByColumn(Col);
  }
  std::unique_ptr<TAdvStringGrid> G;
};

struct StyleCase {
  TSortStyle Style;  // ssAutomatic: nothing from OnGetFormat
  std::vector<std::string> Texts;
  std::string Asc, Desc;
  std::vector<Integer> Images = {};  // image-list indexes in column 1 (-1: none)
};

TEST_F(SortTest, EachStyleBothDirectionsAndStable) {
  const std::vector<StyleCase> Cases = {
      {ssAutomatic, {"10", "9", "100", "9"}, "bdac", "cabd"},
      {ssAutomatic, {"b", "B", "a", "b"}, "bcad", "adcb"},
      {ssAutomatic, {"12/05/2007", "01/06/2007", "12/05/2006"}, "cba", "abc"},
      {ssAutomatic, {"12/05/2007 10:30", "12/05/2007 09:15", "x"}, "bac", "cab"},
      {ssAutomatic, {"10:30", "9:15", "10:05"}, "bca", "acb"},
      {ssAutomatic, {"1a/05", "0b/07"}, "ba", "ab"},
      {ssAlphabetic, {"10", "9", "100"}, "acb", "bca"},
      {ssNumeric, {"x", "-1", "2", ""}, "badc", "cadb"},
      {ssAlphaNoCase, {"b", "A", "a", "B"}, "bcda", "adcb"},
      {ssShortDateEU, {"02/01/2007", "01/02/2007"}, "ab", "ba"},
      {ssShortDateUS, {"02/01/2007", "01/02/2007"}, "ba", "ab"},
      {ssFinancial, {"1,000.50", "999", "20,000"}, "bac", "cab"},
      {ssHTML, {"<b>z</b>", "<i>a</i>", "m"}, "bca", "acb"},
      {ssAlphaNumeric, {"10", "9", "b"}, "bac", "cab"},
      {ssUnicode, {"b", "A", "c"}, "bac", "cab"},
      // Letters with accents sort beside their plain letters, whatever their case.
      {ssUnicode, {"\xC3\xA4pfel", "Zebra", "apfel", "\xC3\x84pfel"}, "cadb", "badc"},
      {ssUnicode, {"\xC3\xA9t\xC3\xA9", "Eau", "\xC3\xA9" "cole", "zoo", "ete"}, "bcead", "daecb"},
      {ssAlphaCase, {"b", "B", "a", "b"}, "bcad", "adcb"},
      {ssAnsiAlphaCase, {"b", "B", "a", "b"}, "bcad", "adcb"},
      {ssAnsiAlphaNoCase, {"b", "A", "a", "B"}, "bcad", "adbc"},
      {ssAlphaNumericNoCase, {"10", "9", "B", "a"}, "badc", "cdab"},
      {ssDateTime, {"12/05/2007 10:30", "12/05/2007 09:15", "11/05/2007 23:00"}, "cba", "abc"},
      {ssTime, {"10:30", "9:15", "23:05"}, "bac", "cab"},
      {ssImages, {"", "", "", ""}, "dbca", "acbd", {2, 0, 1, -1}},
  };
  for (const auto& C : Cases) {
    Fill(C.Texts);
    for (size_t i = 0; i < C.Images.size(); ++i)
      if (C.Images[i] >= 0) G->AddImageIdx(1, static_cast<Integer>(i) + 1, C.Images[i], haLeft, vaTop);
    G->OnGetFormat = [&](TObject*, Integer, TSortStyle& S, std::string&, std::string&) {
      if (C.Style != ssAutomatic) S = C.Style;
    };
    G->GetSortSettings()->SetFull(false);
    Sort(sdAscending);
    EXPECT_EQ(Tags(), C.Asc) << "style " << C.Style << " first text " << C.Texts[0];
    G->RestoreOriginalOrder();
    Sort(sdDescending);
    EXPECT_EQ(Tags(), C.Desc) << "style " << C.Style << " first text " << C.Texts[0];
    G->RestoreOriginalOrder();
    EXPECT_EQ(Tags(), std::string("abcdefgh").substr(0, C.Texts.size()));
  }
}

// The Unicode style makes each row's keys once per sort; the order is that of the compare made
// afresh for every pair (as CompareCells does outside a sort): folded case, ligatures, combining
// marks against precomposed letters, the wide cell form, blanks and equal keys in their order.
TEST_F(SortTest, UnicodeOrderMatchesThePairwiseCompare) {
  std::vector<std::string> Texts = {
      "",        "a",        "A",        "\xC3\xA4",  "\xC3\x84",     "a\xCC\x88", "A\xCC\x88", "\xC3\x9F",
      "ss",      "SS",       "sS",       "\xEF\xAC\x81", "fi",     "FI",         "\xC7\x84", "\xC7\x85",
      "\xC4\xB0", "i",     "\xC4\xB1", "I",             "\xCE\xA9", "\xCF\x89",  "\xE2\x84\xA6", "\xC3\xA9",
      "e\xCC\x81", "E\xCC\x81", "eau", "Eau",        "zebra",      "Zebra",      "10",         "9",
      "\xF0\x9F\x98\x80", "\xE6\x97\xA5\xE6\x9C\xAC", "r\xC3\xA9sum\xC3\xA9", "RESUME", "resume ", " resume",
      "a\tb",    "a b",      "\xC3\xA5",  "a\xCC\x8A",     "\xE2\x84\xAB", "x",      "X",          "a"};
  Texts.push_back(EncodeWideCellText(u"\u00C4pfel"));
  Texts.push_back(EncodeWideCellText(u"apfel"));
  Texts.push_back(EncodeWideCellText(u"\u00E4PFEL"));
  for (TSortDirection D : {sdAscending, sdDescending}) {
    Fill(Texts);
    for (size_t i = 0; i < Texts.size(); ++i) G->SetCells(0, static_cast<Integer>(i) + 1, std::to_string(i));
    G->OnGetFormat = [](TObject*, Integer, TSortStyle& S, std::string&, std::string&) { S = ssUnicode; };
    G->GetSortSettings()->SetFull(false);
    std::vector<Integer> Want(Texts.size());
    std::iota(Want.begin(), Want.end(), 1);
    std::stable_sort(Want.begin(), Want.end(), [&](Integer A, Integer B) {
      const Integer R = G->CompareCells(1, A, B, D);
      return D == sdAscending ? R < 0 : R > 0;
    });
    Sort(D);
    std::vector<Integer> Got;
    for (size_t i = 0; i < Texts.size(); ++i) Got.push_back(StrToIntDef(G->GetCells(0, static_cast<Integer>(i) + 1), -1) + 1);
    EXPECT_EQ(Got, Want) << (D == sdAscending ? "ascending" : "descending");
  }
}

TEST_F(SortTest, CustomRawPrefixAndCheckBoxes) {
  Fill({"3", "1", "2"});
  G->OnGetFormat = [](TObject*, Integer, TSortStyle& S, std::string&, std::string&) { S = ssCustom; };
  G->OnCustomCompare = [](TObject*, const std::string& A, const std::string& B, Integer& R) {
    R = A < B ? 1 : (A > B ? -1 : 0);  // reversed
  };
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "acb");
  G->OnGetFormat = [](TObject*, Integer, TSortStyle& S, std::string&, std::string&) { S = ssRaw; };
  G->OnRawCompare = [&](TObject*, Integer ACol, Integer R1, Integer R2, Integer& R) {
    R = G->GetCells(ACol, R1).compare(G->GetCells(ACol, R2));
  };
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "bca");
  Fill({"$10 kg", "$9 kg", "$100 kg"});
  G->OnGetFormat = [](TObject*, Integer, TSortStyle& S, std::string& P, std::string& Sf) {
    S = ssNumeric, P = "$", Sf = " kg";
  };
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "bac");
  G->OnGetFormat = nullptr;
  Fill({"", "", ""});
  for (Integer R = 1; R <= 3; ++R) G->AddCheckBox(1, R, R == 2, false);
  Sort(sdDescending);
  EXPECT_EQ(Tags()[0], 'b');
}

TEST_F(SortTest, TiesGoToTheFollowingColumnsWithFull) {
  Fill({"1", "2", "1", "1"}, {"z", "a", "b", "b"});
  G->GetSortSettings()->SetFull(true);
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "cdab");  // then by column 2, then column 3 (empty: stable)
  G->GetSortSettings()->SetFull(false);
  G->RestoreOriginalOrder();
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "acdb");
}

TEST_F(SortTest, IndexedSortOnSeveralColumns) {
  Fill({"1", "2", "1", "1"}, {"z", "a", "b", "c"});
  G->SortIndexes() = {1u, 2u | 0x80000000u};  // column 1 up, column 2 down
  G->SortByIndexes();
  EXPECT_EQ(Tags(), "adcb");
  G->SortIndexes() = {1u | 0x80000000u, 2u};
  G->SortByIndexes();
  EXPECT_EQ(Tags(), "bcda");
  EXPECT_EQ(G->SortIndexes().size(), 2u);
  G->SortByColumn(2);
  EXPECT_TRUE(G->SortIndexes().empty());
  G->SortIndexes().clear();
  const std::string Before = Tags();
  EXPECT_THROW(G->SortByIndexes(), EAdvGridError);
  EXPECT_EQ(Tags(), Before);
}

TEST_F(SortTest, FixedFooterAndHiddenRowsStayPut) {
  Fill({"5", "4", "3", "2", "1", "0"});
  G->SetFixedFooters(1);
  G->HideRow(3);  // "c" (3) leaves the sortable rows
  Sort(sdAscending);
  EXPECT_EQ(G->GetCells(0, 0), "hdr");
  EXPECT_EQ(Tags(), "edbaf");  // the footer "f" stays last
  G->UnHideRow(3);
  EXPECT_NE(Tags().find('c'), std::string::npos);
  EXPECT_EQ(G->GetRowCount(), 7);
}

TEST_F(SortTest, OriginalOrderAfterSeveralSorts) {
  Fill({"3", "1", "2", "5", "4"}, {"e", "d", "c", "b", "a"});
  Sort(sdAscending);
  Sort(sdDescending, 2);
  Sort(sdDescending);
  EXPECT_EQ(Tags(), "deacb");
  G->RestoreOriginalOrder();
  EXPECT_EQ(Tags(), "abcde");
  EXPECT_EQ(G->GetCells(1, 1), "3");
}

TEST_F(SortTest, BlanksAtTheirPositionInBothDirections) {
  Fill({"b", "", "a", "", "c"});
  G->GetSortSettings()->SetIgnoreBlanks(true);
  G->GetSortSettings()->SetBlankPos(blLast);
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "caebd");
  Sort(sdDescending);
  EXPECT_EQ(Tags(), "eacbd");
  G->GetSortSettings()->SetBlankPos(blFirst);
  Sort(sdDescending);
  EXPECT_EQ(Tags(), "bdeac");
}

TEST_F(SortTest, NormalCellsOnlyKeepsColumnZero) {
  Fill({"3", "1", "2"});
  G->SetFixedCols(1);
  G->GetSortSettings()->SetNormalCellsOnly(true);
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "abc");
  EXPECT_EQ(G->GetCells(1, 1) + G->GetCells(1, 2) + G->GetCells(1, 3), "123");
}

TEST_F(SortTest, CurrentRowAndRowUpdate) {
  Fill({"3", "1", "2"});
  G->SetRow(1);
  std::vector<std::pair<Integer, Integer>> Updates;
  G->OnRowUpdate = [&](TObject*, Integer O, Integer N) { Updates.push_back({O, N}); };
  Sort(sdAscending);
  EXPECT_EQ(G->GetRow(), 1);
  ASSERT_EQ(Updates.size(), 1u);
  EXPECT_EQ(Updates[0], std::make_pair(1, 1));
  G->RestoreOriginalOrder();
  G->GetNavigation()->SetMoveRowOnSort(true);
  G->SetRow(1);  // "a" ("3") goes last
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "bca");
  EXPECT_EQ(G->GetRow(), 3);
  EXPECT_EQ(Updates.back(), std::make_pair(-1, 3));  // reported afresh as the row moves
  // A row whose data stays in place is reported afresh too.
  Updates.clear();
  Sort(sdAscending);
  EXPECT_EQ(G->GetRow(), 3);
  ASSERT_FALSE(Updates.empty());
  EXPECT_EQ(Updates.back(), std::make_pair(-1, 3));
}

TEST_F(SortTest, FailuresLeaveTheGridAsItWas) {
  Fill({"3", "1", "2"});
  G->SetFixedFooters(0);
  const Integer Rows = G->GetRowCount(), Cols = G->GetColCount();
  G->OnGetFormat = [](TObject*, Integer, TSortStyle&, std::string&, std::string&) {
    throw std::runtime_error("handler");
  };
  EXPECT_THROW(Sort(sdAscending), std::runtime_error);
  EXPECT_EQ(Tags(), "abc");
  EXPECT_EQ(G->GetRowCount(), Rows);
  EXPECT_EQ(G->GetColCount(), Cols);
  G->OnGetFormat = nullptr;
  G->SortByColumn(4);
  G->SortByColumn(-1);
  EXPECT_EQ(Tags(), "abc");
  Sort(sdAscending);  // the grid still sorts afterwards
  EXPECT_EQ(Tags(), "bca");
}

// Numbers that differ beyond double precision, and plain decimals against texts only the full
// conversion reads (exponents, more than 19 digits).
TEST_F(SortTest, NumbersKeepTheirFullPrecision) {
  Fill({"1.000000000000000001", "1.0000000000000000001", "1", "1e0", "-0.5", "12345678901234567890"});
  G->GetSortSettings()->SetFull(false);
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "ecdbaf");
}

// A number reads as its text up to a zero byte, blanks around it allowed, after its prefix and
// suffix are taken off; a text that does not convert (hex, words, a mark left on) counts as 0.
TEST_F(SortTest, NumbersReadUpToAZeroByteWithoutTheirMarks) {
  using namespace std::string_literals;
  const std::vector<std::string> Texts = {"12\0 5"s, " 3 ", "+4", "2e1", "0x10", "-1", "abc", "7\0"s, "$8", " $-2 kg"};
  struct Case {
    std::string Prefix, Suffix, Asc;
  };
  const Case Cases[] = {{"", "", "fegijbchad"}, {"$", " kg", "jfegbchiad"}};
  for (const Case& C : Cases) {
    Fill(Texts);
    G->OnGetFormat = [&](TObject*, Integer, TSortStyle& S, std::string& P, std::string& Sf) {
      S = ssNumeric, P = C.Prefix, Sf = C.Suffix;
    };
    Sort(sdAscending);
    EXPECT_EQ(Tags(), C.Asc) << "prefix " << C.Prefix;
  }
}

// Cells stored behind the last shown column (where hidden columns keep theirs) move with their
// rows.
TEST_F(SortTest, CellsBehindTheLastColumnMoveWithTheirRows) {
  Fill({"3", "1", "2"});
  for (Integer R = 1; R <= 3; ++R) G->SetRawCell(G->GetColCount() + 1, R, "x" + G->GetCells(0, R));
  Sort(sdAscending);
  for (Integer R = 1; R <= 3; ++R) EXPECT_EQ(G->GetRawCell(G->GetColCount() + 1, R), "x" + G->GetCells(0, R));
}

// Short texts tie only when they are the same bytes (a trailing zero byte or a ninth character
// makes them differ); numbers written plainly take the value and order the full conversion
// gives them, with either decimal separator.
TEST_F(SortTest, ShortTextTiesAndPlainNumbers) {
  using namespace std::string_literals;
  Fill({"ab", "ab\0"s, "ab", "abcdefgh", "abcdefgh", "abcdefghi", "ab"}, {"3", "1", "2", "2", "1", "0", "1"});
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "gcabedf");
  Sort(sdDescending);
  EXPECT_EQ(Tags(), "fdebacg");
  Fill({"ab", "ab\0"s, "ab", "b"}, {"2", "0", "1", "0"});  // every text within 8 bytes
  Sort(sdAscending);
  EXPECT_EQ(Tags(), "cabd");
  Sort(sdDescending);
  EXPECT_EQ(Tags(), "dbac");
  struct NumberCase {
    char Decimal, Thousand;
    std::vector<std::string> Texts;
    std::string Asc, Desc;
  };
  const std::vector<NumberCase> Cases = {
      {'.', ',', {"007", "-.5", "5.", "10", "-0", "1e1", "9.75", "-12"}, "hbecagdf", "dfgacebh"},
      {',', '.', {"007", "-,5", "5,", "10", "-0", "1e1", "9,75", "-12", "1.5"}, "hbeicagdf", "dfgaciebh"},
  };
  for (const auto& C : Cases) {
    FormatSettings.DecimalSeparator = C.Decimal;
    FormatSettings.ThousandSeparator = C.Thousand;
    Fill(C.Texts);
    Sort(sdAscending);
    EXPECT_EQ(Tags(), C.Asc) << "decimal " << C.Decimal;
    Sort(sdDescending);
    EXPECT_EQ(Tags(), C.Desc) << "decimal " << C.Decimal;
  }
}

// Long runs of equal keys (more rows than the short-run path takes) among short ones, with
// numbers that round to the same double from different texts: the order is that of a stable
// sort by the full values, then by column 2, in both directions.
TEST_F(SortTest, RunsOfEqualKeysKeepTheFullOrder) {
  struct KeysCase {
    std::vector<std::string> Keys;
    bool Numeric;
  };
  const std::vector<KeysCase> Cases = {
      {{"0.1", "0.10", "0.1000000000000000000001", "0.3", "0.30000000000000000001", "-2.5", "7"}, true},
      {{"abcdefgh1", "abcdefgh2", "abcdefgh", "ab", "b"}, false},
      // Signs, both zeros, the ends of the range and beyond it, the smallest values.
      {{"-0", "0", "0.0", "-1.5", "1.5", "1e300", "-1e300", "1e400", "-1e400", "5e-324", "-1e-310", "-2"}, true},
      // Bytes from 0x80 up order after the plain ones.
      {{"a", "\xC3\xA4", "a\xFF", "\x7F", "\x01", "z\x80"}, false},
  };
  std::mt19937 Rng(7);
  for (const auto& C : Cases) {
    std::vector<std::string> Col1, Col2;
    for (int i = 0; i < 26; ++i) {  // the tags run a .. z
      Col1.push_back(C.Keys[Rng() % 2 ? 0 : Rng() % C.Keys.size()]);
      Col2.push_back(std::string(1, static_cast<char>('p' + Rng() % 3)));
    }
    G->RestoreOriginalOrder();  // rows back where they were filled, then filled afresh
    Fill(Col1, Col2);
    G->GetSortSettings()->SetFull(true);
    for (const TSortDirection D : {sdAscending, sdDescending}) {
      std::vector<size_t> Want(Col1.size());
      std::iota(Want.begin(), Want.end(), 0);
      std::stable_sort(Want.begin(), Want.end(), [&](size_t A, size_t B) {
        const auto Less = [&](size_t X, size_t Y) {
          if (C.Numeric) {
            const long double VX = std::strtold(Col1[X].c_str(), nullptr), VY = std::strtold(Col1[Y].c_str(), nullptr);
            if (VX != VY) return VX < VY;
          } else if (Col1[X] != Col1[Y]) {
            return Col1[X] < Col1[Y];
          }
          return Col2[X] < Col2[Y];
        };
        return D == sdAscending ? Less(A, B) : Less(B, A);
      });
      std::string Expect;
      for (size_t i : Want) Expect += static_cast<char>('a' + i);
      G->RestoreOriginalOrder();
      Sort(D);
      EXPECT_EQ(Tags(), Expect) << (C.Numeric ? "numbers" : "texts") << (D == sdAscending ? " ascending" : " descending");
    }
  }
}

// Keys with few ties among many rows (the following columns are then read for the tied rows
// only): the order is still the grid's own row compare, stable, in both directions, for number
// and text keys, also when a compare handler reads other rows of those columns mid-sort.
TEST_F(SortTest, FewTiesGoOnToTheFollowingColumns) {
  constexpr Integer N = 300;
  G->SetColCount(5);
  for (const bool Numbers : {true, false})
    for (const bool Handler : {false, true}) {
      std::mt19937 Rng(11);
      G->RestoreOriginalOrder();
      G->SetRowCount(N + 1);
      for (Integer R = 1; R <= N; ++R) {
        const std::string Key = std::to_string(Rng() % 1000);
        G->SetCells(0, R, std::to_string(R));
        G->SetCells(1, R, Numbers ? Key + "." + std::to_string(Rng() % 2) : "key" + Key);
        G->SetCells(2, R, std::to_string(Rng() % 2) + ".5");
        G->SetCells(3, R, Rng() % 2 ? "b" : "abcdefghij");
        G->SetCells(4, R, std::string(1, static_cast<char>('p' + Rng() % 3)));
      }
      G->SetCells(1, 1, "-1");  // rows 1 and N tie with none
      G->SetCells(1, N, Numbers ? "5000" : "zz");
      G->OnGetFormat = nullptr;
      G->OnCustomCompare = nullptr;
      Integer Calls = 0;
      if (Handler) {
        G->OnGetFormat = [](TObject*, Integer ACol, TSortStyle& S, std::string&, std::string&) {
          if (ACol == 4) S = ssCustom;
        };
        G->OnCustomCompare = [&](TObject*, const std::string& A, const std::string& B, Integer& R) {
          ++Calls;
          for (Integer Col = 1; Col <= 3; ++Col) G->CompareCells(Col, 1, N, sdAscending);
          R = A.compare(B);
        };
      }
      for (const TSortDirection D : {sdAscending, sdDescending}) {
        G->RestoreOriginalOrder();
        Sort(D);
        const std::string What = std::string(Numbers ? "numbers" : "texts") + (Handler ? " with handler" : "") +
                                 (D == sdAscending ? " ascending" : " descending");
        for (Integer R = 1; R < N; ++R) {
          const Integer C = G->CompareRows(1, R, R + 1) * (D == sdAscending ? 1 : -1);
          ASSERT_LE(C, 0) << What << ", row " << R;
          if (C == 0) {
            ASSERT_LT(G->OriginalOrder()[R], G->OriginalOrder()[R + 1]) << What << ", row " << R;
          }
        }
      }
      if (Handler) {
        EXPECT_GT(Calls, 0);
      }
    }
  G->OnGetFormat = nullptr;
  G->OnCustomCompare = nullptr;
}

// Rows inside node blocks: column 0 tags the rows, column 1 holds the keys.
class NodeSortTest : public SortTest {
 protected:
  // Row 1 "m" stands outside; node A (row 2, span 5) holds "b", a nested node N (row 4, span 2:
  // "c" and its child "x") and "a"; row 7 "k" outside; node B (row 8, span 3) holds "q", "p";
  // row 11 "a" outside.
  void Build() {
    Fill({"m", "z", "b", "c", "x", "a", "k", "y", "q", "p", "a"});
    G->AddNode(2, 5);
    G->AddNode(4, 2);
    G->AddNode(8, 3);
  }
};

TEST_F(NodeSortTest, ChildrenSortInsideTheirNodesAndBlocksMoveWhole) {
  Build();
  G->GetSortSettings()->SetDirection(sdAscending);
  G->SortNodeChildren(-1, 1);
  EXPECT_EQ(Tags(), "abfcdeghjik");
  EXPECT_TRUE(G->IsNode(2) && G->IsNode(5) && G->IsNode(8));
  EXPECT_FALSE(G->IsNode(4));
  EXPECT_EQ(G->GetNodeSpan(5), 2);
  EXPECT_EQ(G->GetCellProperties(0, 6)->NodeLevel, 2);  // "x" went with its node
  G->GetSortSettings()->SetDirection(sdDescending);
  G->SortNodeChildren(-1, 1);
  EXPECT_EQ(Tags(), "abdecfghijk");
  G->RestoreOriginalOrder();
  EXPECT_EQ(Tags(), "abcdefghijk");
  EXPECT_TRUE(G->IsNode(4));
  // One node and what lies inside it.
  G->GetSortSettings()->SetDirection(sdAscending);
  G->SortNodeChildren(8, 1);
  EXPECT_EQ(Tags(), "abcdefghjik");
}

TEST_F(NodeSortTest, AContractedNestedNodeTakesItsHiddenRowsAlong) {
  Build();
  G->ContractNode(4);  // "x" out of view
  EXPECT_EQ(G->GetRowCount(), 11);
  G->SortNodeChildren(-1, 1);
  G->ExpandAllNodes();
  EXPECT_EQ(Tags(), "abfcdeghjik");
  EXPECT_EQ(G->GetCells(1, 6), "x");
}

TEST_F(NodeSortTest, IndexedSortInsideNodesAndFailures) {
  Build();
  EXPECT_THROW(G->SortNodeChildrenIndexed(-1), EAdvGridError);
  G->SortIndexes() = {1u | 0x80000000u};
  G->SortNodeChildrenIndexed(-1);
  EXPECT_EQ(Tags(), "abdecfghijk");
  EXPECT_EQ(G->SortIndexes().size(), 1u);
  G->OnGetFormat = [](TObject*, Integer, TSortStyle&, std::string&, std::string&) {
    throw std::runtime_error("handler");
  };
  EXPECT_THROW(G->SortNodeChildren(-1, 1), std::runtime_error);
  EXPECT_EQ(Tags(), "abdecfghijk");
  EXPECT_EQ(G->GetRowCount(), 12);
}

}  // namespace
