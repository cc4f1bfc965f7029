#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build of the game under Wine: builds it when needed, checks
# that two clean builds give the same zip, then runs tests/wine (a Linux
# program driving tvdemo.exe on a private Xvfb, and reading the zip, the
# link maps and the program's resources).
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
version=$(sed -n 's/^project(tvhost VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip_name=tvdemo-$version-windows-x86_64.zip

# Two clean builds of the game on the one SDL2 (itself built from a fixed
# source date) must give the same zip, byte for byte, and so must the
# everyday build beside them.
repro=$top/build-windows/repro
rm -rf "$repro"
for build in one two; do
  SDL2_BUILD_DIR=$top/build-windows JOBS=$jobs scripts/windows-build.sh "$repro/$build" >"$repro-$build.log" 2>&1 ||
    { tail -n 30 "$repro-$build.log" >&2; echo "The clean build $build failed (log: $repro-$build.log)" >&2; exit 1; }
done
for zip in "$repro/two/$zip_name" build-windows/$zip_name; do
  if ! cmp "$repro/one/$zip_name" "$zip"; then
    echo "Not reproducible: $repro/one/$zip_name and $zip differ" >&2
    exit 1
  fi
done
echo "Reproducible: two clean builds and the build in build-windows give the same zip" \
     "($(sha256sum <"$repro/one/$zip_name" | cut -c1-16))"
rm -rf "$repro" "$repro"-*.log

harness=$top/build-windows/wine-test
# What a user gets: the zip's files alone in a folder of their own.
unpacked=$harness/unpacked
rm -rf "$unpacked" && mkdir -p "$unpacked"
unzip -q build-windows/$zip_name -d "$unpacked"
cmake -S . -B "$harness" -DBUILD_TESTING=ON -DTVHOST_WINE_TESTS=ON \
  -DTVHOST_WINDOWS_EXE="$unpacked/tvdemo.exe" -DTVHOST_WINDOWS_BUILD_DIR="$top/build-windows" >/dev/null
cmake --build "$harness" --target tvdemo_wine_tests -j "$jobs"
# Verbose: the test prints the Wine figures.
ctest --test-dir "$harness" -L wine --output-on-failure --verbose
