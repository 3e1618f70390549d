#!/usr/bin/env bash
# Runs one test program of the sanitizer build. The leak check at every exit meets the font
# library's memory (it holds offsets, not pointers, to it), and matching that against
# tools/lsan.supp symbolizes a stack: that reads the debug information of every loaded library,
# about half a second per test. The suppressions name libraries, which needs no symbols, so the
# run goes without them; a run that fails is run once more with symbols, so that its report
# names functions and lines. The exit status is always the first run's.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}symbolize=0" "$@"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "==== exit status $rc; the same run again with symbolized reports:"
  "$@"
fi
exit "$rc"
