#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks twice: as `make build` configures (build-bench:
# Release, -DTVHOST_BENCH=ON only adds targets) and as `make package` does
# (build-bench-package: Debian's dpkg-buildflags, hardening=+all), the
# floor built alike in each. Runs them all on Xvfb servers of their own,
# prints one table (measure, figure, target, verdict) and writes it into
# docs/performance.md between its bench markers.
#
#   bench/run.sh                          memory soak of 25 s
#   BENCH_SOAK_SECONDS=600 bench/run.sh   the full 10-minute soak
#
# Other knobs (all optional): BENCH_DRAW_PROCESSES (5), BENCH_DRAW_ROUNDS
# (300 per process), BENCH_START_RUNS (40), BENCH_LATENCY_SAMPLES (400),
# BENCH_IDLE_SAMPLES (30), BENCH_IDLE_SECONDS (5), BENCH_PRESENT_SECONDS (5),
# BENCH_PAIR_TURNS (8), BENCH_PAIR_SECONDS (1), BENCH_PLAY_SECONDS (6),
# BENCH_KEY_PRESSES (60), BENCH_BUILD_DIR, JOBS (build jobs, nproc),
# BENCH_WRITE_DOCS (1; 0 leaves docs/performance.md alone). Arguments go to
# the drawing-cost program's Google Benchmark part (e.g.
# --benchmark_repetitions=30). Full program output goes to <build>/bench-logs.
# Exit status: 0 every target met, 1 a target missed, 2 something failed to
# run (a failed build leaves docs/performance.md as it was).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${BENCH_BUILD_DIR:-$root/build-bench}
package_build=$build-package
jobs=${JOBS:-$(nproc)}
logs=$build/bench-logs
soak=${BENCH_SOAK_SECONDS:-25}
export BENCH_SOAK_SECONDS=$soak

say() { echo "bench: $*" >&2; }

mkdir -p "$logs" || exit 2
say "building in $build and $package_build"
build_failed() {
  tail -n 30 "$logs/$1" >&2
  say "build failed (full log: $logs/$1)"
  exit 2
}
cmake -S "$root" -B "$build" -DTVHOST_BENCH=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
      >"$logs/build.log" 2>&1 &&
  cmake --build "$build" -j "$jobs" \
      --target tvdemo bench_draw_cost bench_window bench_whole_frames bench_start_close bench_game_run \
      bench_sdl_floor bench_present_pair bench_present_scaled bench_play refresh_preload >>"$logs/build.log" 2>&1 ||
  build_failed build.log
# As the Makefile's package target sets them; a subshell, so that the other
# builds keep their own flags.
package_ok=0
if command -v dpkg-buildflags >/dev/null 2>&1; then
  (
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" &&
      export CXXFLAGS="$CXXFLAGS $CPPFLAGS" &&
      cmake -S "$root" -B "$package_build" -DTVHOST_BENCH=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release &&
      cmake --build "$package_build" -j "$jobs" --target bench_draw_cost
  ) >"$logs/build-package.log" 2>&1 || build_failed build-package.log
  package_ok=1
else
  say "no dpkg-buildflags (dpkg-dev): the Debian package build is not measured"
fi

# Private X servers, always: the figures then do not depend on the desktop
# (compositor, other windows) of whoever runs them. The second, at depth 16
# (an RGB565 surface, so each present adds a conversion blit), and the third,
# at depth 8 (no visual SDL's surface can take: the window's own presenter),
# are only for information. The fourth, at 1600 x 1200 with Xft.dpi 192 in
# its resources (a desktop at 200 %), shows the window scaled to 1200 x 960.
scratch=$(mktemp -d) || exit 2
servers=()
cleanup() {
  local pid
  for pid in "${servers[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP

# start_xvfb NAME DEPTH [SIZE]: starts a server (1024x768 unless SIZE);
# its display number is left in $started (no subshell, so that cleanup
# knows the server).
# -noreset: the server keeps its state between the programs' connections.
start_xvfb() {
  local name=$1 depth=$2 size=${3:-1024x768} number=$scratch/$1.display
  Xvfb -displayfd 3 -screen 0 "${size}x$depth" -nolisten tcp -noreset 3>"$number" 2>"$logs/xvfb-$name.log" &
  servers+=($!)
  for _ in $(seq 100); do
    grep -q '^[0-9][0-9]*$' "$number" 2>/dev/null && break
    kill -0 "$!" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^[0-9][0-9]*$' "$number" 2>/dev/null; then
    say "Xvfb ($name) did not start (log: $logs/xvfb-$name.log)"
    return 1
  fi
  started=$(head -n 1 "$number")
}
start_xvfb depth24 24 || exit 2
display=$started
start_xvfb depth16 16 || exit 2
display16=$started
start_xvfb depth8 8 || exit 2
display8=$started
start_xvfb scaled 24 1600x1200 || exit 2
display_scaled=$started
# As xrdb leaves it; -noreset keeps it for the programs that connect later.
xprop -display ":$display_scaled" -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')" &&
  xprop -display ":$display_scaled" -root RESOURCE_MANAGER | grep -q 'Xft.dpi:\\t192' ||
  { say "could not set Xft.dpi on :$display_scaled (xprop, Debian package x11-utils)"; exit 2; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER  # measure the X11 path on that server
say "Xvfb on $DISPLAY (depth 24), :$display16 (depth 16), :$display8 (depth 8) and :$display_scaled (Xft.dpi 192)"

rows=$scratch/rows
failed=0
# run NAME SECONDS COMMAND...: runs under a deadline and keeps the rows it prints.
run() {
  local name=$1 seconds=$2
  shift 2
  say "$name (up to ${seconds} s)"
  timeout -k 5 "$seconds" "$@" >"$logs/$name.log" 2>&1
  local status=$?
  grep '^@row' "$logs/$name.log" | cut -f 2- >>"$rows"
  if [[ $status -ne 0 ]]; then
    printf '%s\tprogram failed (status %d, log %s)\t-\tMISS\n' "$name" "$status" "bench-logs/$name.log" >>"$rows"
    failed=1
  fi
}

: >"$rows"
run draw_cost 240 "$build/bench/bench_draw_cost" "--build=Release (make build)" "$@"
if [[ $package_ok -eq 1 ]]; then
  run draw_cost_package 240 "$package_build/bench/bench_draw_cost" "--build=Debian package build" \
    --frame-target=1.6 --call-target=0 "$@"
else
  printf 'draw, Debian package build: game frame\tnot measured: no dpkg-buildflags (dpkg-dev)\t<= 1.60x floor\tMISS\n' >>"$rows"
fi
run window 180 "$build/bench/bench_window"
run whole_frames 120 "$build/bench/bench_whole_frames"
pair=("$build/bench/bench_window" "$build/bench/bench_sdl_floor")
run present_pair 120 "$build/bench/bench_present_pair" "depth 24" 1.1 "${pair[@]}"
run present_pair_depth16 120 env DISPLAY=":$display16" "$build/bench/bench_present_pair" "depth 16" 0 "${pair[@]}"
run present_scaled 120 "$build/bench/bench_present_scaled" 2.0 "$build/bench/bench_window" ":$display_scaled"
run present_pair_depth8 120 env DISPLAY=":$display8" "$build/bench/bench_present_pair" "depth 8 (own visual)" 0 "${pair[@]}"
run start_close 240 "$build/bench/bench_start_close" "$build/tvdemo" "$build/bench/bench_sdl_floor"
run game_run $((soak + 60)) "$build/bench/bench_game_run" "$build/tvdemo"
run play 300 "$build/bench/bench_play" "$build/tvdemo" "$build/bench/bench_sdl_floor" \
    "$build/tests/support/librefresh_preload.so"

echo
awk -F'\t' '
  BEGIN { split("measure\tfigure\ttarget\tverdict", head, "\t") }
  NR == FNR { for (i = 1; i <= 4; i++) if (length($i) > w[i]) w[i] = length($i); next }
  FNR == 1 {
    for (i = 1; i <= 4; i++) if (length(head[i]) > w[i]) w[i] = length(head[i])
    printf "%-*s  %-*s  %-*s  %s\n", w[1], head[1], w[2], head[2], w[3], head[3], head[4]
  }
  { printf "%-*s  %-*s  %-*s  %s\n", w[1], $1, w[2], $2, w[3], $3, $4 }
' "$rows" "$rows"

if [[ ${BENCH_WRITE_DOCS:-1} != 0 ]]; then
  "$here/write_table.sh" "$rows" "$root/docs/performance.md" && say "table written into docs/performance.md"
fi

[[ $failed -ne 0 ]] && exit 2
grep -q $'\tMISS$' "$rows" && exit 1
exit 0
