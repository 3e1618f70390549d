#!/usr/bin/env bash
# Installs what is missing, builds one build and runs every test in it; tests that need a display
# run under a virtual X server with a window manager.
#   ./test.sh          the test build: Debug with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./test.sh --plain  the optimized build with debug information and no sanitizers; freed memory
#                      is reused there, so a stale pointer crashes instead of passing unnoticed
# Both check the structures' invariants after every change and stop at an index past a standard
# container's end (QUENLOW_CHECKS), where the program's own build leaves the checks out.
# Any further arguments go to ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
build=test
# Line tables are all the debug information a failing test's report needs; the builds compile a
# good part faster without the rest.
config=(-DCMAKE_BUILD_TYPE=Debug -DQUENLOW_SANITIZE=ON -DQUENLOW_CHECKS=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
if [ "${1:-}" = "--plain" ]; then
  shift
  build=plain
  config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOW_SANITIZE=OFF -DQUENLOW_CHECKS=ON
          "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
bash "$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build/$build" -G Ninja "${config[@]}" >/dev/null
cmake --build "$top/build/$build"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GDK_SCALE=1 GDK_BACKEND=x11 GDK_GL=disable
# The locales the tests switch to, made here whatever the machine has installed: Turkish folds
# 'i' apart from 'I', German writes a decimal comma. A test that needs them finds them in the
# build folder and sets LOCPATH itself: set for every process, the C library would look for the
# machine's own locale there too, fail and leak.
locales="$top/build/$build/locales"
mkdir -p "$locales"
if command -v localedef >/dev/null; then
  for loc in tr_TR.UTF-8 de_DE.UTF-8; do
    [ -d "$locales/$loc" ] || localedef -i "${loc%%.*}" -f UTF-8 "$locales/$loc" 2>/dev/null || [ -d "$locales/$loc" ] \
      || { echo "test.sh: cannot make the locale $loc with localedef" >&2; exit 1; }
  done
else
  echo "test.sh: localedef is missing (package locales): the tests under other locales skip" >&2
fi
cd "$top/build/$build"
# As many tests run at once as the machine has cores, display tests among them: any of the cores
# may run one, so none sits idle while display tests wait. More at once than cores, their clocks
# run out while busy tests hold the cores.
printf '{"version":{"major":1,"minor":0},"local":[{"xservers":[{"id":"x","slots":%d}]}]}\n' "$(nproc)" >display-slots.json
# A desktop has a window manager that frames, places, moves and maximises windows: the tests run
# under one, started in the virtual X server before them and ended after them (each display test
# starts an X server and a window manager of its own, tests/support/display-run.sh).
rc=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  openbox >/dev/null 2>&1 & wm=$!
  for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done
  ctest --output-on-failure -j "$(nproc)" --resource-spec-file display-slots.json "$@"; rc=$?
  kill $wm; wait $wm 2>/dev/null
  exit $rc' test.sh "$@" || rc=$?
# CTest counts groups of tests (a suite's tests share a process); the test programs' own summaries
# count the tests in them.
log=Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
  # A run that crashed or was stopped prints no summary: it is counted apart.
  awk '/^\[  PASSED  \] [0-9]+ test/ {p += $4} /^\[  SKIPPED \] [0-9]+ test/ {s += $4} /^\[  FAILED  \] [0-9]+ test/ {f += $4}
       /^\[==========\] Running / {r++} /^\[==========\] [0-9]+ tests? from .* ran/ {e++}
       END {printf "test.sh: %d tests passed, %d skipped, %d failed in the test programs; %d runs ended before their summary\n", p, s, f, r - e}' "$log"
fi
exit "$rc"
