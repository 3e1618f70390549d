#!/usr/bin/env bash
# Runs one display test in an X server and a window manager of its own, so that display tests run
# side by side instead of taking turns on one screen and one pointer.
#
# The display number is drawn at random rather than the first free one: a server of another test
# that is just ending removes its socket late, and a new server taking that same number would
# lose its socket to it. A start that fails for any reason is tried again on another number.
# QUENLOW_DISPLAY_SCREEN gives the screen's size and depth (1280x1024x24 when unset).
set -u
screen=${QUENLOW_DISPLAY_SCREEN:-1280x1024x24}
dir=$(mktemp -d)
xvfb=""
wm=""
stop() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  wm=""
  xvfb=""
}
trap 'stop; rm -rf "$dir"' EXIT

# Waits up to a minute (a loaded machine) for a command to succeed while the process lives.
await() {
  local pid=$1
  shift
  for _ in $(seq 2400); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.025
  done
  return 1
}

started=0
for attempt in 1 2 3 4 5; do
  n=$((200 + RANDOM % 9000))
  : >"$dir/display"
  Xvfb ":$n" -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  export DISPLAY=":$n"
  unset XAUTHORITY
  if await "$xvfb" test -s "$dir/display" && await "$xvfb" xprop -root; then
    openbox >"$dir/wm.log" 2>&1 &
    wm=$!
    # The tests that need the window manager would skip without it.
    if await "$wm" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
      started=1
      break
    fi
  fi
  echo "display-run: display :$n did not start (attempt $attempt):" >&2
  cat "$dir/xvfb.log" "$dir/wm.log" 2>/dev/null | tail -n 5 >&2
  stop
done
if [ "$started" -ne 1 ]; then
  echo "display-run: no X server with a window manager could be started" >&2
  exit 1
fi
"$@"
rc=$?
exit "$rc"
