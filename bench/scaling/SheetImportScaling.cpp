// Workbooks of many sheets opened in the grid: the checks and the reading go sheet by sheet, and
// no sheet is looked for among all the others.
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

}  // namespace
