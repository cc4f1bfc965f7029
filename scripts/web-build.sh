#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game for the browser with Debian's emscripten:
#   scripts/web-build.sh [build folder, default build-web] [cmake options...]
# leaves index.html, tvdemo.js and tvdemo.wasm there, and tvdemo.html, the
# same page in one file.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web}
shift || true

# Debian's emscripten finds its JavaScript modules (acorn) where Debian's
# node looks; another node first on PATH looks elsewhere.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

for tool in emcmake emcc; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: run scripts/install-deps.sh web" >&2; exit 1; }
done
# Release: optimised, no debug information. Emscripten's own .html output
# is not used (it fails at -O2 here); the page is ours. No link-time
# optimisation: Debian ships emscripten's system libraries without the LTO
# builds it would link.
emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTVHOST_BENCH=OFF -DTVHOST_LTO=OFF "$@"
cmake --build "$out" -j "${JOBS:-$(nproc)}"
ls -l "$out"/index.html "$out"/tvdemo.js "$out"/tvdemo.wasm "$out"/tvdemo.html
