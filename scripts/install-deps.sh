#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a make target needs, when any is missing.
#   scripts/install-deps.sh run|test|bench|screenshot|windows|test-windows|wine
set -euo pipefail

# libdecor's plugin draws the title bar and close button on Wayland; the SDL
# packages only recommend it.
build=(g++ cmake make pkg-config libsdl2-dev libwayland-dev libdecor-0-plugin-1-cairo)
# weston runs the Wayland tests on the test's own X server; zenity is what
# SDL falls back to for a message box, so the no-display tests can tell that
# none is shown.
display_tests=(xvfb xauth xdotool openbox weston zenity)
# The -posix compilers: the win32 thread model has no std::mutex. SDL2 for
# Windows is built from the source package of the installed libsdl2-dev,
# which dpkg-dev unpacks.
windows=(g++-mingw-w64-x86-64-posix cmake make libsdl2-dev dpkg-dev zip)
case "${1:-run}" in
  run) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" libgtest-dev "${display_tests[@]}") ;;
  bench) wanted=("${build[@]}" libbenchmark-dev xvfb x11-utils) ;;
  screenshot) wanted=("${build[@]}" xvfb openbox xdotool x11-utils imagemagick) ;;
  windows) wanted=("${windows[@]}") ;;
  # The Wine test's harness is a Linux program, with the display tests' tools.
  test-windows) wanted=("${windows[@]}" "${build[@]}" libgtest-dev "${display_tests[@]}" unzip) ;;
  # 64-bit Wine only: no i386 architecture to add.
  wine) wanted=(wine64) ;;
  *) echo "usage: $0 run|test|bench|screenshot|windows|test-windows|wine" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root:  apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing Debian packages: ${missing[*]}"
if ! "${as_root[@]}" apt-get update -q ||
   ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "Could not install: ${missing[*]}. Install them by hand (apt-get install ...) and try again." >&2
  exit 1
fi
