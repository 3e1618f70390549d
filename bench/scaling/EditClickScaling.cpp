// A click into a one-line edit whose text runs far past its right edge, scrolled to the end: the
// caret goes under the mouse, found among all the line's characters. Keys typed at the end of
// such a line.
#include "ScalingTable.h"

#include <string>

#include "EditRows.h"
#include "bench/BenchText.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

namespace {

// A shown one-line edit 400 pixels wide holding N characters, the caret at the end.
TEdit* LongLineEdit(int64_t N) {
  TForm* Form = ShownForm();
  TEdit* E = new TEdit(Form);
  E->SetParent(Form);
  E->SetBounds(0, 0, 400, 21);
  E->SetText(Prose(N));
  E->SetFocus();
  E->SetSelStart(static_cast<int>(N));
  Application->ProcessMessages();
  return E;
}

void EditClickAtTheEnd(benchmark::State& State, int64_t N) {
  TEdit* E = LongLineEdit(N);
  for (auto _ : State) {
    E->Perform(WM_LBUTTONDOWN, 0, MakeLParam(300, 5));
    E->Perform(WM_LBUTTONUP, 0, MakeLParam(300, 5));
    benchmark::DoNotOptimize(E->GetSelStart());
  }
  ResetApplication();
}
QUENLOW_SCALING(EditClickAtTheEnd, 2000);

// A key typed at the end of a long one-line edit and the edit painted: the line's layout takes the
// piece the key changed, the paint the part that shows.
void EditTypeAtTheEndOfALongLine(benchmark::State& State, int64_t N) {
  TypeAndTakeBack(LongLineEdit(N), State);
}
QUENLOW_SCALING(EditTypeAtTheEndOfALongLine, 100000);

}  // namespace
