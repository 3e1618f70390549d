// A docking toolbar of many buttons given less room than they need: the buttons that do not fit
// go to the hidden list, and come back when the room returns.
#include "ScalingTable.h"

#include <cstdlib>

#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"

namespace {

void ToolbarHideAndRestore(benchmark::State& State, int64_t N) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, 600, 400);
  auto* Panel = new TAdvDockPanel(Form);
  Panel->SetBounds(0, 0, 600, 60);
  Panel->SetParent(Form);
  auto* TB = new TAdvToolBar(Form);
  TB->SetParent(Panel);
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

}  // namespace
