// File > New on a master file of many sibling elements, each asking for default occurrences: the
// element tree and the project elements it makes.
#include "ScalingTable.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/Unit2.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& Name) {
  std::ifstream In(std::string(QUENLOW_SOURCE_DIR) + "/tests/fixtures/editor/" + Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// The project's master file with N more elements under its document element, each a mandatory
// repeat asking for 100 occurrences.
void NewOnSiblingMaster(benchmark::State& State, int64_t N) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  const fs::path Dir = fs::temp_directory_path() / ("quenlow-master-scaling-" + std::to_string(getpid()));
  fs::create_directories(Dir);
  std::string Master = Fixture("rules.mf");
  std::string Siblings;
  for (int64_t I = 0; I < N; ++I)
    Siblings += "  <Extra" + std::to_string(I) + " category=\"true\" title=\"Extra " + std::to_string(I) +
                "\" multiple=\"true\" mandatory=\"should\" default=\"100\"/>\n";
  Master.insert(Master.rfind("</ComparisonProject>"), Siblings);
  std::ofstream(Dir / "rules.mf", std::ios::binary) << Master;
  std::ofstream(Dir / "descriptions.xml", std::ios::binary) << Fixture("descriptions.xml");
  const fs::path Old = fs::current_path();
  fs::current_path(Dir);
  char Program[8] = "quenlow";
  char* Args[2] = {Program, nullptr};
  ResetApplication();
  SetCommandLine(1, Args);
  int Nodes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto* Form = new TForm2(Application);
    Application->SetMainForm(Form);
    Form->DoCreate();
    Form->Show();
    Application->ProcessMessages();
    State.ResumeTiming();
    Form->New1->Click();
    State.PauseTiming();
    Nodes = Form->TreeView1->GetItems()->GetCount();
    Application->SetMainForm(nullptr);
    delete Form;
    State.ResumeTiming();
  }
  State.counters["nodes"] = Nodes;
  SetCommandLine(0, nullptr);
  ResetApplication();
  fs::current_path(Old);
  fs::remove_all(Dir);
}
QUENLOW_SCALING(NewOnSiblingMaster, 20);

}  // namespace
