// Awkward cell texts through every road that carries cells in or out of the grid: the clipboard
// text, the cell stream, the text stream, a CSV file, and workbooks written here in each cell form
// their formats have. Every cell comes back byte for byte, or the road's table says what it gives
// instead and why it cannot carry the text.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvUtil.h"
#include "grid/import/ImportTestSupport.h"
#include "grid/import/WorkbookBuilder.h"
#include "platform/framework/Clipbrd.h"

namespace {

struct TText {
  const char* Name;
  std::string Cell;  // as stored in the grid
};

const std::vector<TText>& Texts() {
  static const std::vector<TText> T = {
      {"plain", "plain"},
      {"tab", "a\tb"},
      {"cr", "a\rb"},
      {"lf", "a\nb"},
      {"crlf", "a\r\nb"},
      {"tab and crlf", "a\tb\r\nc"},
      {"quotes", "say \"hi\", \"\"twice\"\""},
      {"quoted", "\"all\""},
      {"bar backslash", "|\\server"},  // stored, this is the wide form: its text is what it decodes to
      {"wide U+0D41", EncodeWideCellText(u"\u0D41x")},
      {"equals", "=A1+1"},
      {"leading zeros", "007"},
      {"combining marks", "e\xCC\x81 a\xCC\x8A\xCC\x81 \xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7"},
      {"long", std::string(40000, 'x') + "end"},
      {"nul", std::string("b\0c", 3)},
      {"blanks around", "  a b  "},
      {"markup", "<b>x</b> &amp; &#65; <br>"},
      {"backslash", "C:\\dir\\"},
      {"brace backslash", "x{\\b} y\tz"},
      {"brace backslash, line break at end", "x{\\b}\r\n"},
      {"brace backslash, not utf-8", "x{\\b}\xE9"},
      {"percent", "100% %s %d %%"},
      {"lone cr at end", "a\r"},
      {"line break at end", "a\r\n"},
      {"non-ascii", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"bom", "\xEF\xBB\xBFx"},
      {"not utf-8", "a\xFF\xC3 b\x80"},
      {"empty", ""},
  };
  return T;
}

// What a road gives for a text it cannot carry, and why.
struct TLoss {
  std::string Gives, Why;
};
using TLosses = std::map<std::string, TLoss>;

class RoundTripTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    ResetClipboard();
    G->SetSaveFixedCells(false);
  }
  void TearDown() override {
    ResetClipboard();
    ImportTest::TearDown();
  }
  // Each text in column 1 of its own row, labelled in column 0 so that no row is empty.
  static void Fill(TAdvStringGrid& Grid) {
    Grid.SetColCount(3);
    Grid.SetRowCount(static_cast<int>(Texts().size()) + 1);
    for (size_t i = 0; i < Texts().size(); ++i) {
      Grid.SetCells(1, static_cast<int>(i) + 1, "r" + std::to_string(i));
      Grid.SetCells(2, static_cast<int>(i) + 1, Texts()[i].Cell);
    }
  }
  // Every text came back in column Col of row FirstRow + i, or as the road's table says.
  static void Expect(const char* Road, TAdvStringGrid& Grid, int Col, int FirstRow, const TLosses& Losses) {
    for (size_t i = 0; i < Texts().size(); ++i) {
      const TText& T = Texts()[i];
      auto L = Losses.find(T.Name);
      const std::string Want = L == Losses.end() ? T.Cell : L->second.Gives;
      const std::string Got = Grid.GetCells(Col, FirstRow + static_cast<int>(i));
      EXPECT_TRUE(Got == Want) << Road << ": " << T.Name << (L == Losses.end() ? "" : " (" + L->second.Why + ")")
                               << "\n  got  " << Shown(Got) << "\n  want " << Shown(Want);
    }
    for (const auto& [Name, Loss] : Losses) {
      bool Known = false;
      for (const TText& T : Texts()) Known |= Name == T.Name;
      EXPECT_TRUE(Known) << Road << ": " << Name;
    }
  }
  // A text for a failure message: escaped, long ones cut.
  static std::string Shown(const std::string& S) {
    std::string R;
    for (unsigned char C : S.substr(0, 80)) {
      if (C < 0x20 || C == 0x7F) {
        char B[8];
        std::snprintf(B, sizeof B, "\\x%02X", C);
        R += B;
      } else {
        R += static_cast<char>(C);
      }
    }
    return R + (S.size() > 80 ? "... (" + std::to_string(S.size()) + " bytes)" : "");
  }
  static std::string Decoded(const std::string& Cell) { return UTF8Encode(DecodeWideCellText(Cell)); }
};

TEST_F(RoundTripTest, ClipboardText) {
  Fill(*G);
  G->SetSelection(TGridRect{1, 1, 2, static_cast<int>(Texts().size())});
  G->CopyToClipboard();
  TAdvStringGrid B(nullptr);
  B.SetColCount(3);
  B.SetRowCount(static_cast<int>(Texts().size()) + 1);
  B.SetOptions(B.GetOptions() + TGridOptions{goEditing});
  B.PasteTextAt(1, 1, Clipboard()->GetAsText());
  const std::string Breaks = "a line break is copied as LF inside a quoted field and pastes as the grid's CR LF";
  Expect("clipboard", B, 2, 1,
         {{"cr", {"a\r\nb", Breaks}},
          {"lf", {"a\r\nb", Breaks}},
          {"lone cr at end", {"a\r\n", Breaks}},
          {"bar backslash", {Decoded("|\\server"), "a wide cell is copied as its text"}},
          {"wide U+0D41", {Decoded(EncodeWideCellText(u"\u0D41x")), "a wide cell is copied as its text"}},
          {"nul", {"bc", "the clipboard text ends at a NUL: it is dropped inside its cell"}}});
}

// The text an OLE drag of the selected cells carries, one cell at a time.
TEST_F(RoundTripTest, DragText) {
  Fill(*G);
  TAdvStringGrid B(nullptr);
  B.SetColCount(3);
  B.SetRowCount(static_cast<int>(Texts().size()) + 1);
  for (int r = 1; r <= static_cast<int>(Texts().size()); ++r) {
    G->SetSelection(TGridRect{2, r, 2, r});
    B.SetCells(2, r, G->GetSelectionText());
  }
  const std::string Wide = "a wide cell travels as its text";
  Expect("drag text", B, 2, 1,
         {{"bar backslash", {Decoded("|\\server"), Wide}}, {"wide U+0D41", {Decoded(EncodeWideCellText(u"\u0D41x")), Wide}}});
}

TEST_F(RoundTripTest, CellStream) {
  Fill(*G);
  TMemoryStream M;
  G->SaveCellStream(TGridRect{1, 1, 2, static_cast<int>(Texts().size())}, &M);
  TAdvStringGrid B(nullptr);
  B.SetColCount(3);
  B.SetRowCount(static_cast<int>(Texts().size()) + 1);
  M.SetPosition(0);
  // The range is the whole grid but its fixed cells: the block lands at its own indexes.
  B.LoadCellStream(TPoint{0, 0}, &M);
  Expect("cell stream", B, 2, 1, {});
}

TEST_F(RoundTripTest, TextStream) {
  Fill(*G);
  TMemoryStream M;
  G->SaveCellsToStream(&M);
  TAdvStringGrid B(nullptr);
  B.SetSaveFixedCells(false);
  B.SetMultilinecells(true);  // without it the reader keeps the first line of a plain multi-line text
  M.SetPosition(0);
  B.LoadCellsFromStream(&M);
  Expect("text stream", B, 2, 1, {});
}

// The grid writes no CSV of its own: the file is written here as the import reads one (fields
// quoted, quotes doubled, a line break inside a field as #11).
TEST_F(RoundTripTest, CsvFile) {
  std::string Csv;
  for (size_t i = 0; i < Texts().size(); ++i) {
    std::string F = "\"";
    const std::string& S = Texts()[i].Cell;
    for (size_t k = 0; k < S.size(); ++k) {
      if (S[k] == '"') F += "\"\"";
      else if (S.compare(k, 2, "\r\n") == 0) F += '\x0B', ++k;
      else F += S[k];
    }
    Csv += "r" + std::to_string(i) + "," + F + "\"\r\n";
  }
  G->SetCsvDelimiter(',');
  G->ImportCsvFile(Write("texts.csv", Csv));
  const std::string Lines = "a CSV line ends at CR, LF or CR LF; a quoted field goes on in the next line after CR LF";
  std::string WideCsv = EncodeWideCellText(u"\u0D41x");
  WideCsv.insert(WideCsv.find('\r') + 1, "\n");
  Expect("CSV", *G, 2, 1,
         {{"cr", {"a\r\nb", Lines}},
          {"lf", {"a\r\nb", Lines}},
          {"lone cr at end", {"a\r\n", Lines}},
          {"wide U+0D41", {WideCsv, Lines + " (a byte of the wide form is CR)"}}});
}

// A workbook text as XML character data; a CR as a reference, or the parser makes it a LF.
std::string Xml(const std::string& S) {
  std::string R;
  for (char C : S) {
    if (C == '&') R += "&amp;";
    else if (C == '<') R += "&lt;";
    else if (C == '>') R += "&gt;";
    else if (C == '\r') R += "&#13;";
    else if (C == '\t') R += "&#9;";
    else if (C == '\n') R += "&#10;";
    else if (C == '"') R += "&quot;";
    else R += C;
  }
  return R;
}

// A cell of a workbook written by another program is text, not the grid's wide form: those rows
// hold the texts the wide cells stand for.
std::string SheetText(const TText& T) {
  return T.Cell.size() >= 2 && T.Cell[0] == '|' && T.Cell[1] == '\\' ? UTF8Encode(DecodeWideCellText(T.Cell)) : T.Cell;
}

// Whether an XML 1.0 file can hold the text at all.
bool FitsXml(const std::string& S) { return S.find('\0') == std::string::npos && IsValidUtf8(S); }

// Where a text splits into two runs: about its middle, between two characters.
size_t Half(const std::string& S) {
  size_t H = S.size() / 2;
  while (H > 0 && (static_cast<unsigned char>(S[H]) & 0xC0) == 0x80) --H;
  return H;
}

TEST_F(RoundTripTest, WorkbookCellForms) {
  const TLosses Xml10 = {
      {"nul", {"", "XML 1.0 has no NUL character: the file cannot hold the cell"}},
      {"not utf-8", {"", "a workbook's XML is UTF-8: the file cannot hold bytes that are not"}},
      {"brace backslash, not utf-8", {"", "a workbook's XML is UTF-8: the file cannot hold bytes that are not"}},
  };
  TLosses Wide;
  for (const TText& T : Texts())
    if (SheetText(T) != T.Cell) Wide[T.Name] = {SheetText(T), "a workbook holds text; the grid's wide form is its own"};
  struct TForm {
    const char* Name;
    std::function<std::string(size_t Row, const std::string& Text)> Cell;  // an .xlsx <c> element
  };
  const TForm Forms[] = {
      {"shared", [](size_t i, const std::string&) { return "<c r=\"B" + std::to_string(i + 1) + "\" t=\"s\"><v>" + std::to_string(i) + "</v></c>"; }},
      {"inline", [](size_t i, const std::string& S) {
         return "<c r=\"B" + std::to_string(i + 1) + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + Xml(S) + "</t></is></c>";
       }},
      {"inline runs", [](size_t i, const std::string& S) {
         const size_t H = Half(S);
         return "<c r=\"B" + std::to_string(i + 1) + "\" t=\"inlineStr\"><is><r><t xml:space=\"preserve\">" + Xml(S.substr(0, H)) +
                "</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">" + Xml(S.substr(H)) + "</t></r></is></c>";
       }},
  };
  for (const TForm& F : Forms) {
    std::string Rows, Strings;
    for (size_t i = 0; i < Texts().size(); ++i) {
      std::string S = SheetText(Texts()[i]);
      if (!FitsXml(S)) S.clear();  // see Xml10
      Rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" t=\"inlineStr\"><is><t>r" +
              std::to_string(i) + "</t></is></c>" + (S.empty() ? std::string() : F.Cell(i, S)) + "</row>";
      // Shared strings in runs too: each text split over two runs.
      const size_t H = Half(S);
      Strings += "<si><r><t xml:space=\"preserve\">" + Xml(S.substr(0, H)) + "</t></r><r><t xml:space=\"preserve\">" + Xml(S.substr(H)) +
                 "</t></r></si>";
    }
    G->ImportExcelFile(Write("texts.xlsx", workbook::Zip(workbook::XlsxParts(Rows, Strings))));
    TLosses L = Wide;
    L.insert(Xml10.begin(), Xml10.end());
    L["lf"] = {"a\r\nb", "a workbook's line break (LF) is the grid's CR LF"};
    Expect(F.Name, *G, 2, 1, L);
  }

  // OpenDocument: paragraphs, tabs and line breaks are elements.
  std::string Rows;
  for (size_t i = 0; i < Texts().size(); ++i) {
    std::string S = SheetText(Texts()[i]), P = "<text:p>";
    if (!FitsXml(S)) S.clear();
    for (size_t k = 0; k < S.size(); ++k) {
      if (S.compare(k, 2, "\r\n") == 0) P += "</text:p><text:p>", ++k;
      else if (S[k] == '\t') P += "<text:tab/>";
      else if (S[k] == '\n' || S[k] == '\r') P += "<text:line-break/>";
      else P += Xml(std::string(1, S[k]));
    }
    P += "</text:p>";
    Rows += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>r" + std::to_string(i) +
            "</text:p></table:table-cell>" + (S.empty() ? std::string("<table:table-cell/>") : "<table:table-cell office:value-type=\"string\">" + P + "</table:table-cell>") +
            "</table:table-row>";
  }
  G->ImportExcelFile(Write("texts.ods", workbook::Zip(workbook::OdsParts(Rows))));
  TLosses L = Wide;
  L.insert(Xml10.begin(), Xml10.end());
  L["cr"] = {"a\r\nb", "OpenDocument has one line break element; it reads as CR LF"};
  L["lf"] = {"a\r\nb", "OpenDocument has one line break element; it reads as CR LF"};
  L["lone cr at end"] = {"a\r\n", "OpenDocument has one line break element; it reads as CR LF"};
  Expect("ods", *G, 2, 1, L);
}

// Typed values of the workbook formats come back as the grid's texts for them.
TEST_F(RoundTripTest, WorkbookValueForms) {
  const std::string Rows =
      "<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\"><v>007</v></c><c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"b\"><v>0</v></c></row>";
  G->SetSaveFixedCells(true);
  G->ImportExcelFile(Write("values.xlsx", workbook::Zip(workbook::XlsxParts(Rows))));
  EXPECT_EQ(G->GetCells(0, 0), FloatToStr(1.5));
  EXPECT_EQ(G->GetCells(1, 0), "7");  // a number has no leading zeros; a text cell keeps them (above)
  EXPECT_EQ(G->GetCells(2, 0), "True");
  EXPECT_EQ(G->GetCells(3, 0), "False");

  auto Cell = [](const std::string& A) { return "<table:table-cell " + A + "><text:p>shown</text:p></table:table-cell>"; };
  G->ImportExcelFile(Write("values.ods", workbook::Zip(workbook::OdsParts(
      "<table:table-row>" + Cell("office:value-type=\"float\" office:value=\"1.5\"") +
      Cell("office:value-type=\"boolean\" office:boolean-value=\"true\"") +
      Cell("office:value-type=\"date\" office:date-value=\"2024-03-05\"") +
      Cell("office:value-type=\"time\" office:time-value=\"PT07H08M09S\"") + "</table:table-row>"))));
  EXPECT_EQ(G->GetCells(0, 0), FloatToStr(1.5));
  EXPECT_EQ(G->GetCells(1, 0), "True");
  EXPECT_EQ(G->GetCells(2, 0), DateToStr(EncodeDate(2024, 3, 5)));
  EXPECT_EQ(G->GetCells(3, 0), TimeToStr((7 * 3600 + 8 * 60 + 9) / 86400.0));
}

}  // namespace
