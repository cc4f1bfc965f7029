#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SDL2 for Windows, cross-built once from Debian's own libsdl2 source
# package (the version of the installed libsdl2-dev), video only.
#   scripts/windows-sdl2.sh BUILD_DIR
# Leaves BUILD_DIR/sdl2/install with bin/SDL2.dll and SDL2's CMake package,
# and BUILD_DIR/sdl2/SDL2.map, the DLL's link map (which static parts went
# in, for the notices); does nothing when that is already there for this
# version and this recipe (this script and the toolchain file).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(mkdir -p "$1" && cd "$1" && pwd)
root=$build_dir/sdl2
install=$root/install

version=$(dpkg-query -W -f='${Version}' libsdl2-dev 2>/dev/null || true)
if [[ -z $version ]]; then
  echo "libsdl2-dev is not installed: its version picks the SDL2 source to build." >&2
  exit 1
fi
stamp="$version $(cat "$0" "$top/cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-16)"
if [[ -f $install/bin/SDL2.dll && -f $install/lib/cmake/SDL2/SDL2Config.cmake && -f $root/SDL2.map &&
      $(cat "$root/version" 2>/dev/null) == "$stamp" ]]; then
  echo "SDL2 $version for Windows: already built in $install"
  exit 0
fi

# deb-src entries for the machine's own deb entries, in both of apt's
# formats, written to a private list: the machine's apt configuration and
# state stay untouched. Files are read as apt reads them (.list, .sources).
derive_sources() {
  local apt=$1 file
  mkdir -p "$apt/sources.list.d"
  : >"$apt/sources.list"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$file" >>"$apt/sources.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    # One stanza per paragraph; keep those that list "deb" among their Types.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         {
           n = split($0, lines, "\n"); keep = 0; out = ""
           for (i = 1; i <= n; i++) {
             if (lines[i] ~ /^#/) continue
             if (tolower(lines[i]) ~ /^types:/) {
               if (lines[i] ~ /[[:space:]]deb([[:space:]]|$)/) keep = 1
               lines[i] = "Types: deb-src"
             }
             out = out lines[i] "\n"
           }
           if (keep) printf "%s\n", out
         }' "$file" >"$apt/sources.list.d/$(basename "$file")"
  done
  grep -qs . "$apt/sources.list" "$apt"/sources.list.d/*.sources
}

cannot_get_source() {
  local dsc="libsdl2_${version#*:}.dsc"  # file names carry no epoch
  cat >&2 <<MESSAGE
Could not get the source of Debian's libsdl2 $version: $1.
Either make deb-src reachable through the machine's apt sources (and install
dpkg-dev), or download $dsc with the tarballs it names from
Debian's package archive and unpack them here:
    mkdir -p $root/source && cd $root/source && dpkg-source -x $dsc
then run make windows again.
MESSAGE
  exit 1
}

fetch_source() {
  local apt=$root/apt
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$root/source"
  derive_sources "$apt" || cannot_get_source "no deb entries in /etc/apt to derive deb-src from"
  command -v dpkg-source >/dev/null || cannot_get_source "dpkg-source is missing: install dpkg-dev"
  local private=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                 -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
  # The private lists directory is not readable by apt's sandbox user.
  [[ $(id -u) -eq 0 ]] && private+=(-o "APT::Sandbox::User=root")
  echo "Fetching the source of libsdl2 $version (private apt lists in $apt)"
  # A source that has no deb-src index fails the update but not the others.
  apt-get "${private[@]}" -q update || echo "apt-get update reported errors; trying the source anyway"
  (cd "$root/source" && apt-get "${private[@]}" -q source "libsdl2=$version") ||
    cannot_get_source "apt-get source libsdl2=$version failed"
}

source_dir() {
  local header
  for header in "$root"/source/*/include/SDL.h; do
    [[ -f $header ]] && { dirname "$(dirname "$header")"; return; }
  done
}

[[ -n $(source_dir) ]] || fetch_source
src=$(source_dir)
[[ -n $src ]] || cannot_get_source "no unpacked SDL2 source under $root/source"

echo "Building SDL2 $version for Windows from $src"
off=(AUDIO JOYSTICK HAPTIC HIDAPI SENSOR POWER RENDER OPENGL OPENGLES VULKAN DIRECTX RENDER_D3D
     WASAPI XINPUT TEST STATIC)
options=()
for name in "${off[@]}"; do options+=("-DSDL_$name=OFF"); done
# Quiet unless it fails: then the end of the step's log.
step() {
  local what=$1 log=$2
  shift 2
  "$@" >"$log" 2>&1 && return
  tail -n 30 "$log" >&2
  echo "$what SDL2 failed (log: $log)" >&2
  exit 1
}
# The same DLL from the same source whenever it is built: strip stamps the
# PE header with SOURCE_DATE_EPOCH, here the date of the source package's
# last changelog entry, not of our own commit, so a cached DLL stays right.
SOURCE_DATE_EPOCH=$(cd "$src" && dpkg-parsechangelog -S Timestamp)
export SOURCE_DATE_EPOCH
rm -rf "$root/build" "$install" "$root/SDL2.map"
# The map's path is relative to the link's folder, $root/build: CMake
# splits the linker flags at spaces, and the build folder may have one.
step Configuring "$root/configure.log" \
  cmake -S "$src" -B "$root/build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install" -DSDL_SHARED=ON "${options[@]}" \
  -DCMAKE_SHARED_LINKER_FLAGS_RELEASE="-Wl,-Map=../SDL2.map"
step Building "$root/build.log" cmake --build "$root/build" -j "${JOBS:-$(nproc)}"
cmake --install "$root/build" --strip >/dev/null
echo "$stamp" >"$root/version"
echo "SDL2 $version for Windows: $install/bin/SDL2.dll"
