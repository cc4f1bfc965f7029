#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build of the game under Wine: builds it when needed, then
# runs tests/wine (a Linux program driving tvdemo.exe on a private Xvfb).
# Without Wine, and no way to install it, it says so and skips, except
# with CI=true, where that is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
jobs=${JOBS:-$(nproc)}

scripts/install-deps.sh test-windows
if ! scripts/install-deps.sh wine; then
  if [[ ${CI:-} == true ]]; then
    echo "Wine (Debian package wine64) is needed for the Windows test in CI." >&2
    exit 1
  fi
  echo "Skipping the Windows test: Wine is missing and could not be installed (Debian package wine64)."
  exit 0
fi

JOBS=$jobs scripts/windows-build.sh build-windows
harness=$top/build-windows/wine-test
# What a user gets: the zip's files alone in a folder of their own.
unpacked=$harness/unpacked
rm -rf "$unpacked" && mkdir -p "$unpacked"
unzip -q build-windows/tvdemo-windows-x86_64.zip -d "$unpacked"
cmake -S . -B "$harness" -DBUILD_TESTING=ON -DTVHOST_WINE_TESTS=ON \
  -DTVHOST_WINDOWS_EXE="$unpacked/tvdemo.exe" >/dev/null
cmake --build "$harness" --target tvdemo_wine_tests -j "$jobs"
# Verbose: the test prints the Wine figures.
ctest --test-dir "$harness" -L wine --output-on-failure --verbose
