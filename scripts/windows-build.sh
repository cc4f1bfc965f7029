#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game for 64-bit Windows, cross-built with mingw-w64:
#   scripts/windows-build.sh [BUILD_DIR]   (default build-windows)
# Leaves BUILD_DIR/tvdemo.exe, SDL2.dll beside it, the link map
# BUILD_DIR/tvdemo.map (which static parts went in, for the notices), and BUILD_DIR/tvdemo-VERSION-windows-x86_64.zip holding the
# stripped program, the DLL, how to run them and the licence notices.
# SDL2 is built into BUILD_DIR/sdl2, or taken from SDL2_BUILD_DIR/sdl2 when
# that is set (the reproducibility check builds the game twice on one SDL2).
# The same source gives the same zip: every time stamp in it is
# SOURCE_DATE_EPOCH, by default the time of the last commit.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(mkdir -p "${1:-$top/build-windows}" && cd "${1:-$top/build-windows}" && pwd)
triplet=x86_64-w64-mingw32

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  # Outside a git checkout (a source tarball), the date of the top CMake file.
  SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct 2>/dev/null || stat -c %Y "$top/CMakeLists.txt")
fi
export SOURCE_DATE_EPOCH

sdl2_build=$(cd "${SDL2_BUILD_DIR:-$build_dir}" && pwd)
"$top/scripts/windows-sdl2.sh" "$sdl2_build"
# SDL2 is always seen inside the build folder: the linker orders the import
# tables by the import libraries' paths, so a path of another form (absolute
# rather than relative) would give another program.
if [[ $sdl2_build != "$build_dir" ]]; then
  mkdir -p "$build_dir/sdl2"
  ln -sfn "$sdl2_build/sdl2/install" "$build_dir/sdl2/install"
fi
sdl2=$build_dir/sdl2/install

# The toolchain's flags only reach a new cache.
toolchain=$top/cmake/mingw-w64-x86_64.cmake
toolchain_stamp=$(sha256sum <"$toolchain")
if [[ $(cat "$build_dir/toolchain.stamp" 2>/dev/null) != "$toolchain_stamp" ]]; then
  rm -f "$build_dir/CMakeCache.txt"
fi
cmake -S "$top" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSDL2_DIR="$sdl2/lib/cmake/SDL2" >/dev/null
echo "$toolchain_stamp" >"$build_dir/toolchain.stamp"
cmake --build "$build_dir" --target tvdemo -j "${JOBS:-$(nproc)}"
cmake -E copy_if_different "$sdl2/bin/SDL2.dll" "$build_dir/SDL2.dll"

# Text files in Windows' line endings.
crlf() { sed 's/\r*$/\r/' "$@"; }

package=$build_dir/package
# The release's version in the name, as CMake's project() gives it.
version=$(sed -n 's/^project(tvhost VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[[ -n $version ]] || { echo "No version in the project line of $top/CMakeLists.txt" >&2; exit 1; }
zip_file=$build_dir/tvdemo-$version-windows-x86_64.zip
rm -f "$build_dir"/tvdemo-*windows-x86_64.zip
rm -rf "$package" "$zip_file"
mkdir -p "$package"
# strip stamps the PE header with SOURCE_DATE_EPOCH.
"$triplet-strip" -o "$package/tvdemo.exe" "$build_dir/tvdemo.exe"
cp "$build_dir/SDL2.dll" "$package/"
crlf "$top/LICENSE" >"$package/LICENSE.txt"
crlf "$top/game/windows/THIRD-PARTY-NOTICES.txt" >"$package/THIRD-PARTY-NOTICES.txt"
crlf >"$package/HOW-TO-RUN.txt" <<'TEXT'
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

tvdemo is under the MIT licence (LICENSE.txt). THIRD-PARTY-NOTICES.txt
holds the licences of the parts of SDL2 and of the mingw-w64 runtime that
come with it.
TEXT

# Fixed names, order, modes and times; no extra fields (owners, Unix times).
(
  cd "$package"
  chmod 0644 ./*
  TZ=UTC touch -d "@$SOURCE_DATE_EPOCH" ./*
  LC_ALL=C ls | TZ=UTC zip -q -X -D "$zip_file" -@
)
echo "Windows build: $build_dir/tvdemo.exe, $zip_file"
