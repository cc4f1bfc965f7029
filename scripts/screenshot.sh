#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes a screenshot of tvdemo's window, frame and title bar included, on a
# private Xvfb with openbox: build/screenshot.png unless told where
# (make screenshot UPDATE_DOCS=1 retakes docs/screenshot.png). Build first
# (cmake --build build).
#
#   scripts/screenshot.sh [output.png]     TVDEMO=path/to/tvdemo to pick the binary
#
# Needs the Debian packages xvfb, openbox, xdotool, x11-utils (xprop) and
# imagemagick (import).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
demo=${TVDEMO:-$root/build/tvdemo}
out=${1:-$root/build/screenshot.png}
settle=${SETTLE_SECONDS:-1}  # lets the balls spread out before the shot

[ -x "$demo" ] || { echo "screenshot: no $demo; build it first (cmake --build build)" >&2; exit 1; }
for tool in Xvfb openbox xdotool xprop import timeout; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid='' wm_pid='' demo_pid=''
stop() {  # pid: SIGTERM, then SIGKILL if it is still there after 3 s
  local pid=$1 waited=0
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 30 ]; do sleep 0.1; waited=$((waited + 1)); done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$demo_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q . "$work/display" || { echo "screenshot: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
timeout 10 sh -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.1; done' ||
  { echo "screenshot: openbox did not start" >&2; exit 1; }

"$demo" >/dev/null 2>"$work/tvdemo.log" &
demo_pid=$!
window=$(timeout 15 xdotool search --sync --onlyvisible --pid "$demo_pid" --name '^Windows BGI$' | head -n1) ||
  true
[ -n "$window" ] || { echo "screenshot: no tvdemo window:" >&2; cat "$work/tvdemo.log" >&2; exit 1; }
sleep "$settle"

mkdir -p "$(dirname "$out")"
timeout 20 import -frame -window "$window" "$out"
echo "screenshot: wrote $out"
