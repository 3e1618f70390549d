// A docking toolbar of many buttons given less room than they need: the buttons that do not fit
// go to the hidden list, and come back when the room returns.
#include "ScalingTable.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/IniFiles.h"
#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarCustomizer.h"
#include "toolbars/AdvToolBarCustomizerForm.h"

namespace {

// A fresh application's form with a dock panel at its top and a toolbar on it.
TAdvToolBar* ToolBarOnAForm(TForm*& Form) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  Form = new TForm(Application);
  Form->SetBounds(0, 0, 600, 400);
  auto* Panel = new TAdvDockPanel(Form);
  Panel->SetBounds(0, 0, 600, 60);
  Panel->SetParent(Form);
  auto* TB = new TAdvToolBar(Form);
  TB->SetParent(Panel);
  return TB;
}

void ToolbarHideAndRestore(benchmark::State& State, int64_t N) {
  TForm* Form = nullptr;
  TAdvToolBar* TB = ToolBarOnAForm(Form);
  for (int64_t I = 0; I < N; ++I) {
    TControl* C;
    if (I % 10 == 9) {
      C = new TAdvToolBarSeparator(Form);
      C->SetBounds(100000 + static_cast<Integer>(I), 0, 10, 22);
    } else {
      auto* B = new TAdvToolBarButton(Form);
      B->SetAutoSize(false);
      B->SetBounds(100000 + static_cast<Integer>(I), 0, 24, 24);
      C = B;
    }
    C->SetParent(TB);
  }
  const Integer Full = TB->GetFullLength();
  auto RowGives = [&](Integer Width) {
    TB->SetSizeLock(true);
    TB->SetWidth(Width);
    TB->SetSizeLock(false);
  };
  for (auto _ : State) {
    RowGives(200);  // nearly every button goes
    RowGives(Full);  // and every one comes back
  }
  ResetApplication();
}
QUENLOW_SCALING(ToolbarHideAndRestore, 200);

// A shown toolbar of N named buttons whose layout a customizer keeps in an INI file.
struct TCustomizedToolBar {
  explicit TCustomizedToolBar(int64_t N) {
    TAdvToolBar* TB = ToolBarOnAForm(Form);
    Ini = (std::filesystem::temp_directory_path() / ("quenlow-layout-" + std::to_string(getpid()) + ".ini")).string();
    std::filesystem::remove(Ini);
    for (int64_t I = 0; I < N; ++I) {
      auto* B = new TAdvToolBarButton(Form);
      B->SetName("Button" + std::to_string(I));
      B->SetCaption("Button " + std::to_string(I));
      B->SetHint("Does thing " + std::to_string(I));
      B->SetAutoSize(false);
      B->SetBounds(100000 + static_cast<Integer>(I), 0, 24, 24);
      B->SetParent(TB);
    }
    Customizer = new TToolBarLayoutCustomizer(Form);
    Customizer->SetName("Cust");
    Customizer->IniEnabled = true;
    Customizer->IniFileName = Ini;
    Customizer->SetToolBar(TB);
    TB->SetCustomizer(Customizer);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TCustomizedToolBar() {
    Application->OnIdle = nullptr;
    ResetApplication();
    std::filesystem::remove(Ini);
  }
  std::string Ini;
  TForm* Form;
  TToolBarLayoutCustomizer* Customizer;
};

// What the program does at each start: the layout as designed is stored for a later reset.
void CustomizerSaveInitialLayout(benchmark::State& State, int64_t N) {
  TCustomizedToolBar T(N);
  for (auto _ : State) T.Customizer->SaveInitialLayout();
}
QUENLOW_SCALING(CustomizerSaveInitialLayout, 40);

// The customizer opened, the last button moved to the top, and OK: the layout is stored.
void CustomizerOk(benchmark::State& State, int64_t N) {
  TCustomizedToolBar T(N);
  const Integer Last = static_cast<Integer>(N) - 1;
  Application->OnIdle = [Last](TObject*, bool& Done) {
    Done = false;
    auto* D = dynamic_cast<TCustomizerForm*>(TToolBarLayoutCustomizer::ActiveDialog());
    if (!D) return;
    D->LstBxToolBarItems->SetItemIndex(Last);
    D->LstBxToolBarItemsClick(D->LstBxToolBarItems);
    D->TopButton->Click();
    D->BtnOk->Click();
  };
  for (auto _ : State) T.Customizer->ShowCustomizer();
  Application->OnIdle = nullptr;
}
QUENLOW_SCALING(CustomizerOk, 40);

// N buttons added to a shown toolbar in one batch, its alignment held off meanwhile.
void ToolbarAddButtons(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    TForm* Form = nullptr;
    TAdvToolBar* TB = ToolBarOnAForm(Form);
    Form->Show();
    std::vector<TAdvToolBarButton*> Buttons;
    for (int64_t I = 0; I < N; ++I) {
      auto* B = new TAdvToolBarButton(Form);
      B->SetAutoSize(false);
      B->SetBounds(100000 + static_cast<Integer>(I), 0, 24, 24);
      Buttons.push_back(B);
    }
    State.ResumeTiming();
    TB->DisableAlign();
    for (TAdvToolBarButton* B : Buttons) B->SetParent(TB);
    TB->EnableAlign();
    State.PauseTiming();
    ResetApplication();
    State.ResumeTiming();
  }
}
QUENLOW_SCALING(ToolbarAddButtons, 200);

// The customizer opened and reset: the layout as designed comes back.
void CustomizerReset(benchmark::State& State, int64_t N) {
  TCustomizedToolBar T(N);
  T.Customizer->SaveInitialLayout();
  Application->OnIdle = [](TObject*, bool& Done) {
    Done = false;
    if (auto* D = dynamic_cast<TCustomizerForm*>(TToolBarLayoutCustomizer::ActiveDialog())) D->SetModalResult(9);
  };
  for (auto _ : State) T.Customizer->ShowCustomizer();
  Application->OnIdle = nullptr;
}
QUENLOW_SCALING(CustomizerReset, 400);

}  // namespace

namespace {

// A customized layout in the store, the toolbar's N buttons in the reverse order or in their own.
void StoreLayout(const std::string& File, int64_t N, bool Reversed) {
  TIniFile Ini(File);
  Ini.BeginUpdate();
  Ini.WriteInteger("Cust", "ToolBarItemCount", static_cast<Integer>(N));
  for (int64_t I = 0; I < N; ++I) {
    const int64_t Button = Reversed ? N - 1 - I : I;
    Ini.WriteString("Cust", CustomizedItemKey(static_cast<Integer>(I)), "Button" + std::to_string(Button));
    Ini.WriteString("Cust", CustomizedItemKey(static_cast<Integer>(I), ".ClassName"), "ADVTOOLBARBUTTON");
  }
  Ini.EndUpdate();
}

// The toolbar's part of OK without the dialog: a stored layout that moves every button, read
// back and put on the line (twice an iteration, to the reverse order and back).
void CustomizerApplyLayout(benchmark::State& State, int64_t N) {
  TCustomizedToolBar T(N);
  const std::string Forward = T.Ini + ".forward";
  StoreLayout(T.Ini, N, true);
  StoreLayout(Forward, N, false);
  const std::string Reversed = T.Ini;
  for (auto _ : State) {
    T.Customizer->IniFileName = Reversed;
    T.Customizer->LoadCustomizedLayout();
    T.Customizer->IniFileName = Forward;
    T.Customizer->LoadCustomizedLayout();
  }
  T.Customizer->IniFileName = Reversed;
  std::filesystem::remove(Forward);
}
QUENLOW_SCALING(CustomizerApplyLayout, 400);

// The toolbar's part of Reset without the dialog: every button of a reversed layout goes back to
// the place it was designed at.
void CustomizerRestoreLayout(benchmark::State& State, int64_t N) {
  TCustomizedToolBar T(N);
  T.Customizer->SaveInitialLayout();
  for (auto _ : State) {
    State.PauseTiming();
    StoreLayout(T.Ini, N, true);
    T.Customizer->LoadCustomizedLayout();
    State.ResumeTiming();
    T.Customizer->RestoreInitialLayout();
  }
}
QUENLOW_SCALING(CustomizerRestoreLayout, 400);

}  // namespace
