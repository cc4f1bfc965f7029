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
# Never a browser download, whatever the package's defaults.
export PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROMIUM_DOWNLOAD=1
if [[ ! -f tests/web/node_modules/.package-lock.json ||
      tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node tests/web/run.js "$out"
