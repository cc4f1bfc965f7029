#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make` with no target, as a packager's build tool runs it, only builds:
# its commands (make -n prints them without running any) neither install
# packages nor start the game.
#   make_default_test.sh SOURCE_DIR
set -euo pipefail
commands=$(make -n -C "$1" --no-print-directory)
echo "$commands"
if grep -Eq 'install-deps|apt-get|sudo|^[[:space:]]*([^[:space:]]*/)?tvdemo([[:space:]]|$)' <<<"$commands"; then
  echo "FAIL: make with no target installs or runs something" >&2
  exit 1
fi
grep -q 'cmake --build' <<<"$commands" || { echo "FAIL: make with no target builds nothing" >&2; exit 1; }
echo "make default: 1 passed, 0 failed"
