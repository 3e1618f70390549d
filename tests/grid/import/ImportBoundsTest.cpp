// Hostile files at the imports: workbooks that unpack or repeat into far more than any real sheet,
// named pipes and folders in place of files, and cell text that is not UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "grid/import/ImportTestSupport.h"
#include "platform/xml/XMLDoc.h"
#include "grid/import/WorkbookBuilder.h"

namespace {

class ImportBoundsTest : public ImportTest {
 protected:
  struct TRefusal {
    const char* Name;
    std::string Bytes, Reason;
  };
  // Each file is refused with its reason and leaves the grid as it was; a ".csv" goes to the CSV
  // import, any other to the workbook import.
  void ExpectRefused(const std::vector<TRefusal>& Cases) {
    const std::string Before = Snapshot(*G);
    for (const TRefusal& C : Cases) {
      const std::string P = Write(C.Name, C.Bytes);
      const bool Csv = P.size() > 4 && P.compare(P.size() - 4, 4, ".csv") == 0;
      try {
        if (Csv) G->ImportCsvFile(P);
        else G->ImportExcelFile(P);
        ADD_FAILURE() << C.Name << " was imported";
      } catch (const EAdvGridError& E) {
        EXPECT_EQ(std::string(E.what()), (Csv ? "Cannot read CSV file " : "Cannot read workbook ") + P + ": " + C.Reason);
      }
      EXPECT_EQ(Snapshot(*G), Before) << C.Name;
    }
  }
};
using workbook::OdsParts;
using workbook::XlsxParts;
using workbook::Zip;

// One row of one cell "x", repeated down and across.
std::string Row(int Rows, int Cols) {
  return "<table:table-row table:number-rows-repeated=\"" + std::to_string(Rows) + "\"><table:table-cell office:value-type=\"string\" "
         "table:number-columns-repeated=\"" + std::to_string(Cols) + "\"><text:p>x</text:p></table:table-cell></table:table-row>";
}

// A row element of N attributes.
std::string ManyAttributesRow(int N) {
  std::string S = "<table:table-row";
  for (int I = 0; I < N; ++I) S += " a" + std::to_string(I) + "=\"v\"";
  return S + "/>";
}
const std::string ManyAttributesReason = "XML error in content.xml, line 1: the start tag of <table:table-row> holds more than " +
                                         std::to_string(MaxXMLAttributes) + " attributes, the most one start tag may hold";

TEST_F(ImportBoundsTest, WorkbookBombsAreRefusedAndChangeNothing) {
  G->SetCells(1, 1, "keep");
  const std::string Cell = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";

  // A sheet part whose headers claim 200 MB.
  auto Claimed = XlsxParts(Cell, "<si><t>x</t></si>");
  Claimed.back().ClaimedSize = 200u << 20;
  // A part whose central directory claims 1.9 GB packed in a file of a few hundred bytes.
  auto Packed = XlsxParts(Cell, "<si><t>x</t></si>");
  Packed[1].ClaimedPacked = 1920099679u;
  // A sheet part that truly unpacks to 100 MB (blanks inside the sheet element).
  auto Deflated = XlsxParts(Cell + std::string(100u << 20, ' '), "<si><t>x</t></si>");
  // One shared string of 1 MB used by 100 cells.
  std::string Rows;
  for (int r = 1; r <= 100; ++r) Rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>0</v></c></row>";
  auto Shared = XlsxParts(Rows, "<si><t>" + std::string(1u << 20, 'a') + "</t></si>");
  // One cell of 1 KB repeated over 100 columns and 1,000 rows.
  auto Repeated = OdsParts(
      "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell office:value-type=\"string\" "
      "table:number-columns-repeated=\"100\"><text:p>" + std::string(1024, 'r') + "</text:p></table:table-cell></table:table-row>");

  ExpectRefused({
      {"claimed.xlsx", Zip(Claimed), "xl/worksheets/sheet1.xml unpacks to more than 64 MB"},
      {"packed.xlsx", Zip(Packed), Packed[1].Name + " claims more bytes than the file holds"},
      {"deflated.xlsx", Zip(Deflated), "xl/worksheets/sheet1.xml unpacks to more than 64 MB"},
      {"shared.xlsx", Zip(Shared), "the cells hold more than 64 MB of text"},
      {"repeated.ods", Zip(Repeated), "the cells hold more than 64 MB of text"},
      // A few hundred bytes whose repeat counts would make two million cells of one character, and
      // a whole sheet of them: weighed before they are expanded.
      {"cells.ods", Zip(OdsParts(Row(2000, 1000))), "the sheet has more than 1048576 cells"},
      {"sheet.ods", Zip(OdsParts(Row(1048576, 16384))), "the cells hold more than 64 MB of text"},
      // A row of 10,000 and of 40,000 attributes: refused before the parser spends the square of
      // their number on it.
      {"attributes.ods", Zip(OdsParts(ManyAttributesRow(10000))), ManyAttributesReason},
      {"more-attributes.ods", Zip(OdsParts(ManyAttributesRow(40000))), ManyAttributesReason},
  });

  // The same shapes within bounds import whole.
  auto Small = XlsxParts(Rows, "<si><t>" + std::string(1000, 'a') + "</t></si>");
  G->ImportExcelFile(Write("small.xlsx", Zip(Small)));
  EXPECT_EQ(G->GetRowCount(), 100);
  EXPECT_EQ(G->GetCells(0, 99), std::string(1000, 'a'));
}

// A CSV file is weighed as it is read, each row at its own width: a line of 100,000 fields before
// short ones imports in a few megabytes (not 3.2 MB for every short line), and only cells beyond
// the bound are refused.
TEST_F(ImportBoundsTest, CsvCellsAreWeighedRowByRowAtTheirOwnWidth) {
  G->SetCells(1, 1, "keep");
  std::string Empty;  // 48 MB of empty fields: 48 million cells
  const std::string Line = std::string(999, ',') + "\n";
  for (int i = 0; i < 48000; ++i) Empty += Line;
  ExpectRefused({{"empty-fields.csv", Empty, "the cells need more than 1024 MB"}});

  std::string Wide = "w";
  for (int i = 1; i < 100000; ++i) Wide += ",w";
  Wide += "\n";
  for (int i = 0; i < 200; ++i) Wide += "s,t\n";
  const std::string P = Write("wide.csv", Wide);
  for (int Run = 0; Run < 2; ++Run) {  // the second import meets a grid already 100,000 columns wide
    G->ImportCsvFile(P);
    ASSERT_EQ(G->GetColCount(), 100000) << Run;
    EXPECT_EQ(G->GetCells(99999, 0), "w");
    EXPECT_EQ(G->GetCells(1, 200), "t");
    const TStringGrid::TRowRef* Short = G->StoredRow(100);
    ASSERT_NE(Short, nullptr);
    EXPECT_LE(Short->Size, 8) << Run;
  }
}

// An import that fails after its checks (here an OnLoadCell handler) gives the grid back as it was
// and names the reason.
TEST_F(ImportBoundsTest, CsvImportThatFailsHalfwayLeavesTheGridAsItWas) {
  G->SetCells(1, 1, "keep");
  const std::string Before = Snapshot(*G);
  int Loaded = 0;
  G->OnLoadCell = [&](TObject*, int, int, std::string&) {
    if (++Loaded == 30) throw std::runtime_error("the handler gave up");
  };
  std::string Csv;
  for (int r = 0; r < 20; ++r) Csv += "a,b,c,d,e,f,g,h\n";
  const std::string P = Write("half.csv", Csv);
  try {
    G->ImportCsv(P, true, -1);
    ADD_FAILURE() << "imported";
  } catch (const EAdvGridError& E) {
    EXPECT_EQ(std::string(E.what()), "Cannot read CSV file " + P + ": the handler gave up");
  }
  EXPECT_EQ(Snapshot(*G), Before);
  // Nothing of the import comes back when the rows do.
  G->SetRowCount(40);
  G->SetColCount(10);
  EXPECT_EQ(G->GetCells(2, 10), "");

  // Over the grid's cells: they come back with their properties.
  G->SetRowCount(5);
  G->SetColCount(5);
  G->SetColors(1, 1, clRed);
  G->SetCells(2, 3, "also");
  const std::string Over = Snapshot(*G);
  Loaded = 0;
  EXPECT_THROW(G->ImportCsvFile(P), EAdvGridError);
  EXPECT_EQ(Snapshot(*G), Over);
  EXPECT_EQ(G->GetColors(1, 1), clRed);

  // A fixed footer row set aside comes back in its place, appending or not.
  G->SetFixedFooters(1);
  G->SetCells(1, 4, "total");
  G->SetColors(1, 4, clBlue);
  const std::string WithFooter = Snapshot(*G);
  for (bool Append : {false, true}) {
    Loaded = 0;
    EXPECT_THROW(G->ImportCsv(P, Append, -1), EAdvGridError);
    EXPECT_EQ(Snapshot(*G), WithFooter);
    EXPECT_EQ(G->GetColors(1, 4), clBlue);
  }
}

// The .xls reader allocates every sheet's stated range before it reads a cell, so the ranges are
// weighed first; records it would misread (and lose memory on) are refused as damaged.
TEST_F(ImportBoundsTest, XlsRangesAreWeighedBeforeTheyAreRead) {
  using workbook::Xls;
  using workbook::XlsDimensions;
  using workbook::XlsEnd;
  using workbook::XlsNumber;
  using workbook::XlsRecord;
  G->SetCells(1, 1, "keep");
  const std::string Cell = XlsNumber(0, 0, 1.5);
  // Fourteen bytes that, left behind by a record, read as a range of 131,097 rows and 99 columns.
  const std::string Stale("\x02\0\0\0\x19\0\x02\0\0\0\x63\0\0\0", 14);
  const std::string Full = XlsDimensions(65536, 256) + Cell + XlsEnd;
  // Two sheets listed, the second one's beginning record made a record of no known kind.
  std::string Unlisted = Xls({{"S1", XlsDimensions(256, 1) + Cell + XlsEnd}, {"S2", Cell + XlsEnd}});
  const std::string SheetBof("\x09\x08\x10\0\0\x06\x10\0", 8);
  Unlisted.replace(Unlisted.find(SheetBof, Unlisted.find(SheetBof) + 1), 2, "\x08\x08");
  // One shared string of 8,000 characters shown by 10,000 cells.
  std::string Shown = XlsDimensions(10000, 1);
  for (uint16_t R = 0; R < 10000; ++R) Shown += workbook::XlsStringCell(R, 0, 0);
  const std::string Strings = Xls({{"S", Shown + XlsEnd}}, std::nullopt, workbook::XlsStrings({std::string(8000, 's')}));
  std::string SelfLinked = Xls({{"S", Cell + XlsEnd}}).substr(0, 512) + std::string(512, '\0');
  for (size_t At : {0x30, 0x44, 0x48, 0x4C}) SelfLinked.replace(At, 4, At == 0x48 ? "\xFF\xFF\xFF\x7F" : std::string(4, '\0'));
  ExpectRefused({
      {"tall.xls", Xls({{"S", XlsDimensions(70000, 2) + Cell + XlsEnd}}), "a sheet spans 70000 rows and 2 columns, more than the format allows"},
      {"wide.xls", Xls({{"S", XlsDimensions(1, 300) + Cell + XlsEnd}}), "a sheet spans 1 rows and 300 columns, more than the format allows"},
      {"sheets.xls", Xls({{"S1", Full}, {"S2", XlsDimensions(65536, 65) + XlsEnd}}), "the sheets span more than 20971520 cells"},
      // The shape a fuzzer found: an empty second range record, read with the bytes before it.
      {"stale.xls", Xls({{"S", XlsDimensions(1, 1) + XlsRecord(0x00EF, Stale) + XlsRecord(0x0200) + XlsEnd}}), "damaged workbook records"},
      {"twice.xls", Xls({{"S", XlsDimensions(1, 1) + Cell + XlsDimensions(1000, 100) + XlsEnd}}), "damaged workbook records"},
      {"unended.xls", Xls({{"S", XlsDimensions(1000, 100) + Cell}}), "damaged workbook records"},
      // An older version's beginning record inside a sheet.
      {"nested.xls", Xls({{"S", XlsDimensions(1, 1) + XlsRecord(0x0009, std::string(4, '\0')) + Cell + XlsEnd}}), "damaged workbook records"},
      {"unlisted.xls", Unlisted, "damaged workbook records"},
      // A compound file whose sector table goes on through a sector that names itself as the next:
      // read as it says, its directory would repeat that sector 16 million times.
      {"loop.xls", SelfLinked, "damaged compound document"},
      // The reader takes a stream of 4 KB from its sectors whatever mini stream cutoff the header states,
      {"cutoff.xls", Xls({{"S", XlsDimensions(1000, 100) + Cell}}).replace(0x38, 4, "\0\0\0\xFF", 4), "damaged workbook records"},
      // ... and a stream under 4 KB from its sectors when it is not in the mini stream, up to the end
      // of the sector its size ends in.
      {"sectors.xls", Xls({{"S", XlsDimensions(1000, 100) + Cell}}, 100), "damaged workbook records"},
      {"strings.xls", Strings, "the cells hold more than 64 MB of text"},
  });

  // One full sheet beside a small one imports, however small the file.
  const std::string P = Write("full.xls", Xls({{"S1", Full}, {"S2", XlsDimensions(2, 2) + Cell + XlsNumber(1, 1, 7) + XlsEnd}}));
  G->ImportExcelSheet(P, "S1");
  EXPECT_EQ(G->GetCells(0, 0), "1.5");
  G->ImportExcelSheet(P, "S2");
  EXPECT_EQ(G->GetCells(1, 1), "7");
}

// A named pipe or a folder in place of the file: refused at once, never waited on.
TEST_F(ImportBoundsTest, PipesAndFoldersAreRefusedWithoutOpeningThem) {
  const std::string Fifo = Dir + "/pipe";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  // Should an import wait in open() for a writer, this writer lets it go (and the test fail).
  std::atomic<bool> Done{false}, Released{false};
  std::thread Watch([&] {
    while (!Done) {
      const int Fd = open(Fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (Fd >= 0) {
        Released = true;
        close(Fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  G->SetCells(1, 1, "keep");
  const std::string Before = Snapshot(*G);
  for (const std::string& P : {Fifo, Dir}) {
    EXPECT_THROW(G->ImportCsvFile(P), EAdvGridError) << P;
    try {
      G->ImportExcelFile(P);
      ADD_FAILURE() << P;
    } catch (const EAdvGridError& E) {
      const std::string Why = P == Fifo ? "It is a named pipe, not a file" : "Is a directory";
      EXPECT_EQ(std::string(E.what()), "Cannot open file " + P + ": " + Why);
    }
    EXPECT_EQ(Snapshot(*G), Before) << P;
  }
  Done = true;
  Watch.join();
  EXPECT_FALSE(Released) << "an import opened the pipe";
}

// Bytes that are not UTF-8 become U+FFFD; the rest of the cell stays.
TEST_F(ImportBoundsTest, InvalidUtf8InAnXlsxCellBecomesReplacementCharacters) {
  const std::string Rows =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"str\"><f>A1</f><v>in\xC3line</v></c>"
      "<c r=\"C1\" t=\"s\"><v>1</v></c></row>";
  G->ImportExcelFile(Write("bad.xlsx", Zip(XlsxParts(Rows, "<si><t>ab\xFF\xFE" "cd</t></si><si><t>Gr\xC3\xBC\xC3\x9F" "e</t></si>"))));
  EXPECT_EQ(G->GetCells(0, 0), "ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd");
  EXPECT_EQ(G->GetCells(1, 0), "in\xEF\xBF\xBDline");
  EXPECT_EQ(G->GetCells(2, 0), "Gr\xC3\xBC\xC3\x9F" "e");
}

// A formula result on a sheet that is not the last one: the list of sheets has grown since.
TEST_F(ImportBoundsTest, FormulaResultsOnEverySheet) {
  const std::string Formula = "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>1&amp;2</f><v>12</v></c></row>";
  const std::vector<std::string> Sheets(3, Formula);
  const std::string P = Write("formulas.xlsx", Zip(XlsxParts(Sheets)));
  for (const char* S : {"S1", "S2", "S3"}) {
    G->ImportExcelSheet(P, S);
    EXPECT_EQ(G->GetCells(0, 0), "12") << S;
  }
}

}  // namespace

// The results stored with .xls formulas are read from the sheet's own records, each within its
// record and its sheet's range: a string that claims more characters than its records hold, a
// wide string cut inside a character, a string continued in the next record, a formula outside
// the range, short records, a string record that follows no formula. Each sheet also holds
// formulas whose results read as stored.
TEST_F(ImportBoundsTest, XlsFormulaResultsAreReadWithinTheirRecords) {
  using workbook::Le;
  auto Formula = [](uint16_t Row, uint16_t Col, const std::string& Result) {
    std::string Tail;
    Le(Tail, 0, 2);  // flags
    Le(Tail, 0, 4);
    Le(Tail, 0, 2);  // no tokens
    return workbook::XlsCell(0x0006, Row, Col, Result + Tail);
  };
  auto Number = [](double V) {
    char D[8];
    std::memcpy(D, &V, 8);
    return std::string(D, 8);
  };
  auto Special = [](uint8_t Kind, uint8_t Value) { return std::string{char(Kind), 0, char(Value), 0, 0, 0, '\xFF', '\xFF'}; };
  auto Text = [](uint16_t Count, uint8_t Flags, const std::string& Chars) {
    std::string B;
    Le(B, Count, 2);
    Le(B, Flags, 1);
    return workbook::XlsRecord(0x0207, B + Chars);
  };
  const std::string Str = Special(0, 0);
  const struct {
    const char* Name;
    std::string Records;
    std::vector<std::string> Cells;  // "column,row=text" of every cell holding text
  } Cases[] = {
      {"kinds", Formula(0, 0, Number(2.5)) + Formula(0, 1, Special(1, 1)) + Formula(0, 2, Special(2, 0x07)) + Formula(1, 0, Special(3, 0)) +
                    Formula(1, 1, Str) + Text(2, 0, "ab"),
       {"0,0=" + FloatToStr(2.5), "1,0=True", "2,0=#DIV/0!", "1,1=ab"}},
      {"claims more", Formula(0, 0, Str) + Text(65535, 0, "abc") + Formula(1, 2, Number(4)), {"0,0=abc", "2,1=4"}},
      {"wide cut", Formula(0, 0, Str) + Text(3, 1, std::string("a\0b\0c", 5)) + Formula(1, 2, Number(4)), {"0,0=ab", "2,1=4"}},
      {"continued", Formula(0, 0, Str) + Text(6, 0, "abc") + workbook::XlsRecord(0x003C, std::string("\1d\0e\0f\0", 7)) + Formula(1, 2, Number(4)),
       {"0,0=abcdef", "2,1=4"}},
      {"empty continue", Formula(0, 0, Str) + Text(6, 0, "abc") + workbook::XlsRecord(0x003C) + Formula(1, 2, Number(4)), {"0,0=abc", "2,1=4"}},
      {"outside", Formula(0, 0, Number(1)) + Formula(5, 0, Number(9)) + Formula(0, 200, Str) + Text(1, 0, "z") + Formula(1, 2, Number(4)),
       {"0,0=1", "2,1=4"}},
      // (The used range begins at the first cell that holds a value.)
      {"short", workbook::XlsCell(0x0006, 0, 0, "\1\2") + Formula(1, 2, Number(4)) + Text(1, 0, "z"), {"0,0=4"}},
      {"short string", Formula(0, 0, Str) + workbook::XlsRecord(0x0207, "\5") + Formula(1, 2, Number(4)), {"0,0=4"}},
      {"no formula", Text(1, 0, "z") + Formula(1, 2, Number(4)), {"0,0=4"}},
      {"between", Formula(0, 0, Str) + workbook::XlsNumber(0, 1, 3) + Text(1, 0, "z") + Formula(1, 2, Number(4)), {"0,0=3", "1,1=4"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    G = std::make_unique<TAdvStringGrid>(nullptr);
    G->ImportExcelFile(Write("formulas.xls", workbook::Xls({{"S", workbook::XlsDimensions(2, 3) + C.Records + workbook::XlsEnd}})));
    std::vector<std::string> Cells;
    for (int r = 0; r < G->GetRowCount(); ++r)
      for (int c = 0; c < G->GetColCount(); ++c)
        if (!G->GetCells(c, r).empty()) Cells.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + G->GetCells(c, r));
    EXPECT_EQ(Cells, C.Cells);
    EXPECT_LE(G->GetRowCount(), 2);
    EXPECT_LE(G->GetColCount(), 3);
  }
}
