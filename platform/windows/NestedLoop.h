// Nested loops: a loop that hands out messages while an operation is under way (a modal form, a
// popup menu, a drag, a capture) counts itself for its lifetime. A deferred free met inside such
// a loop waits until the outermost of them has returned, for a loop below may still use the
// object.
#pragma once

#include <functional>

class TNestedLoop {
 public:
  TNestedLoop();
  ~TNestedLoop();
  TNestedLoop(const TNestedLoop&) = delete;
  TNestedLoop& operator=(const TNestedLoop&) = delete;
};

int NestedLoopDepth();

// Runs Action when the outermost nested loop has returned (at once when none runs). Actions
// should only post messages: the code that started the loop still runs.
void WhenLoopsEnd(std::function<void()> Action);
