#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser build in headless Chromium and Firefox ESR (tests/web):
#   scripts/web-test.sh [build folder, default build-web]
# builds the game and the test's own sketches for the browser, installs the test's
# one npm package (puppeteer-core, as pinned in tests/web/package-lock.json;
# it downloads no browser) and runs the test against Debian's chromium
# and firefox-esr.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web}

scripts/install-deps.sh test-web
# The game, and the test's own sketches beside it.
scripts/web-build.sh "$out" -DTVHOST_WEB_TESTS=ON
# A sketch's own project, tvhost a copy inside it, built as docs/browser.md
# says: no build type and Release, no environment of its own (no NODE_PATH).
sketch=$out/sketch-project
rm -rf "$sketch" && mkdir -p "$sketch/tvhost"
cp tests/package/sketch/CMakeLists.txt tests/package/sketch/sketch.cpp "$sketch/"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$sketch/tvhost"
pages=()
for type in none Release; do
  options=()
  [[ $type == none ]] || options=(-DCMAKE_BUILD_TYPE="$type")
  env -u NODE_PATH emcmake cmake -S "$sketch" -B "$sketch/build-$type" "${options[@]}" >"$sketch/$type.log" 2>&1 &&
    env -u NODE_PATH cmake --build "$sketch/build-$type" -j "${JOBS:-$(nproc)}" >>"$sketch/$type.log" 2>&1 ||
    { tail -n 30 "$sketch/$type.log" >&2; echo "The sketch's page ($type) did not build (log: $sketch/$type.log)" >&2; exit 1; }
  pages+=("$(cd "$sketch/build-$type/mysketch" && pwd)")
done
TVHOST_WEB_SKETCH_PAGES=$(node -e 'process.stdout.write(JSON.stringify(process.argv.slice(1)))' "${pages[@]}")
export TVHOST_WEB_SKETCH_PAGES
# Never a browser download, whatever the package's defaults.
export PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROMIUM_DOWNLOAD=1
if [[ ! -f tests/web/node_modules/.package-lock.json ||
      tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node tests/web/run.js "$out"
