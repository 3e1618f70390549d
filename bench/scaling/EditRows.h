// Pieces shared by the rows that time edits: a shown form, and a letter typed into an edit and
// taken back again.
#pragma once

#include <benchmark/benchmark.h>

#include "ShownForm.h"
#include "platform/framework/StdCtrls.h"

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
