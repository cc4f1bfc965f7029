#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that the browser build and its test need,
# when any is missing.
#   scripts/web-deps.sh build|test
# build: emscripten (ships its prebuilt system libraries, so it works
# offline), cmake and make. test: also chromium, driven headless by the
# test, and npm for the test's one package, unless a node with npm is
# already on PATH.
set -euo pipefail

build=(emscripten cmake make)
case "${1:-build}" in
  build) wanted=("${build[@]}") ;;
  test)
    wanted=("${build[@]}" chromium)
    command -v npm >/dev/null 2>&1 || wanted+=(npm)
    ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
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
