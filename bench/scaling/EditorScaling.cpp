// Operations of the project editor that take a user's large input: the element tree opened
// whole on a project of many reports, and the check of a project before it is saved.
#include "ScalingTable.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/HistoryFiles.h"
#include "editor/Unit2.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& Name) {
  std::ifstream In(std::string(QUENLOW_SOURCE_DIR) + "/tests/fixtures/editor/" + Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// The main window on a project holding Reports reports, each lacking its name and file (two
// problems apiece), opened as the user opens it.
class TEditorOn {
 public:
  explicit TEditorOn(int64_t Reports) {
    setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
    Dir_ = fs::temp_directory_path() / ("quenlow-editor-scaling-" + std::to_string(getpid()));
    fs::create_directories(Dir_);
    for (const char* F : {"rules.mf", "descriptions.xml"}) std::ofstream(Dir_ / F, std::ios::binary) << Fixture(F);
    std::string Project = Fixture("complete.onx");
    std::string Many;
    for (int64_t I = 0; I < Reports; ++I)
      Many += "<Report>\n<OutputType>HTML</OutputType>\n<StatusFilters>\n<ShowIdentical>False</ShowIdentical>\n"
              "</StatusFilters>\n</Report>\n";
    const size_t At = Project.find("<Reports>") + 9;
    Project.insert(At, "\n" + Many);
    std::ofstream(Dir_ / "p.onx", std::ios::binary) << Project;
    Old_ = fs::current_path();
    fs::current_path(Dir_);
    ResetApplication();
    SetCommandLine(1, Args_);  // the benchmark's own flags are no project to open
    Form = new TForm2(Application);
    Application->SetMainForm(Form);
    Form->DoCreate();
    Form->Show();
    Form->OpenProjectFile((Dir_ / "p.onx").string());
    Application->ProcessMessages();
  }
  ~TEditorOn() {
    delete Form;
    SetCommandLine(0, nullptr);
    ResetApplication();
    fs::current_path(Old_);
    fs::remove_all(Dir_);
  }
  TForm2* Form;

 private:
  fs::path Dir_, Old_;
  char Program_[8] = "quenlow";
  char* Args_[2] = {Program_, nullptr};
};

// Numpad * on the selected root of the element tree: every element opens.
void ElementTreeExpandAll(benchmark::State& State, int64_t N) {
  TEditorOn E(N);
  TTreeView* Tree = E.Form->TreeView1;
  TTreeNode* Root = Tree->GetItems()->GetFirstNode();
  for (auto _ : State) {
    State.PauseTiming();
    Tree->FullCollapse();
    Tree->SetSelected(Root);
    Tree->SetFocus();
    Application->ProcessMessages();
    State.ResumeTiming();
    Tree->Perform(WM_KEYDOWN, VK_MULTIPLY, 0);
  }
  State.counters["nodes"] = Tree->GetItems()->GetCount();
}
QUENLOW_SCALING(ElementTreeExpandAll, 250);

// The check the editor runs before it saves: every report's problems in one text.
void SaveValidation(benchmark::State& State, int64_t N) {
  TEditorOn E(N);
  size_t Length = 0;
  for (auto _ : State) {
    const AnsiString Problems = E.Form->ValidateProject(E.Form->TreeView1->GetItems()->GetFirstNode(), "");
    Length = Problems.size();
    benchmark::DoNotOptimize(Length);
  }
  State.counters["chars"] = static_cast<double>(Length);
}
QUENLOW_SCALING(SaveValidation, 1000);

}  // namespace

namespace {

// The recent projects list of N entries whose files are all gone, built into its menu at
// start-up: the list is made once and written once, not shifted key by key per missing file.
// At start-up the list was written long ago: a file written just now would be parsed again at
// each read, as its times cannot yet tell a later change from this one. So lists are written in
// advance, a pool at a time, and left to age before they are read.
void RecentListOfMissingFiles(benchmark::State& State, int64_t N) {
  const fs::path Dir = fs::temp_directory_path() / ("quenlow-history-scaling-" + std::to_string(getpid()));
  fs::create_directories(Dir);
  constexpr size_t Pool = 256;
  std::vector<std::string> Lists;
  for (size_t K = 0; K < Pool; ++K) Lists.push_back((Dir / ("History" + std::to_string(K) + ".ini")).string());
  TComponent Owner(nullptr);
  auto* Parent = new TMenuItem(&Owner);
  auto* H = new THistoryFiles(&Owner);
  H->SetMaxItems(static_cast<Byte>(N));
  H->SetParentMenu(Parent);
  size_t Next = Pool;
  for (auto _ : State) {
    State.PauseTiming();
    if (Next == Pool) {
      for (const std::string& Ini : Lists) {
        TIniFile F(Ini);
        F.BeginUpdate();
        for (int64_t K = 1; K <= N; ++K) F.WriteString("History Files", std::to_string(K), (Dir / ("gone" + std::to_string(K) + ".onx")).string());
        F.EndUpdate();
      }
      usleep(60000);
      Next = 0;
    }
    H->SetIniFile(Lists[Next++]);
    State.ResumeTiming();
    H->RebuildMenu();
  }
  fs::remove_all(Dir);
}
QUENLOW_SCALING(RecentListOfMissingFiles, 20);

}  // namespace
