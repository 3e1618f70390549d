// Spreadsheet import of the small workbooks in tests/fixtures/grid/workbooks (written by our
// make_workbooks.py): the active sheet, a named sheet, used-range placement with and without the
// fixed cells, value texts, and files that are refused with their reason and without a change.
#include <string>
#include <vector>

#include "grid/import/ImportTestSupport.h"
#include "grid/import/WorkbookBuilder.h"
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

// Two cells far apart: the grid takes the range between them, in which every cell it held is
// emptied and only the sheet's two cells hold text. Every cell of the range goes through
// OnLoadCell, in row order, the empty ones as ""; the fixed cells and the cells' properties stay.
TEST_F(SheetImportTest, CellsFarApartFillTheirRangeAndEachIsLoaded) {
  const std::string Last = "<table:table-cell office:value-type=\"string\"><text:p>last</text:p></table:table-cell>";
  const struct {
    const char* Name;
    std::string Bytes;
  } Files[] = {
      {"far.xlsx", workbook::Zip(workbook::XlsxParts("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>first</t></is></c></row>"
                                                     "<row r=\"5000\"><c r=\"KN5000\" t=\"inlineStr\"><is><t>last</t></is></c></row>"))},
      {"far.ods", workbook::Zip(workbook::OdsParts(
                      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>first</text:p></table:table-cell>"
                      "</table:table-row><table:table-row table:number-rows-repeated=\"4998\"><table:table-cell/></table:table-row>"
                      "<table:table-row><table:table-cell table:number-columns-repeated=\"299\"/>" + Last + "</table:table-row>"))},
  };
  for (const auto& F : Files) {
    SCOPED_TRACE(F.Name);
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->SetSaveFixedCells(false);
    G->SetColCount(10);
    G->SetRowCount(10);
    G->SetCells(0, 3, "row head");
    G->SetCells(4, 0, "column head");
    G->SetCells(2, 2, "old");
    G->SetCells(9, 9, "old too");
    G->SetColors(3, 3, clRed);
    std::vector<std::string> Loaded;
    size_t Calls = 0, InOrder = 0;
    int LastC = 0, LastR = 0;
    G->OnLoadCell = [&](TObject*, Integer C, Integer R, std::string& V) {
      if (++Calls == 1 || R > LastR || (R == LastR && C > LastC)) ++InOrder;
      LastC = C, LastR = R;
      if (!V.empty()) Loaded.push_back(std::to_string(C) + "," + std::to_string(R) + "=" + V);
    };
    G->ImportExcelFile(Write(F.Name, F.Bytes));
    EXPECT_EQ(G->GetColCount(), 301);
    EXPECT_EQ(G->GetRowCount(), 5001);
    EXPECT_EQ(Calls, 300u * 5000u);
    EXPECT_EQ(InOrder, Calls);
    EXPECT_EQ(Loaded, (std::vector<std::string>{"1,1=first", "300,5000=last"}));
    std::vector<std::string> Texts;
    G->ForStoredRows(0, G->GetRowCount(), [&](int R, const TStringGrid::TRowRef* Row) {
      for (int C = 0; Row && C < Row->Size; ++C)
        if (!Row->Cells[C].Text.empty()) Texts.push_back(std::to_string(C) + "," + std::to_string(R) + "=" + Row->Cells[C].Text.Str());
    });
    EXPECT_EQ(Texts, (std::vector<std::string>{"4,0=column head", "1,1=first", "0,3=row head", "300,5000=last"}));
    EXPECT_EQ(G->GetColors(3, 3), clRed);
  }
}

// A grid whose own LoadCell takes the cells: it too sees every one.
class TOwnLoadGrid : public TAdvStringGrid {
 public:
  TOwnLoadGrid() : TAdvStringGrid(nullptr) {}
  void LoadCell(Integer ACol, Integer ARow, const std::string& Value) override {
    Seen.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + "=" + Value);
    TAdvStringGrid::LoadCell(ACol, ARow, Value.empty() ? "-" : Value);
  }
  std::vector<std::string> Seen;
};

// A sheet holding only A1 and C3, in each format: a load handler (OnLoadCell, or the grid's own
// LoadCell) sees all nine cells of the used range in row order, the seven empty ones as "", and
// what it gives them is what the grid holds.
TEST_F(SheetImportTest, LoadHandlerSeesEveryCellOfTheUsedRange) {
  const std::string Cell = "<table:table-cell office:value-type=\"string\"><text:p>";
  const std::string End = "</text:p></table:table-cell>";
  const struct {
    const char* Name;
    std::string Bytes;
  } Files[] = {
      {"sparse.xlsx", workbook::Zip(workbook::XlsxParts("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a1</t></is></c></row>"
                                                        "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>c3</t></is></c></row>"))},
      {"sparse.ods", workbook::Zip(workbook::OdsParts("<table:table-row>" + Cell + "a1" + End + "</table:table-row><table:table-row/>"
                                                      "<table:table-row><table:table-cell table:number-columns-repeated=\"2\"/>" + Cell +
                                                      "c3" + End + "</table:table-row>"))},
      {"sparse.xls", workbook::Xls({{"S", workbook::XlsDimensions(3, 3) + workbook::XlsStringCell(0, 0, 0) +
                                              workbook::XlsStringCell(2, 2, 1) + workbook::XlsEnd}},
                                   std::nullopt, workbook::XlsStrings({"a1", "c3"}))},
  };
  const std::vector<std::string> Every = {"0,0=a1", "1,0=", "2,0=", "0,1=", "1,1=", "2,1=", "0,2=", "1,2=", "2,2=c3"};
  for (const auto& F : Files) {
    SCOPED_TRACE(F.Name);
    const std::string P = Write(F.Name, F.Bytes);
    std::vector<std::string> Seen;
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->OnLoadCell = [&](TObject*, Integer C, Integer R, std::string& V) {
      Seen.push_back(std::to_string(C) + "," + std::to_string(R) + "=" + V);
      if (V.empty()) V = "filled";
    };
    G->ImportExcelFile(P);
    EXPECT_EQ(Seen, Every);
    EXPECT_EQ(G->GetCells(1, 1), "filled");
    EXPECT_EQ(G->GetCells(2, 2), "c3");

    TOwnLoadGrid Own;
    Own.ImportExcelFile(P);
    EXPECT_EQ(Own.Seen, Every);
    EXPECT_EQ(Own.GetCells(2, 0), "-");
  }
}

TEST_F(SheetImportTest, NamedSheetAndValueTexts) {
  for (const char* B : Books) {
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->ImportExcelSheet(Book(B), "Types");
    EXPECT_EQ(G->GetColCount(), 3) << B;
    EXPECT_EQ(G->GetRowCount(), 2) << B;
    EXPECT_EQ(G->GetCells(0, 0), DateToStr(EncodeDate(2024, 3, 5))) << B;
    if (std::string(B) != "book.xls") {  // xlwt stores no formula result
      EXPECT_EQ(G->GetCells(1, 0), "3") << B;
    }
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
      if (C.Message.back() == ' ') {
        EXPECT_GT(M.size(), C.Message.size()) << "no reason: " << M;
      }
    }
    EXPECT_EQ(Snapshot(*G), Before) << C.Path;
  }
  // However the import ends, the grid's dependants hear of it.
  EXPECT_EQ(Changed, static_cast<int>(std::size(Cases)));
}

// A workbook of many sheets: each sheet found by its name brings its own cells and used range;
// without a name the active sheet comes, the first when the file names none or one past the last.
// Two .xls sheets of one name: the later one.
TEST_F(SheetImportTest, EachSheetOfManyImportsByItsName) {
  using namespace workbook;
  constexpr int N = 12;
  // Sheet i holds i + 1 in column B of row i % 3 + 1 (0-based), so its range is 1 x 1 at a place of its own.
  std::vector<std::pair<std::string, std::string>> XlsSheets, OdsTables;
  std::vector<std::string> XlsxSheets;
  for (int I = 0; I < N; ++I) {
    const int Row = I % 3 + 1;
    XlsSheets.push_back({"S" + std::to_string(I + 1), XlsDimensions(Row + 1, 2) + XlsNumber(Row, 1, I + 1) + XlsEnd});
    XlsxSheets.push_back("<row r=\"" + std::to_string(Row + 1) + "\"><c r=\"B" + std::to_string(Row + 1) + "\"><v>" +
                         std::to_string(I + 1) + "</v></c></row>");
    std::string Rows;
    for (int R = 0; R < Row; ++R) Rows += "<table:table-row><table:table-cell/></table:table-row>";
    OdsTables.push_back({"S" + std::to_string(I + 1), Rows + "<table:table-row><table:table-cell/><table:table-cell "
                                                      "office:value-type=\"float\" office:value=\"" + std::to_string(I + 1) +
                                                      "\"/></table:table-row>"});
  }
  auto Duplicated = XlsSheets;
  Duplicated[3].first = Duplicated[9].first = "Twice";
  struct Case {
    const char* File;
    std::string Bytes, Sheet;
    int Expected;  // the sheet's own value
  };
  std::vector<Case> Cases;
  const std::pair<const char*, std::string> Books[] = {
      {"many.xls", Xls(XlsSheets)}, {"many.xlsx", Zip(XlsxParts(XlsxSheets))}, {"many.ods", Zip(OdsParts(OdsTables))}};
  for (const auto& [File, Bytes] : Books) {
    for (int I = 0; I < N; ++I) Cases.push_back({File, Bytes, "S" + std::to_string(I + 1), I + 1});
    Cases.push_back({File, Bytes, "", 1});
  }
  Cases.push_back({"active.xls", Xls(XlsSheets, std::nullopt, XlsWindow(7)), "", 8});
  Cases.push_back({"active.xls", Xls(XlsSheets, std::nullopt, XlsWindow(7)), "S3", 3});
  Cases.push_back({"past.xls", Xls(XlsSheets, std::nullopt, XlsWindow(N)), "", 1});
  Cases.push_back({"twice.xls", Xls(Duplicated), "Twice", 10});
  Cases.push_back({"twice.xls", Xls(Duplicated), "S5", 5});
  for (const Case& C : Cases) {
    G->ImportExcelSheet(Write(C.File, C.Bytes), C.Sheet);
    EXPECT_EQ(G->GetColCount(), 1) << C.File << " " << C.Sheet;
    EXPECT_EQ(G->GetRowCount(), 1) << C.File << " " << C.Sheet;
    EXPECT_EQ(G->GetCells(0, 0), std::to_string(C.Expected)) << C.File << " " << C.Sheet;
  }
  for (const auto& [File, Bytes] : Books) {
    EXPECT_THROW(G->ImportExcelSheet(Write(File, Bytes), "S" + std::to_string(N + 1)), EAdvGridError) << File;
  }
}

// Every cell form of an .xlsx sheet reaches the grid: inline strings (plain, in rich runs, with a
// phonetic guide that is not part of the text), shared strings in runs, numbers and Booleans, ISO
// dates, error values, string results with and without a formula, in rows with and without cell
// references.
TEST_F(SheetImportTest, XlsxInlineStringsAndRichRunsImportWithEveryOtherCell) {
  auto Inline = [](const std::string& Ref, const std::string& Is) {
    return "<c" + (Ref.empty() ? std::string() : " r=\"" + Ref + "\"") + " t=\"inlineStr\"><is>" + Is + "</is></c>";
  };
  const std::string Rows =
      "<row r=\"1\">" + Inline("A1", "<t>hello</t>") + "<c r=\"B1\"><v>5</v></c>" +
      Inline("C1", "<r><t>ri</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ch </t></r>") +
      "<c r=\"D1\" t=\"b\"><v>1</v></c></row>"
      "<row>" + Inline("", "<t>no ref</t>") + "<c><v>7</v></c>" + Inline("", "<t>x</t><rPh sb=\"0\" eb=\"1\"><t>guide</t></rPh>") +
      "<c t=\"s\"><v>0</v></c></row>"
      "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>1</v></c>" + Inline("B4", "<t>two&#10;lines</t>") + Inline("C4", "<t/>") +
      "<c r=\"D4\" t=\"s\"><v>2</v></c></row>"
      "<row r=\"5\"><c r=\"A5\" t=\"d\"><v>2024-03-05T13:45:00</v></c><c r=\"B5\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"C5\" t=\"str\"><v>no formula</v></c><c r=\"D5\" t=\"str\"><f>1&amp;2</f><v>12</v></c></row>";
  G->ImportExcelFile(Write("inline.xlsx", workbook::Zip(workbook::XlsxParts(Rows, "<si><r><t>sh</t></r><r><t>ared</t></r></si><si><t/></si><si><r><t>X</t></r><r><t/></r></si>"))));
  const std::string Date = DateTimeToStr(EncodeDate(2024, 3, 5) + (13 * 3600 + 45 * 60) / 86400.0);
  const std::string Expected[5][4] = {
      {"hello", "5", "rich ", "True"},
      {"no ref", "7", "x", "shared"},
      {"", "", "", ""},
      {"", "two\r\nlines", "", "X"},  // an empty shared string, and an empty run, add nothing
      {Date, "#N/A", "no formula", "12"},
  };
  ASSERT_EQ(G->GetColCount(), 4);
  ASSERT_EQ(G->GetRowCount(), 5);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(G->GetCells(c, r), Expected[r][c]) << c << "," << r;

  // A sheet of inline strings alone is no empty sheet.
  G->ImportExcelFile(Write("only.xlsx", workbook::Zip(workbook::XlsxParts("<row r=\"2\">" + Inline("C2", "<t>a</t>") + Inline("D2", "<t>b</t>") + "</row>"))));
  EXPECT_EQ(G->GetColCount(), 2);
  EXPECT_EQ(G->GetRowCount(), 1);
  EXPECT_EQ(G->GetCells(0, 0), "a");
  EXPECT_EQ(G->GetCells(1, 0), "b");
}

// A time cell is a time of day, not a time on the calendar's first day; a duration of a day or
// more keeps its hours; a date-time keeps both.
TEST_F(SheetImportTest, OdsTimesImportAsTimes) {
  auto Cell = [](const std::string& Attrs) { return "<table:table-cell " + Attrs + "><text:p>shown</text:p></table:table-cell>"; };
  G->ImportExcelFile(Write("times.ods", workbook::Zip(workbook::OdsParts(
      "<table:table-row>" + Cell("office:value-type=\"time\" office:time-value=\"PT13H45M00S\"") +
      Cell("office:value-type=\"time\" office:time-value=\"PT36H05M09S\"") +
      Cell("office:value-type=\"date\" office:date-value=\"2024-03-05T13:45:00\"") + "</table:table-row>"))));
  EXPECT_EQ(G->GetCells(0, 0), TimeToStr((13 * 3600 + 45 * 60) / 86400.0));
  EXPECT_EQ(G->GetCells(1, 0), "36:05:09");
  EXPECT_EQ(G->GetCells(2, 0), DateTimeToStr(EncodeDate(2024, 3, 5) + (13 * 3600 + 45 * 60) / 86400.0));
}

// A cell's comment and a shape anchored in it have paragraphs of their own: the cell holds its
// own text only, before or after them.
TEST_F(SheetImportTest, OdsCellsHoldTheirOwnTextOnly) {
  const std::string Comment =
      "<office:annotation xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>me</dc:creator>"
      "<text:p>a comment</text:p><text:p>two lines</text:p></office:annotation>";
  const std::string Shape =
      "<draw:frame xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"><draw:text-box>"
      "<text:p>in a shape</text:p></draw:text-box></draw:frame>";
  const std::string EmptyComment = "<office:annotation/>";
  auto Cell = [](const std::string& Inside) { return "<table:table-cell office:value-type=\"string\">" + Inside + "</table:table-cell>"; };
  G->ImportExcelFile(Write("comments.ods", workbook::Zip(workbook::OdsParts(
      "<table:table-row>" + Cell(Comment + "<text:p>value</text:p>") + Cell("<text:p>first</text:p>" + Comment + "<text:p>second</text:p>") +
      Cell(Shape + "<text:p>x</text:p>") + Cell(EmptyComment + "<text:p>y</text:p>") +
      "<table:table-cell office:value-type=\"float\" office:value=\"2\">" + Comment + "<text:p>2</text:p></table:table-cell>" +
      Cell(Comment) + Cell("<text:p>after</text:p>") + "</table:table-row>"))));
  EXPECT_EQ(G->GetCells(0, 0), "value");
  EXPECT_EQ(G->GetCells(1, 0), "first\r\nsecond");
  EXPECT_EQ(G->GetCells(2, 0), "x");
  EXPECT_EQ(G->GetCells(3, 0), "y");
  EXPECT_EQ(G->GetCells(4, 0), "2");
  EXPECT_EQ(G->GetCells(5, 0), "");
  EXPECT_EQ(G->GetCells(6, 0), "after");
}

}  // namespace

namespace {

// Numbers as the sheet part stores them: with blanks around them (as some writers pad them), a
// formula without a result, a formula whose result has blanks; no cell shows a text the file does
// not hold.
TEST_F(SheetImportTest, XlsxNumbersAsTheFileStoresThem) {
  const struct {
    const char* Cell;
    std::string Expected;
  } Cases[] = {
      {"<c r=\"B1\"><v> 41</v></c>", "41"},
      {"<c r=\"B1\" t=\"n\"><v> -7 </v></c>", "-7"},
      {"<c r=\"B1\"><f>B1/C1</f></c>", ""},
      {"<c r=\"B1\"><f>B1/C1</f><v></v></c>", ""},
      {"<c r=\"B1\"><f>B1+1</f><v> 42 </v></c>", "42"},
      {"<c r=\"B1\"><v> 4x </v></c>", "4x"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Cell);
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->ImportExcelFile(Write("numbers.xlsx", workbook::Zip(workbook::XlsxParts("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>" +
                                                                              std::string(C.Cell) + "</row>"))));
    EXPECT_EQ(G->GetCells(0, 0), "a");
    EXPECT_EQ(G->GetCells(1, 0), C.Expected);
  }
}

}  // namespace
