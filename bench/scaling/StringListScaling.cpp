// Operations on the core string list that take a user's large input.
#include "ScalingTable.h"

#include <string>

#include "platform/core/Classes.h"

namespace {

// Appending to an unsorted list: the table's own baseline of a linear operation.
void StringListAdd(benchmark::State& State, int64_t N) {
  for (auto _ : State) {
    TStringList List;
    for (int64_t i = 0; i < N; ++i) List.Add("line " + std::to_string(i));
    benchmark::DoNotOptimize(List.GetCount());
  }
}
QUENLOW_SCALING(StringListAdd, 10000);

}  // namespace
