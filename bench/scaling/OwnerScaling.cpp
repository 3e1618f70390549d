// Freeing an owner of many components: plain components, the actions of a form, and a form with a
// toolbar of many buttons. Each run builds the owner outside the timing and times its freeing
// only.
#include "ScalingTable.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"

namespace {

// Times the freeing of what Make builds (built outside the timing), in a fresh application.
template <class TMake>
void TimeFreeing(benchmark::State& State, TMake Make) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  for (auto _ : State) {
    State.PauseTiming();
    TComponent* Owner = Make();
    State.ResumeTiming();
    delete Owner;
  }
  ResetApplication();
}

void FreeOwnerOfPlainComponents(benchmark::State& State, int64_t N) {
  TimeFreeing(State, [N] {
    auto* Owner = new TComponent(nullptr);
    for (int64_t I = 0; I < N; ++I) new TComponent(Owner);
    return Owner;
  });
}
QUENLOW_SCALING(FreeOwnerOfPlainComponents, 1000);

// The reference: n plain heap objects with a name and a list each, held by one vector and freed
// from the last one, as a careful engineer would own them without components.
struct TPlainObject {
  virtual ~TPlainObject() = default;
  TPlainObject* Owner = nullptr;
  std::string Name;
  std::vector<TPlainObject*> Links;
};
void FreeVectorOfPlainObjects(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    State.PauseTiming();
    auto* Owner = new std::vector<std::unique_ptr<TPlainObject>>();
    for (int64_t I = 0; I < N; ++I) Owner->push_back(std::make_unique<TPlainObject>());
    State.ResumeTiming();
    while (!Owner->empty()) Owner->pop_back();
    delete Owner;
  }
}
QUENLOW_SCALING(FreeVectorOfPlainObjects, 1000);

void FreeFormOfActions(benchmark::State& State, int64_t N) {
  TimeFreeing(State, [N] {
    auto* Form = new TForm(Application);
    auto* List = new TActionList(Form);
    for (int64_t I = 0; I < N; ++I) (new TAction(Form))->SetActionList(List);
    return Form;
  });
}
QUENLOW_SCALING(FreeFormOfActions, 800);

// A form with a dock panel and a toolbar of N buttons, all of them the form's.
void FreeFormOfToolBarButtons(benchmark::State& State, int64_t N) {
  TimeFreeing(State, [N] {
    auto* Form = new TForm(Application);
    auto* Panel = new TAdvDockPanel(Form);
    Panel->SetParent(Form);
    auto* TB = new TAdvToolBar(Form);
    TB->SetParent(Panel);
    for (int64_t I = 0; I < N; ++I) {
      auto* B = new TAdvToolBarButton(Form);
      B->SetAutoSize(false);
      B->SetBounds(100000 + static_cast<Integer>(I), 0, 24, 24);
      B->SetParent(TB);
    }
    return Form;
  });
}
QUENLOW_SCALING(FreeFormOfToolBarButtons, 200);

}  // namespace
