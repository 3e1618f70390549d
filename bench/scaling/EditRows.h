// Pieces shared by the rows that time edits: a fresh application with one shown form of 640 x 480
// in the project's fonts, and a letter typed into an edit and taken back again.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

inline TForm* ShownForm() {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  TForm* Form = new TForm(Application);
  Form->SetBounds(0, 0, 640, 480);
  Form->Show();
  return Form;
}

// Each run a letter typed at the caret and taken back with Backspace, the edit painted after each.
inline void TypeAndTakeBack(TCustomEdit* E, benchmark::State& State) {
  for (auto _ : State) {
    E->Perform(WM_CHAR, 'x');
    UpdateWindow(E->GetHandle());
    E->Perform(WM_CHAR, 8);
    UpdateWindow(E->GetHandle());
    benchmark::DoNotOptimize(E->GetSelStart());
  }
  ResetApplication();
}
