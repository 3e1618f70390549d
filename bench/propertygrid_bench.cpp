// The editor's property grid showing a node whose value holds N characters (the project's data
// filter), beside the same node with its short value: selecting the node (the rows are filled
// and painted) and repainting the window. Only what fits in the value cell can show, so both
// should cost about the same for 100,000 characters as for 20.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& Name) {
  std::ifstream In(std::string(QUENLOW_SOURCE_DIR) + "/tests/fixtures/editor/" + Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// Arg: characters of the filter value (0: the fixture's own).
void BM_PropertyGridLongValue(benchmark::State& State) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  const fs::path Dir = fs::temp_directory_path() / ("quenlow-propgrid-bench-" + std::to_string(getpid()));
  fs::create_directories(Dir);
  for (const char* F : {"rules.mf", "descriptions.xml"}) std::ofstream(Dir / F, std::ios::binary) << Fixture(F);
  std::string Project = Fixture("complete.onx");
  if (State.range(0)) {
    const size_t At = Project.find("region = 'EU'");
    Project.replace(At, 13, std::string(static_cast<size_t>(State.range(0)), 'x'));
  }
  std::ofstream(Dir / "p.onx", std::ios::binary) << Project;
  const fs::path Old = fs::current_path();
  fs::current_path(Dir);
  ResetApplication();
  auto* Form = new TForm2(Application);
  Application->SetMainForm(Form);
  Form->DoCreate();
  Form->Show();
  Form->OpenProjectFile((Dir / "p.onx").string());
  Application->ProcessMessages();
  TTreeNode *Data = nullptr, *Other = nullptr;
  for (TTreeNode* N = Form->TreeView1->GetItems()->GetFirstNode(); N; N = N->GetNext()) {
    if (N->GetText() == "Data") Data = N;
    if (N->GetText() == "Structure") Other = N;
  }
  if (!Data || !Other) {
    State.SkipWithError("no Data node");
  } else {
    for (auto _ : State) {
      Form->TreeView1->SetSelected(Other);
      Form->TreeView1->SetSelected(Data);
      UpdateAllWindows();
      Form->Invalidate();
      UpdateAllWindows();
    }
  }
  delete Form;
  ResetApplication();
  fs::current_path(Old);
  fs::remove_all(Dir);
}
BENCHMARK(BM_PropertyGridLongValue)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
