// What the grid frame benchmarks share: a grid alone on a form of a fresh application, and the
// timed loop of whole frames.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "grid/AdvGrid.h"
#include "platform/framework/Forms.h"

// A grid of Width x Height on a form of a fresh application; the form is its owner.
inline TAdvStringGrid* NewFrameGrid(int Width, int Height) {
  setenv("FONTCONFIG_FILE", QUENLOW_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
  ResetApplication();
  auto* Form = new TForm(Application);
  Form->SetBounds(0, 0, Width + 40, Height + 60);
  auto* G = new TAdvStringGrid(Form);
  G->SetParent(Form);
  G->SetBounds(0, 0, Width, Height);
  return G;
}

// Settles the shown form, then times whole frames: the grid invalidated and painted again.
inline void PaintFrames(benchmark::State& State, TAdvStringGrid* G) {
  Application->ProcessMessages();
  UpdateAllWindows();
  for (auto _ : State) {
    G->Invalidate();
    UpdateAllWindows();
  }
}
