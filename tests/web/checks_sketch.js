// SPDX-License-Identifier: MIT
// A sketch's own page, built as docs/browser.md says (tvhost added with
// add_subdirectory, tvhost_add_web_page, no environment of its own), once
// with no build type and once in Release: both the served page and the
// one-file page play. The folders come from scripts/web-test.sh.
'use strict';
const path = require('path');
const {serve, check, expect, waitFor, openPage} = require('./support');

// tests/package/sketch: a white frame whose top-left screen pixel is (4, 4),
// on black; the page must show it, and no failure.
const pictureState = () => {
  const canvas = document.getElementById('picture');
  const at = (x, y) => Array.from(canvas.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3)).join(',');
  const failure = document.getElementById('failure');
  return {size: canvas.width + 'x' + canvas.height, corner: at(4, 4), inside: at(8, 8),
          failure: failure.hidden ? null : failure.textContent};
};

async function run({kind, browser, name}) {
  if (kind.name !== 'chromium') return;
  const folders = JSON.parse(process.env.TVHOST_WEB_SKETCH_PAGES || '[]');
  for (const folder of folders) {
    const server = await serve(folder);
    try {
      for (const file of ['index.html', 'mysketch.html']) {
        const build = path.basename(path.dirname(folder));
        await check(name('a sketch\'s own page (' + build + ', ' + file + ') plays'), async () => {
          const {page, seen} = await openPage(browser, server.origin + '/' + file);
          try {
            const state = await waitFor(page, pictureState, (s) => s.failure !== null || s.corner === '255,255,255',
                                        10000, 'white frame at (4, 4)');
            expect(state.failure === null, 'the page says: ' + state.failure);
            expect(state.size === '400x320', 'the picture is ' + state.size);
            expect(state.inside === '0,0,0', 'inside the frame: ' + state.inside);
            expect(seen.errors.length === 0, 'page errors: ' + seen.errors.join('; '));
          } finally {
            await page.close();
          }
        });
      }
    } finally {
      server.close();
    }
  }
}

module.exports = {run};
