// SPDX-License-Identifier: MIT
// The browser build in headless Chromium and headless Firefox ESR:
//   node run.js BUILD_FOLDER [chromium|firefox]
// serves BUILD_FOLDER on 127.0.0.1 and checks, in each browser, what a
// player sees. Prints one line per check and ends with "N passed, M
// failed"; exits non-zero on any failure. A browser's name runs only its
// checks.
'use strict';
const fs = require('fs');
const path = require('path');
const {results, serve} = require('./support');
const {browsers} = require('./browsers');
const gameChecks = require('./checks_game');
const pageChecks = require('./checks_page');
const paceChecks = require('./checks_pace');
const sketchChecks = require('./checks_sketch');

const folder = path.resolve(process.argv[2] || 'build-web');
const only = process.argv[3];

function finish(extraFailures) {
  const passed = results.filter((r) => r).length;
  console.log(passed + ' passed, ' + (results.length - passed + extraFailures) + ' failed');
  process.exit(passed === results.length && extraFailures === 0 ? 0 : 1);
}

// However a page hangs, the run ends, with a failure.
const watchdog = setTimeout(() => {
  console.log('not ok - the whole run: not finished within 400 s');
  finish(1);
}, 400000);
watchdog.unref();

async function main() {
  for (const file of ['index.html', 'tvdemo.js', 'tvdemo.wasm', 'tvdemo.html']) {
    if (!fs.existsSync(path.join(folder, file))) {
      console.log('not ok - build: ' + path.join(path.basename(folder), file) + ' is missing (make web)');
      finish(1);
    }
  }
  let missing = 0;
  for (const kind of browsers.filter((b) => !only || b.name === only)) {
    const executable = kind.find();
    if (!executable) {
      console.log('not ok - ' + kind.name + ': not found on PATH (scripts/install-deps.sh test-web installs it)');
      ++missing;
      continue;
    }
    const server = await serve(folder);
    const browser = await kind.launch(executable);
    const version = await browser.version();
    console.log('# ' + kind.name + ': ' + version);
    const context = {kind, browser, folder, origin: server.origin, name: (text) => '[' + kind.name + '] ' + text};
    try {
      await gameChecks.run(context);
      await pageChecks.run(context);
      await paceChecks.run(Object.assign({executable}, context));
      await sketchChecks.run(context);
    } finally {
      await browser.close();
      browser.cleanUp();
      server.close();
    }
  }
  finish(missing);
}

main().catch((e) => {
  console.log('not ok - the test itself: ' + (e && e.stack ? e.stack : e));
  finish(1);
});
