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

void XlsImportOfManySheets(benchmark::State& State, int64_t N) {
  std::vector<std::pair<std::string, std::string>> Sheets;
  for (int64_t I = 0; I < N; ++I)
    Sheets.push_back({"Sheet" + std::to_string(I), XlsDimensions(2, 2) + XlsNumber(1, 1, static_cast<double>(I)) + XlsEnd});
  const std::string Path =
      (std::filesystem::temp_directory_path() / ("quenlow-sheets-" + std::to_string(getpid()) + ".xls")).string();
  std::ofstream(Path, std::ios::binary) << Xls(Sheets);
  ResetApplication();
  auto* Form = new TForm(Application);
  auto* G = new TAdvStringGrid(Form);
  G->SetParent(Form);
  for (auto _ : State) G->ImportExcelFile(Path);
  benchmark::DoNotOptimize(G->GetCells(1, 1));
  delete Form;
  ResetApplication();
  std::filesystem::remove(Path);
}
QUENLOW_SCALING(XlsImportOfManySheets, 200);

}  // namespace
