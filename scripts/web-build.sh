#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game for the browser with Debian's emscripten:
#   scripts/web-build.sh [build folder, default build-web] [cmake options...]
# leaves index.html, tvdemo.js and tvdemo.wasm there, and tvdemo.html, the
# same page in one file; writes their sizes to sizes.txt there. With
# UPDATE_DOCS=1 (make web UPDATE_DOCS=1) it also writes them into the
# marked section of docs/browser.md, so the docs never give sizes by hand
# and an everyday build changes no tracked file.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web}
shift || true

for tool in emcmake emcc; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: run scripts/install-deps.sh web" >&2; exit 1; }
done
# Release: optimised, no debug information. Emscripten's own .html output
# is not used (it fails at -O2 here); the page is ours. No link-time
# optimisation: Debian ships emscripten's system libraries without the LTO
# builds it would link.
emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTVHOST_BENCH=OFF -DTVHOST_LTO=OFF "$@"
cmake --build "$out" -j "${JOBS:-$(nproc)}"

kb() { echo "$(( ($1 + 512) / 1024 )) KB"; }
size_of() { stat -c %s "$1"; }
gzipped() { gzip -9 -n -c "$@" | wc -c; }
{
  echo "| file | size | gzipped |"
  echo "| --- | --- | --- |"
  for file in index.html tvdemo.js tvdemo.wasm tvdemo.html; do
    echo "| \`$file\` | $(kb "$(size_of "$out/$file")") | $(kb "$(gzipped "$out/$file")") |"
  done
  echo
  # What the served page fetches to play: the page and the program.
  echo "The served page fetches $(kb $(( $(size_of "$out/index.html") + $(size_of "$out/tvdemo.js") + $(size_of "$out/tvdemo.wasm") ))) to play," \
       "$(kb $(( $(gzipped "$out/index.html") + $(gzipped "$out/tvdemo.js") + $(gzipped "$out/tvdemo.wasm") ))) gzipped" \
       "(emscripten $(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p'), a Release build);" \
       "its manifest, service worker and icons add $(kb $(( $(cat "$out/manifest.webmanifest" "$out/service-worker.js" "$out"/icon-*.png "$out/icon.svg" | wc -c) )))."
} > "$out/sizes.txt"

# The docs' section between the markers, on request, rewritten only when
# it changed.
doc=docs/browser.md
begin='<!-- sizes: written by make web UPDATE_DOCS=1 (scripts/web-build.sh); do not edit -->'
end='<!-- end of sizes -->'
if [[ ${UPDATE_DOCS:-} == 1 ]]; then
  grep -qF "$begin" "$doc" && grep -qF "$end" "$doc" || { echo "$doc has no sizes section to update" >&2; exit 1; }
  awk -v begin="$begin" -v end="$end" -v sizes="$out/sizes.txt" '
    $0 == begin { print; while ((getline line < sizes) > 0) print line; skipping = 1; next }
    $0 == end { skipping = 0 }
    !skipping { print }' "$doc" > "$doc.new"
  if cmp -s "$doc" "$doc.new"; then rm "$doc.new"; else mv "$doc.new" "$doc"; echo "Updated the sizes in $doc"; fi
fi
cat "$out/sizes.txt"
