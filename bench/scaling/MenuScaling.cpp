// A popup menu of many items walked from top to bottom with the Down key, as a user looks
// through a long list: each key repaints the item left and the item reached, whatever the length
// of the menu. The plain popup menu walked the same way is the reference.
#include "ScalingTable.h"

#include <cstdlib>
#include <string>

#include "controls/AdvMenuStylers.h"
#include "controls/AdvMenus.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"

namespace {

void WalkPopup(benchmark::State& State, int64_t N, bool Styled) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, 300, 200);
  Form->Show();
  TPopupMenu* Popup;
  if (Styled) {
    auto* P = new TAdvPopupMenu(Form);
    auto* Styler = new TAdvMenuOfficeStyler(Form);
    Styler->SetStyle(osOffice2003Olive);
    Styler->SetAutoThemeAdapt(false);
    P->SetMenuStyler(Styler);
    Popup = P;
  } else {
    Popup = new TPopupMenu(Form);
  }
  for (int64_t I = 0; I < N; ++I) {
    auto* Item = new TMenuItem(Form);
    Item->SetCaption("Item " + std::to_string(I));
    Popup->GetItems()->Add(Item);
  }
  for (auto _ : State) {
    State.PauseTiming();
    MenuIdleHandler = [&] {
      MenuIdleHandler = nullptr;
      UpdateAllWindows();
      State.ResumeTiming();
      for (int64_t I = 0; I < N; ++I) {
        InputKeyDown(VK_DOWN);
        InputKeyUp(VK_DOWN);
        Application->ProcessMessages();
        UpdateAllWindows();  // the user sees each step
      }
      State.PauseTiming();
      CancelMenu();
    };
    Popup->Popup(10, 10);
    State.ResumeTiming();
  }
  MenuIdleHandler = nullptr;
  ResetApplication();
}

void StyledPopupWalkedWithDown(benchmark::State& State, int64_t N) { WalkPopup(State, N, true); }
QUENLOW_SCALING(StyledPopupWalkedWithDown, 100);
void PlainPopupWalkedWithDown(benchmark::State& State, int64_t N) { WalkPopup(State, N, false); }
QUENLOW_SCALING(PlainPopupWalkedWithDown, 100);

}  // namespace
