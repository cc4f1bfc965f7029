#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make` after a configure that failed for want of SDL2: the failure is one
# line that names the fix, and the next `make` configures again instead of
# stopping at "No rule to make target 'Makefile'". Works on a copy of the
# sources (in a folder whose name has a space), SDL2 hidden from CMake.
#   make_configure_test.sh SOURCE_DIR
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/a tree"
mkdir -p "$tree"
(cd "$1" && git ls-files -z 2>/dev/null | xargs -0 cp --parents -t "$tree") 2>/dev/null ||
  cp -r "$1"/CMakeLists.txt "$1"/Makefile "$1"/cmake "$1"/bgi "$1"/host "$1"/game "$1"/tools "$1"/examples "$tree"
failures=0
no_sdl=CMAKE_ARGS=-DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON
for attempt in first second; do
  make -C "$tree" --no-print-directory build "$no_sdl" >"$work/out" 2>"$work/err"
  status=$?
  if [[ $status -eq 0 ]]; then
    echo "FAIL [$attempt]: make succeeded without SDL2"; failures=$((failures + 1))
  fi
  if ! grep -q "SDL2 2.0.22 or newer was not found.*make run.*libsdl2-dev" "$work/err"; then
    echo "FAIL [$attempt]: no line naming make run and libsdl2-dev:"; cat "$work/err"; failures=$((failures + 1))
  fi
  if grep -q "No rule to make target" "$work/err"; then
    echo "FAIL [$attempt]: make did not configure again:"; cat "$work/err"; failures=$((failures + 1))
  fi
done
if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "make configure: passed"
