// CSV import: delimiter detection, quoted fields and their line breaks, line endings, the line
// cap, appending below a footer (the fixed footer rows for every import), progress, and files
// that are refused without a change.
#include <functional>
#include <string>
#include <vector>

#include "grid/AdvUtil.h"
#include "grid/import/ImportTestSupport.h"
#include "support/TestSupport.h"

namespace {

using CsvImportTest = ImportTest;

struct DelimCase {
  std::string File;
  std::vector<std::string> Row0;  // cells 0.. of row 0
};

TEST_F(CsvImportTest, DetectsTheDelimiterFromTheFirstTwoLines) {
  const std::vector<DelimCase> Cases = {
      {"a;b;c\r\n1;2;3\r\n", {"a", "b", "c"}},
      {"a,b;c;d\r\n", {"a,b", "c", "d"}},              // one line: the most frequent candidate
      {"x\ty\tz\n1\t2\t3\n", {"x", "y", "z"}},
      {"a|b\n1|2|3|4\n", {"a", "b"}},                  // counts differ: plain occurrence counts
      {"\"a,,b\";c\r\n\"1,,2\";3\r\n", {"a,,b", "c"}},  // a doubled candidate counts as none
      {"plain text\nmore\n", {"plain text"}},          // no candidate: one field per line
  };
  for (const auto& C : Cases) {
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->ImportCsvFile(Write("d.csv", C.File));
    for (size_t i = 0; i < C.Row0.size(); ++i) EXPECT_EQ(G->GetCells(static_cast<int>(i), 0), C.Row0[i]) << C.File;
    EXPECT_EQ(G->GetCells(static_cast<int>(C.Row0.size()), 0), "") << C.File;
    EXPECT_EQ(G->GetCsvDelimiter(), '\0');
  }
  // A set delimiter is used as it stands and stays set.
  G->SetCsvDelimiter(';');
  G->ImportCsvFile(Write("s.csv", "a,b;c\n"));
  EXPECT_EQ(G->GetCells(0, 0), "a,b");
  EXPECT_EQ(G->GetCells(1, 0), "c");
  EXPECT_EQ(G->GetCsvDelimiter(), ';');
}

TEST_F(CsvImportTest, QuotedFieldsAndTheirEdgeCases) {
  G->SetColCount(6);
  G->ImportCsvFile(Write("q.csv",
                         "\"a,\"\"b\"\"\",c\r\n"          // doubled quotes and the delimiter inside
                         "x,y,\r\n"                          // a trailing delimiter adds no field
                         "\"l1\x0Bl2\",\"q\"tail,z\r\n"     // #11 is a line break; text after the quote goes
                         "\"last\"\r\n"));
  EXPECT_EQ(G->GetCells(0, 0), "a,\"b\"");
  EXPECT_EQ(G->GetCells(1, 0), "c");
  EXPECT_EQ(G->GetCells(0, 1), "x");
  EXPECT_EQ(G->GetCells(1, 1), "y");
  EXPECT_EQ(G->GetCells(2, 1), "");
  EXPECT_EQ(G->GetCells(0, 2), "l1\r\nl2");
  EXPECT_EQ(G->GetCells(1, 2), "q");
  EXPECT_EQ(G->GetCells(2, 2), "z");
  EXPECT_EQ(G->GetCells(0, 3), "last");
  EXPECT_EQ(G->GetRowCount(), 4);
  EXPECT_EQ(G->GetColCount(), 6);  // never shrinks
}

// Quotes inside a field that does not open with one are text: an inch mark stays and a doubled
// quote stays doubled; only a quoted field makes its doubled quotes single.
TEST_F(CsvImportTest, QuotesInsideUnquotedFieldsAreKept) {
  struct Case {
    std::string Line;
    std::vector<std::string> Cells;
  };
  const std::vector<Case> Cases = {
      {"12\" pipe,4", {"12\" pipe", "4"}},
      {"a\"\"b,c", {"a\"\"b", "c"}},
      {"x,5\"", {"x", "5\""}},
      {"x,say \"hi\"", {"x", "say \"hi\""}},
      {"\"q \"\"a\"\"\",\"r\"", {"q \"a\"", "r"}},
      {"k,\"one \"\"two\"\"\"", {"k", "one \"two\""}},
  };
  for (const Case& C : Cases) {
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetCsvDelimiter(',');
    G->ImportCsvFile(Write("i.csv", C.Line + "\r\n"));
    for (size_t i = 0; i < C.Cells.size(); ++i) EXPECT_EQ(G->GetCells(static_cast<int>(i), 0), C.Cells[i]) << C.Line;
  }
  // A quoted field closing after several joined lines, doubled quotes on the last of them.
  G->ImportCsvFile(Write("j.csv", "\"one\ntwo\nthree \"\"x\"\"\",z\nnext,row\n"));
  EXPECT_EQ(G->GetCells(0, 0), "one\r\ntwo\r\nthree \"x\"");
  EXPECT_EQ(G->GetCells(1, 0), "z");
  EXPECT_EQ(G->GetCells(1, 1), "row");
  EXPECT_EQ(G->GetRowCount(), 2);
}

// Wide files take as many columns as they need.
TEST_F(CsvImportTest, WideFilesGrowTheColumns) {
  std::string Wide;
  for (int c = 0; c < 3000; ++c) Wide += (c ? "," : "") + std::to_string(c);
  G->ImportCsvFile(Write("w.csv", Wide + "\n1,2\n"));
  EXPECT_EQ(G->GetColCount(), 3000);
  EXPECT_EQ(G->GetCells(2999, 0), "2999");
  EXPECT_EQ(G->GetCells(1024, 0), "1024");
  EXPECT_EQ(G->GetCells(1, 1), "2");
  EXPECT_EQ(G->GetCells(2999, 1), "");
}

// A quoted field that runs across a line break goes on with the next line, whatever ends the
// lines; a byte-order mark is skipped.
TEST_F(CsvImportTest, QuotedLineBreaksAndLineEndings) {
  for (const std::string Eol : {"\n", "\r\n", "\r"}) {
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->ImportCsvFile(Write("m.csv", "\xEF\xBB\xBFh1,h2" + Eol + "\"two" + Eol + "lines, here\",b" + Eol + "c,\"end" +
                                        Eol + "of\"" + Eol + "d,e"));
    EXPECT_EQ(G->GetCells(0, 0), "h1") << "eol " << int(Eol[0]);
    EXPECT_EQ(G->GetCells(0, 1), "two\r\nlines, here");
    EXPECT_EQ(G->GetCells(1, 1), "b");
    EXPECT_EQ(G->GetCells(0, 2), "c");
    EXPECT_EQ(G->GetCells(1, 2), "end\r\nof");
    EXPECT_EQ(G->GetCells(0, 3), "d");
    EXPECT_EQ(G->GetRowCount(), 4);
  }
  // Unterminated at the end of the file: the rest is kept.
  G->ImportCsvFile(Write("u.csv", "a,\"open\nstill"));
  EXPECT_EQ(G->GetCells(1, 0), "open\r\nstill");
}

TEST_F(CsvImportTest, MaxLinesFixedCellsAndClearing) {
  std::string F;
  for (int i = 0; i < 100; ++i) F += std::to_string(i) + ",v" + std::to_string(i) + "\n";
  const std::string Path = Write("h.csv", F);
  G->SetRowCount(300);
  G->SetCells(3, 50, "old");
  G->ImportCsvFile(Path, 10);
  EXPECT_EQ(G->GetRowCount(), 10);
  EXPECT_EQ(G->GetCells(1, 9), "v9");
  G->SetRowCount(300);
  EXPECT_EQ(G->GetCells(3, 50), "");  // the grid was cleared, not only overwritten

  // Without SaveFixedCells the data starts below and right of the fixed cells, which stay.
  G = std::make_unique<TAdvStringGrid>(nullptr);
  G->SetSaveFixedCells(false);
  G->SetCells(0, 0, "corner");
  G->SetCells(1, 0, "head");
  G->ImportCsvFile(Path, -1);
  EXPECT_EQ(G->GetCells(0, 0), "corner");
  EXPECT_EQ(G->GetCells(1, 0), "head");
  EXPECT_EQ(G->GetCells(1, 1), "0");
  EXPECT_EQ(G->GetCells(2, 100), "v99");
  EXPECT_EQ(G->GetRowCount(), 101);
  EXPECT_EQ(G->GetPeakRowCount(), 101);
}

TEST_F(CsvImportTest, AppendKeepsTheFloatingFooterRowBelowTheData) {
  G->SetRowCount(3);
  G->SetCells(1, 1, "first");
  G->GetFloatingFooter()->SetVisible(true);
  G->SetCells(1, 2, "footer");
  G->SetCells(2, 2, "sum");
  G->ImportCsv(Write("a.csv", "a,b\nc,d\n"), true, -1);
  EXPECT_EQ(G->GetCells(1, 1), "first");
  EXPECT_EQ(G->GetCells(0, 2), "a");
  EXPECT_EQ(G->GetCells(1, 3), "d");
  EXPECT_EQ(G->GetRowCount(), 5);
  EXPECT_EQ(G->GetCells(1, 4), "footer");
  EXPECT_EQ(G->GetCells(2, 4), "sum");
  // Without a footer appending starts at RowCount.
  G->GetFloatingFooter()->SetVisible(false);
  G->ImportCsv(Write("b.csv", "e\n"), true, -1);
  EXPECT_EQ(G->GetCells(0, 5), "e");
  EXPECT_EQ(G->GetRowCount(), 6);
}

// Every import, as a step of a table: a CSV file replacing or appended, the workbook's sheet, a
// text stream.
class FixedImportTest : public ImportTest {
 protected:
  std::function<void()> Csv(bool Append, std::string File) {
    return [this, Append, File] { G->ImportCsv(Write("f.csv", File), Append, -1); };
  }
  std::function<void()> Sheet() {
    return [this] { G->ImportExcelFile(FixturePath("grid/workbooks/book.ods")); };
  }
  std::function<void()> Stream(std::string Data) {
    return [this, Data] {
      TStringStream S(Data);
      G->LoadCellsFromStream(&S);
    };
  }
  // Columns 0 .. Cols - 1 of each row, rows joined by '|'.
  std::string Rows(int Cols) const {
    std::string R;
    for (int r = 0; r < G->GetRowCount(); ++r) {
      R += r ? "|" : "";
      for (int c = 0; c < Cols; ++c) R += (c ? "," : "") + G->GetRawCell(c, r);
    }
    return R;
  }
  // Data rows d1 .. d3 between a fixed row and a fixed footer row, with a fixed right column
  // R0 .. RT or without one.
  void MakeGrid(bool RightCol) {
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetSaveFixedCells(false);
    G->SetColCount(RightCol ? 4 : 3);
    G->SetRowCount(5);
    G->SetFixedFooters(1);
    G->SetFixedRightCols(RightCol ? 1 : 0);
    for (int r = 1; r < 4; ++r) G->SetCells(1, r, "d" + std::to_string(r));
    G->SetCells(0, 4, "Total");
    G->SetCells(1, 4, "42");
    G->SetCells(2, 4, "x");
    if (!RightCol) return;
    for (int r = 0; r < 4; ++r) G->SetCells(3, r, "R" + std::to_string(r));
    G->SetCells(3, 4, "RT");
  }
  struct Case {
    const char* Name;
    std::function<void()> Import;
    std::string Rows;
  };
  // Each import on a fresh grid; the footer's colour (in the column of "42", or of "RT") comes
  // back with it.
  void Run(const std::vector<Case>& Cases, bool RightCol) {
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Name);
      MakeGrid(RightCol);
      G->SetColors(RightCol ? 3 : 1, 4, clRed);
      C.Import();
      EXPECT_EQ(Rows(G->GetColCount()), C.Rows);
      EXPECT_EQ(G->GetColors(RightCol ? G->GetColCount() - 1 : 1, G->GetRowCount() - 1), clRed);
    }
  }
};

// A fixed footer row is set aside as the floating footer's row is, by every import: it comes back
// below the data with its texts and colours, and no appended or loaded row takes its place.
TEST_F(FixedImportTest, FixedFooterRowsStayBelowTheImportedData) {
  const std::vector<Case> Cases = {
      {"file shorter than the grid", Csv(false, "a,b\nc,d\n"), ",,|,a,b|,c,d|Total,42,x"},
      {"file longer than the grid", Csv(false, "1\n2\n3\n4\n"), ",,|,1,|,2,|,3,|,4,|Total,42,x"},
      {"appended", Csv(true, "a,b\nc,d\n"), ",,|,d1,|,d2,|,d3,|,a,b|,c,d|Total,42,x"},
      {"sheet", Sheet(), ",,|,b2,1.5|,True,42|Total,42,x"},
      {"text stream shorter than the grid", Stream("2,2\r\n0,0,a\r\n1,1,d\r\n"), ",,|,a,|,d2,d|Total,42,x"},
      {"text stream longer than the grid", Stream("2,4\r\n0,3,z\r\n"), ",,|,d1,|,d2,|,d3,|,z,|Total,42,x"},
  };
  Run(Cases, false);
}

// So is a fixed right column: whatever the columns imported, it stays the last, each of its texts
// in its row, the footer's in the footer.
TEST_F(FixedImportTest, FixedRightColumnsStayRightOfTheImportedData) {
  const std::vector<Case> Cases = {
      {"file wider than the grid", Csv(false, "a,b,c\n"), ",,,,R0|,a,b,c,R1|Total,42,x,,RT"},
      {"file narrower than the grid", Csv(false, "a\nb\n"), ",,,R0|,a,,R1|,b,,R2|Total,42,x,RT"},
      {"appended wider", Csv(true, "a,b,c\n"), ",,,,R0|,d1,,,R1|,d2,,,R2|,d3,,,R3|,a,b,c,|Total,42,x,,RT"},
      {"sheet", Sheet(), ",,,R0|,b2,1.5,R1|,True,42,R2|Total,42,x,RT"},
      {"text stream wider than the grid", Stream("3,2\r\n2,0,c\r\n"), ",,,,R0|,d1,,c,R1|,d2,,,R2|Total,42,x,,RT"},
      {"text stream narrower than the grid", Stream("1,3\r\n0,0,a\r\n"), ",,R0|,a,R1|,d2,R2|,d3,R3|Total,42,RT"},
  };
  Run(Cases, true);
}

TEST_F(CsvImportTest, ProgressRisesToOneHundredAndOemTextIsConverted) {
  std::string F;
  for (int i = 0; i < 7; ++i) F += "\x82t" + std::to_string(i) + "\r\n";
  std::vector<int> Seen;
  G->OnFileProgress = [&](TObject*, SmallInt P) { Seen.push_back(P); };
  G->SetOemConvert(true);
  G->ImportCsvFile(Write("p.csv", F));
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.back(), 100);
  for (size_t i = 1; i < Seen.size(); ++i) EXPECT_GT(Seen[i], Seen[i - 1]);
  EXPECT_EQ(G->GetCells(0, 6), "\xC3\xA9t6");  // OEM 0x82 is e acute
}

TEST_F(CsvImportTest, RefusedFilesChangeNothing) {
  G->SetCells(1, 1, "keep");
  const std::string Before = Snapshot(*G);
  try {
    G->ImportCsvFile(Dir + "/missing.csv");
    FAIL();
  } catch (const EAdvGridError& E) {
    EXPECT_EQ(std::string(E.what()), "Cannot open file " + Dir + "/missing.csv");
  }
  EXPECT_THROW(G->ImportCsvFile(Dir), EAdvGridError);  // a folder
  EXPECT_EQ(Snapshot(*G), Before);
}

TEST_F(CsvImportTest, EmptyFileLeavesAnEmptyDataArea) {
  G->SetSaveFixedCells(false);
  G->SetCells(2, 3, "x");
  G->ImportCsvFile(Write("e.csv", ""));
  EXPECT_EQ(G->GetRowCount(), 1);
  G->SetRowCount(5);
  EXPECT_EQ(G->GetCells(2, 3), "");
}

}  // namespace
