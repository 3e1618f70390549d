// A click into a one-line edit whose text runs far past its right edge, scrolled to the end: the
// caret goes under the mouse, found among all the line's characters.
#include "ScalingTable.h"

#include <cstdlib>
#include <string>

#include "bench/BenchText.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

namespace {

void EditClickAtTheEnd(benchmark::State& State, int64_t N) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  TForm* Form = new TForm(Application);
  Form->SetBounds(0, 0, 640, 480);
  Form->Show();
  TEdit* E = new TEdit(Form);
  E->SetParent(Form);
  E->SetBounds(0, 0, 400, 21);
  E->SetText(Prose(N));
  E->SetFocus();
  E->SetSelStart(static_cast<int>(N));
  Application->ProcessMessages();
  for (auto _ : State) {
    E->Perform(WM_LBUTTONDOWN, 0, MakeLParam(300, 5));
    E->Perform(WM_LBUTTONUP, 0, MakeLParam(300, 5));
    benchmark::DoNotOptimize(E->GetSelStart());
  }
  ResetApplication();
}
QUENLOW_SCALING(EditClickAtTheEnd, 2000);

}  // namespace
