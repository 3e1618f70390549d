// One table of operations that take a user's large input: each is timed at a size n and at 10n,
// and the program prints the ratio of the two times after the runs. A linear operation shows a
// ratio near 10; a ratio past 15 is marked.
//
// An operation is a function taking the benchmark state and the size; it builds its input outside
// the timing (state.PauseTiming / ResumeTiming, or before the loop) and times only the operation:
//
//   static void TreeFullExpand(benchmark::State& State, int64_t N) { ... }
//   QUENLOW_SCALING(TreeFullExpand, 2000);
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace ScalingTable {
using TOperation = void (*)(benchmark::State&, int64_t);
int Register(const char* Name, int64_t N, TOperation Operation);
}  // namespace ScalingTable

#define QUENLOW_SCALING(Operation, N) \
  static const int Operation##_Scaling = ScalingTable::Register(#Operation, (N), Operation)
