#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a make target needs, when any is missing.
#   scripts/install-deps.sh run|test|bench|screenshot|package|package-check|windows|test-windows|wine|web|test-web
# Without dpkg and apt-get it installs nothing: it looks for the tools and
# libraries themselves, names what is missing, and goes on when nothing is.
set -euo pipefail

# libdecor's plugin draws the title bar and close button on Wayland; the SDL
# packages only recommend it.
# zlib1g-dev: the icon tool's PNGs (libsdl2-dev brings it too).
build=(g++ cmake make pkg-config libsdl2-dev libwayland-dev libdecor-0-plugin-1-cairo zlib1g-dev)
# weston runs the Wayland tests on the test's own X server; zenity is what
# SDL falls back to for a message box, so the no-display tests can tell that
# none is shown.
display_tests=(xvfb xauth xdotool openbox weston zenity)
# make package: dpkg-shlibdeps (dpkg-dev) and file give the game's
# dependencies.
packaging=(dpkg-dev file)
# The package tests: the sketch built with clang too, against the stripped
# libraries, and the menu entry validated.
package_tests=("${packaging[@]}" clang-16 binutils desktop-file-utils appstream)
# The -posix compilers: the win32 thread model has no std::mutex. SDL2 for
# Windows is built from the source package of the installed libsdl2-dev,
# which dpkg-dev unpacks.
windows=(g++-mingw-w64-x86-64-posix cmake make libsdl2-dev dpkg-dev zip)
# The browser build: Debian's emscripten ships its prebuilt system
# libraries, so it works offline. Its test drives Debian's chromium and
# firefox-esr headless, with npm for the test's one package unless a node
# with npm is on PATH.
# zlib1g-dev and g++: the icon tool, built for this machine, draws the
# page's icons.
web=(emscripten cmake make g++ zlib1g-dev)
usage="usage: $0 run|test|bench|screenshot|package|package-check|windows|test-windows|wine|web|test-web"
case "${1:-run}" in
  run) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" libgtest-dev zlib1g-dev "${display_tests[@]}" "${package_tests[@]}") ;;
  # XTest presses the keys; SDL2_gfx is a benchmark peer; dpkg-buildflags
  # (dpkg-dev) gives the package build's flags.
  bench) wanted=("${build[@]}" libbenchmark-dev xvfb x11-utils libxtst-dev libsdl2-gfx-dev dpkg-dev) ;;
  screenshot) wanted=("${build[@]}" xvfb openbox xdotool x11-utils imagemagick) ;;
  package) wanted=("${build[@]}" "${packaging[@]}") ;;
  # scripts/check-any-folder.sh: the suite and the packages from a clone.
  package-check) wanted=("${build[@]}" libgtest-dev zlib1g-dev "${display_tests[@]}" "${package_tests[@]}" lintian git) ;;
  windows) wanted=("${windows[@]}") ;;
  # The Wine test's harness is a Linux program, with the display tests' tools.
  test-windows) wanted=("${windows[@]}" "${build[@]}" libgtest-dev zlib1g-dev "${display_tests[@]}" unzip) ;;
  # 64-bit Wine only: no i386 architecture to add.
  wine) wanted=(wine64) ;;
  web) wanted=("${web[@]}") ;;
  test-web)
    wanted=("${web[@]}" chromium firefox-esr)
    command -v npm >/dev/null 2>&1 || wanted+=(npm)
    ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

have() { command -v "$1" >/dev/null 2>&1; }
have_any() {
  local name
  for name in "$@"; do have "$name" && return 0; done
  return 1
}

# What a Debian package stands for on a system without dpkg: prints what
# is missing, or nothing. Packages that only add to a desktop (libdecor's
# plugin) are not looked for.
missing_without_dpkg() {
  case "$1" in
    g++) have_any "${CXX:-c++}" c++ g++ clang++ || echo "a C++17 compiler (c++, g++ or clang++)" ;;
    cmake)
      local version
      version=$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9]*\.[0-9]*\).*/\1/p') || true
      if [[ -z $version ]]; then
        echo "CMake 3.16 or newer (cmake)"
      elif (( ${version%%.*} < 3 || (${version%%.*} == 3 && ${version#*.} < 16) )); then
        echo "CMake 3.16 or newer (cmake is $version)"
      fi ;;
    make) have make || echo "make" ;;
    pkg-config) have_any pkg-config pkgconf || echo "pkg-config" ;;
    libsdl2-dev)
      if ! have_any pkg-config pkgconf; then
        echo "SDL2 2.0.22 or newer (pkg-config sdl2: no pkg-config to ask)"
      elif ! pkg-config --atleast-version=2.0.22 sdl2 2>/dev/null; then
        local found
        found=$(pkg-config --modversion sdl2 2>/dev/null) || found="none found"
        echo "SDL2 2.0.22 or newer with its headers (pkg-config sdl2: $found)"
      fi ;;
    libwayland-dev) pkg-config --exists wayland-client 2>/dev/null || echo "libwayland-client's headers (pkg-config wayland-client)" ;;
    libdecor-0-plugin-1-cairo) ;;
    libgtest-dev) pkg-config --exists gtest 2>/dev/null || echo "GoogleTest (pkg-config gtest)" ;;
    zlib1g-dev) pkg-config --exists zlib 2>/dev/null || echo "zlib's headers (pkg-config zlib)" ;;
    libbenchmark-dev) pkg-config --exists benchmark 2>/dev/null || echo "Google Benchmark (pkg-config benchmark)" ;;
    libxtst-dev) pkg-config --exists xtst 2>/dev/null || echo "libXtst's headers (pkg-config xtst)" ;;
    libsdl2-gfx-dev) pkg-config --exists SDL2_gfx 2>/dev/null || echo "SDL2_gfx (pkg-config SDL2_gfx)" ;;
    xvfb) have Xvfb || echo "Xvfb" ;;
    x11-utils) have_any xprop || echo "the X11 utilities (xprop)" ;;
    imagemagick) have_any import magick || echo "ImageMagick (import)" ;;
    dpkg-dev) have dpkg-shlibdeps || echo "dpkg-shlibdeps (dpkg-dev)" ;;
    clang-16) have_any clang++-16 clang++ || echo "clang++" ;;
    binutils) have strip || echo "strip (binutils)" ;;
    desktop-file-utils) have desktop-file-validate || echo "desktop-file-validate" ;;
    appstream) have appstreamcli || echo "appstreamcli (appstream)" ;;
    g++-mingw-w64-x86-64-posix) have x86_64-w64-mingw32-g++-posix || echo "x86_64-w64-mingw32-g++-posix (mingw-w64)" ;;
    wine64) have_any wine64 wine || echo "wine64" ;;
    emscripten) have_any emcmake || echo "emscripten (emcmake)" ;;
    *) have "$1" || echo "$1" ;;  # the package's own program: xauth, openbox, zip, ...
  esac
}

if ! have dpkg-query || ! have apt-get; then
  missing=()
  for package in "${wanted[@]}"; do
    what=$(missing_without_dpkg "$package")
    [[ -n $what ]] && missing+=("$what")
  done
  [[ ${#missing[@]} -eq 0 ]] && exit 0
  echo "No dpkg and apt-get here, so nothing is installed; missing:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "Install those with your system's package manager and run this again." >&2
  exit 1
fi

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

install_line="apt-get install --no-install-recommends ${missing[*]}"
# Root itself, or sudo when it may be used: without a password, or with one
# asked at a terminal. Otherwise the command to run, not sudo's own words.
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif have sudo && { sudo -n true 2>/dev/null || [[ -t 0 ]]; }; then
  as_root=(sudo)
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root, then run this again:" >&2
  echo "  $install_line" >&2
  exit 1
fi

echo "Installing Debian packages: ${missing[*]}"
if ! "${as_root[@]}" apt-get update -q ||
   ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "Could not install: ${missing[*]}. Install them as root, then run this again:" >&2
  echo "  $install_line" >&2
  exit 1
fi
