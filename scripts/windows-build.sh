#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game for 64-bit Windows, cross-built with mingw-w64:
#   scripts/windows-build.sh [BUILD_DIR]   (default build-windows)
# Leaves BUILD_DIR/tvdemo.exe, SDL2.dll beside it, and
# BUILD_DIR/tvdemo-windows-x86_64.zip holding both and how to run them.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(mkdir -p "${1:-$top/build-windows}" && cd "${1:-$top/build-windows}" && pwd)
triplet=x86_64-w64-mingw32

"$top/scripts/windows-sdl2.sh" "$build_dir"
sdl2=$build_dir/sdl2/install

if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  cmake -S "$top" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSDL2_DIR="$sdl2/lib/cmake/SDL2"
fi
cmake --build "$build_dir" --target tvdemo -j "${JOBS:-$(nproc)}"
cmake -E copy_if_different "$sdl2/bin/SDL2.dll" "$build_dir/SDL2.dll"

package=$build_dir/package
rm -rf "$package" "$build_dir/tvdemo-windows-x86_64.zip"
mkdir -p "$package"
"$triplet-strip" -o "$package/tvdemo.exe" "$build_dir/tvdemo.exe"
cp "$build_dir/SDL2.dll" "$package/"
sed 's/$/\r/' >"$package/HOW-TO-RUN.txt" <<'TEXT'
tvdemo for Windows (64-bit)

Unpack the zip into a folder of its own and double-click tvdemo.exe.
SDL2.dll must stay in the same folder as tvdemo.exe. The program is not
signed, so Windows may warn about an unknown publisher the first time:
choose "More info", then "Run anyway".

Ten balls bounce around the window. The arrow keys move the chomper:
Up to the right edge, Down to the left edge, Left to the bottom edge,
Right to the top edge; with no arrow key held it sits in the middle.
Close the window to end the game.

If the window cannot open, the game says why in a message box and ends.
TEXT
(cd "$package" && zip -q -X "$build_dir/tvdemo-windows-x86_64.zip" tvdemo.exe SDL2.dll HOW-TO-RUN.txt)
echo "Windows build: $build_dir/tvdemo.exe, $build_dir/tvdemo-windows-x86_64.zip"
