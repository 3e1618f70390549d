// Workbooks of many sheets opened in the grid: the checks and the reading go sheet by sheet, and
// no sheet is looked for among all the others. Sheets of two cells far apart: only the cells the
// file holds are read and stored, however large the range between them.
#include "ScalingTable.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"
#include "tests/grid/import/WorkbookBuilder.h"

namespace {

using namespace workbook;

// Imports the workbook into a grid on a form, the sheet by name or the active one.
void ImportOf(benchmark::State& State, const std::string& Extension, const std::string& Book, const std::string& Sheet) {
  const std::string Path =
      (std::filesystem::temp_directory_path() / ("quenlow-sheets-" + std::to_string(getpid()) + Extension)).string();
  std::ofstream(Path, std::ios::binary) << Book;
  ResetApplication();
  auto* Form = new TForm(Application);
  auto* G = new TAdvStringGrid(Form);
  G->SetParent(Form);
  for (auto _ : State) G->ImportExcelSheet(Path, Sheet);
  benchmark::DoNotOptimize(G->GetCells(1, 1));
  delete Form;
  ResetApplication();
  std::filesystem::remove(Path);
}

std::string XlsOfSheets(int64_t N) {
  std::vector<std::pair<std::string, std::string>> Sheets;
  for (int64_t I = 0; I < N; ++I)
    Sheets.push_back({"Sheet" + std::to_string(I), XlsDimensions(2, 2) + XlsNumber(1, 1, static_cast<double>(I)) + XlsEnd});
  return Xls(Sheets);
}

void XlsImportOfManySheets(benchmark::State& State, int64_t N) { ImportOf(State, ".xls", XlsOfSheets(N), ""); }
QUENLOW_SCALING(XlsImportOfManySheets, 200);

// The last sheet by its name: every name is compared.
void XlsImportOfLastNamedSheet(benchmark::State& State, int64_t N) {
  ImportOf(State, ".xls", XlsOfSheets(N), "Sheet" + std::to_string(N - 1));
}
QUENLOW_SCALING(XlsImportOfLastNamedSheet, 200);

void XlsxImportOfManySheets(benchmark::State& State, int64_t N) {
  std::vector<std::string> Sheets;
  for (int64_t I = 0; I < N; ++I) Sheets.push_back("<row r=\"2\"><c r=\"B2\"><v>" + std::to_string(I) + "</v></c></row>");
  ImportOf(State, ".xlsx", Zip(XlsxParts(Sheets)), "S" + std::to_string(N));
}
QUENLOW_SCALING(XlsxImportOfManySheets, 200);

void OdsImportOfManySheets(benchmark::State& State, int64_t N) {
  std::vector<std::pair<std::string, std::string>> Tables;
  for (int64_t I = 0; I < N; ++I)
    Tables.push_back({"S" + std::to_string(I + 1),
                      "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"float\" office:value=\"" +
                          std::to_string(I) + "\"/></table:table-row>"});
  ImportOf(State, ".ods", Zip(OdsParts(Tables)), "S" + std::to_string(N));
}
QUENLOW_SCALING(OdsImportOfManySheets, 200);

// The column letters of a 1-based column number.
std::string ColumnName(int64_t Col) {
  std::string S;
  for (; Col > 0; Col = (Col - 1) / 26) S.insert(S.begin(), static_cast<char>('A' + (Col - 1) % 26));
  return S;
}

// A1 and the cell N rows down and N / 100 columns across: a range of N * N / 100 cells.
void XlsxImportOfTwoFarCells(benchmark::State& State, int64_t N) {
  const std::string Far = ColumnName(N / 100) + std::to_string(N);
  ImportOf(State, ".xlsx",
           Zip(XlsxParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"" + std::to_string(N) + "\"><c r=\"" + Far +
                         "\"><v>2</v></c></row>")),
           "");
}
QUENLOW_SCALING(XlsxImportOfTwoFarCells, 10000);

// The same two cells with the empty rows and cells between them written out as repeats.
void OdsImportOfTwoFarCells(benchmark::State& State, int64_t N) {
  const std::string Cell = "<table:table-cell office:value-type=\"float\" office:value=\"1\"/>";
  ImportOf(State, ".ods",
           Zip(OdsParts("<table:table-row>" + Cell + "</table:table-row><table:table-row table:number-rows-repeated=\"" +
                        std::to_string(N - 2) + "\"><table:table-cell/></table:table-row><table:table-row>"
                        "<table:table-cell table:number-columns-repeated=\"" + std::to_string(N / 100 - 1) + "\"/>" + Cell +
                        "</table:table-row>")),
           "");
}
QUENLOW_SCALING(OdsImportOfTwoFarCells, 10000);

// The reference: N cells down the first column, each one read and stored.
void XlsxImportOfOneColumn(benchmark::State& State, int64_t N) {
  std::string Rows;
  for (int64_t R = 1; R <= N; ++R)
    Rows += "<row r=\"" + std::to_string(R) + "\"><c r=\"A" + std::to_string(R) + "\"><v>" + std::to_string(R) + "</v></c></row>";
  ImportOf(State, ".xlsx", Zip(XlsxParts(Rows)), "");
}
QUENLOW_SCALING(XlsxImportOfOneColumn, 10000);

}  // namespace
