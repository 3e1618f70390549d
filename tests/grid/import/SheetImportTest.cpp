// Spreadsheet import of the small workbooks in tests/fixtures/grid/workbooks (written by our
// make_workbooks.py): the active sheet, a named sheet, used-range placement with and without the
// fixed cells, value texts, and files that are refused with their reason and without a change.
#include <string>

#include "grid/import/ImportTestSupport.h"
#include "support/TestSupport.h"

namespace {

using SheetImportTest = ImportTest;

const char* const Books[] = {"book.xlsx", "book.ods", "book.xls"};

std::string Book(const char* Name) { return FixturePath(std::string("grid/workbooks/") + Name); }

TEST_F(SheetImportTest, ActiveSheetUsedRangeFillsATwoByTwoBlock) {
  for (const char* B : Books) {
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetSaveFixedCells(false);  // the block goes right of and below the fixed cells
    G->SetCells(0, 0, "corner");
    G->ImportExcelFile(Book(B));
    EXPECT_EQ(G->GetColCount(), 3) << B;
    EXPECT_EQ(G->GetRowCount(), 3) << B;
    EXPECT_EQ(G->GetFixedCols(), 1) << B;
    EXPECT_EQ(G->GetFixedRows(), 1) << B;
    EXPECT_EQ(G->GetCells(0, 0), "corner") << B;
    EXPECT_EQ(G->GetCells(1, 1), "b2") << B;
    EXPECT_EQ(G->GetCells(2, 1), FloatToStr(1.5)) << B;
    EXPECT_EQ(G->GetCells(2, 2), "42") << B;
    // FreeXL reads a Boolean cell as the number 1.
    EXPECT_EQ(G->GetCells(1, 2), std::string(B) == "book.xls" ? "1" : "True") << B;

    // With SaveFixedCells the block starts at (0, 0); the fixed cells stay fixed where they fit.
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->ImportExcelFile(Book(B));
    EXPECT_EQ(G->GetColCount(), 2) << B;
    EXPECT_EQ(G->GetRowCount(), 2) << B;
    EXPECT_EQ(G->GetCells(0, 0), "b2") << B;
    EXPECT_EQ(G->GetCells(1, 1), "42") << B;
    EXPECT_EQ(G->GetFixedRows(), 1) << B;
  }
}

TEST_F(SheetImportTest, NamedSheetAndValueTexts) {
  for (const char* B : Books) {
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->ImportExcelSheet(Book(B), "Types");
    EXPECT_EQ(G->GetColCount(), 3) << B;
    EXPECT_EQ(G->GetRowCount(), 2) << B;
    EXPECT_EQ(G->GetCells(0, 0), DateToStr(EncodeDate(2024, 3, 5))) << B;
    if (std::string(B) != "book.xls") EXPECT_EQ(G->GetCells(1, 0), "3") << B;  // xlwt stores no formula result
    EXPECT_EQ(G->GetCells(2, 0), "Gr\xC3\xBC\xC3\x9F" "e") << B;
    EXPECT_EQ(G->GetCells(0, 1), "two\r\nlines") << B;
    EXPECT_EQ(G->GetCells(1, 1), "") << B;

    G->ImportExcelSheet(Book(B), "First");
    EXPECT_EQ(G->GetColCount(), 1) << B;
    EXPECT_EQ(G->GetCells(0, 0), "first") << B;
  }
}

TEST_F(SheetImportTest, RefusedWorkbooksNameTheirReasonAndChangeNothing) {
  G->SetCells(1, 1, "keep");
  int Changed = 0;
  G->OnCellsChanged = [&](TObject*, TRect) { ++Changed; };
  const std::string Before = Snapshot(*G);
  struct Case {
    std::string Path, Sheet, Message;
  };
  const Case Cases[] = {
      {Book("book.xlsx"), "Nope", "Excel worksheet Nope not found"},
      {Book("book.ods"), "nope", "Excel worksheet nope not found"},
      {Book("book.xls"), "block", "Excel worksheet block not found"},
      {Dir + "/missing.xlsx", "", "Cannot open file " + Dir + "/missing.xlsx: No such file or directory"},
      {Write("text.xlsx", "just text, no workbook"), "", "Cannot read workbook " + Dir + "/text.xlsx: "},
      {Write("broken.xlsx", "PK\x03\x04 truncated zip"), "", "Cannot read workbook " + Dir + "/broken.xlsx: "},
      {Write("broken.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0')), "",
       "Cannot read workbook " + Dir + "/broken.xls: "},
  };
  for (const Case& C : Cases) {
    try {
      G->ImportExcelSheet(C.Path, C.Sheet);
      ADD_FAILURE() << C.Path;
    } catch (const EAdvGridError& E) {
      const std::string M = E.what();
      EXPECT_EQ(M.substr(0, C.Message.size()), C.Message) << M;
      if (C.Message.back() == ' ') EXPECT_GT(M.size(), C.Message.size()) << "no reason: " << M;
    }
    EXPECT_EQ(Snapshot(*G), Before) << C.Path;
  }
  // However the import ends, the grid's dependants hear of it.
  EXPECT_EQ(Changed, static_cast<int>(std::size(Cases)));
}

}  // namespace
