// Structures whose fast paths stand on an invariant (a block full, a count current, a place index
// true) state it in one member, CheckInvariants(), and call it through QUENLOW_CHECK after every
// change. The test builds define QUENLOW_CHECK_INVARIANTS and run every check; the program's own
// build compiles them out, so a check may walk the whole structure.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef QUENLOW_CHECK_INVARIANTS
inline constexpr bool InvariantsChecked = true;
#else
inline constexpr bool InvariantsChecked = false;
#endif

// Stops the process where a broken invariant is first seen: a test that goes on would read the
// structure wrongly later, far from the change that broke it.
[[noreturn]] inline void InvariantBroken(const char* What, const char* File, int Line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", File, Line, What);
  std::fflush(stderr);
  std::abort();
}

// Inside a CheckInvariants(): one condition of the invariant.
#define QUENLOW_INVARIANT(Cond) \
  ((Cond) ? void(0) : InvariantBroken(#Cond, __FILE__, __LINE__))

// After a change: checks the whole invariant of Obj in the test builds, nothing in the program.
#define QUENLOW_CHECK(Obj)                          \
  do {                                              \
    if constexpr (InvariantsChecked) (Obj).CheckInvariants(); \
  } while (0)
