#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test; tests that need a display run under a virtual X server.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
bash "$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENLOW_SANITIZE=ON >/dev/null
cmake --build "$top/build/test"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GDK_SCALE=1 GDK_BACKEND=x11 GDK_GL=disable
cd "$top/build/test"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
