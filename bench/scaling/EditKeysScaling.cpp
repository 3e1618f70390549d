// Keys typed into a typed edit holding a long value: in a mixed-case edit, whose every character
// has the name rule run over the value, a key costs the word it is in, as a key in a text edit
// (the control) costs what the edit itself spends on it.
#include "ScalingTable.h"

#include <string>

#include "EditRows.h"
#include "bench/BenchText.h"
#include "controls/AdvEdit.h"

namespace {

// A shown typed edit of the type holding N characters of words, focused, the caret at Caret.
TAdvEdit* LongValueEdit(TAdvEditType Type, int64_t N, int64_t Caret) {
  TForm* Form = ShownForm();
  auto* E = new TAdvEdit(Form);
  E->SetParent(Form);
  E->SetBounds(0, 0, 400, 21);
  E->SetEditType(Type);
  E->SetText(Prose(N));
  E->SetFocus();
  E->SetSelStart(static_cast<int>(Caret));
  // The first character has the rule run over the value the program wrote.
  E->Perform(WM_CHAR, 'x');
  E->Perform(WM_CHAR, 8);
  Application->ProcessMessages();
  return E;
}

void TypedEditKeyAtTheEnd(benchmark::State& State, int64_t N) {
  TypeAndTakeBack(LongValueEdit(etString, N, N), State);
}
QUENLOW_SCALING(TypedEditKeyAtTheEnd, 2000);

void MixedCaseKeyAtTheEnd(benchmark::State& State, int64_t N) {
  TypeAndTakeBack(LongValueEdit(etMixedCase, N, N), State);
}
QUENLOW_SCALING(MixedCaseKeyAtTheEnd, 2000);

void MixedCaseKeyInTheMiddle(benchmark::State& State, int64_t N) {
  TypeAndTakeBack(LongValueEdit(etMixedCase, N, N / 2), State);
}
QUENLOW_SCALING(MixedCaseKeyInTheMiddle, 2000);

// A line with no place where its layout may be cut into pieces, about N bytes long.
std::string UncutLine(bool Brackets, int64_t N) {
  const std::string Hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D ";
  std::string S = Brackets ? "x (" : "word ";
  while (static_cast<int64_t>(S.size()) < N) S += Hebrew;
  if (Brackets) S += ")";
  return S;
}

// Left and Right in a shown edit whose caret stands in the middle of such a line.
void MixedLineKeys(benchmark::State& State, bool Brackets, int64_t N) {
  TForm* Form = ShownForm();
  auto* E = new TAdvEdit(Form);
  E->SetParent(Form);
  E->SetBounds(0, 0, 400, 21);
  E->SetText(UncutLine(Brackets, N));
  E->SetFocus();
  E->SetSelStart(static_cast<int>(E->GetText().size() / 4));
  Application->ProcessMessages();
  for (auto _ : State) {
    E->Perform(WM_KEYDOWN, VK_LEFT, 0);
    E->Perform(WM_KEYDOWN, VK_RIGHT, 0);
  }
}

void KeyInABracketedMixedLine(benchmark::State& State, int64_t N) { MixedLineKeys(State, true, N); }
QUENLOW_SCALING(KeyInABracketedMixedLine, 1600);

void KeyInAWordBeforeHebrewLine(benchmark::State& State, int64_t N) { MixedLineKeys(State, false, N); }
QUENLOW_SCALING(KeyInAWordBeforeHebrewLine, 1600);

}  // namespace
