// SPDX-License-Identifier: MIT
// The game on its page as a player with a keyboard meets it: the picture,
// the keys, whole frames, the game's pace at the browser's own rate, a
// hidden tab, Close and Play again; and the test's own sketches.
'use strict';
const fs = require('fs');
const path = require('path');
const {sleep, serve, check, within, expect, waitFor, waitForLook, at, atRest, openPage} = require('./support');
const {cpuSeconds} = require('./browsers');
const {likeliestStep, framesPerSecond, describe} = require('./steps');

// Pictures shown and frames drawn over `ms`, and the browser's CPU.
async function measure(page, browser, ms) {
  const counts = () => page.evaluate(() => [Module.presents, Module._bgi_web_frames_done(), performance.now()]);
  const pid = browser.process().pid;
  const [p0, f0, t0] = await counts();
  const c0 = cpuSeconds(pid);
  await sleep(ms);
  const c1 = cpuSeconds(pid);
  const [p1, f1, t1] = await counts();
  const seconds = (t1 - t0) / 1000;
  return {pictures: p1 - p0, frames: f1 - f0, seconds, perSecond: (p1 - p0) / seconds, core: (c1 - c0) / seconds};
}

async function run({kind, browser, origin, folder, name}) {
  const {page, seen} = await openPage(browser, origin + '/index.html');
  const key = (which, down) => kind.key(page, which, down);
  const started = Date.now();

  await check(name('the page: title, a 600 x 480 picture at 1:1, focus on it, the keys line, Close'), async () => {
    await waitFor(page, () => Module.presents, (n) => n > 0, 5000, 'a first picture');
    expect(await page.title() === 'Windows BGI', 'title is ' + JSON.stringify(await page.title()));
    const facts = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const box = canvas.getBoundingClientRect();
      return {width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height,
              rendering: getComputedStyle(canvas).imageRendering, focused: document.activeElement === canvas,
              keys: document.getElementById('keys'), close: document.getElementById('close').textContent};
    });
    expect(facts.width === 600 && facts.height === 480, 'canvas is ' + facts.width + ' x ' + facts.height);
    expect(facts.cssWidth === 600 && facts.cssHeight === 480, 'shown at ' + facts.cssWidth + ' x ' + facts.cssHeight + ' CSS pixels');
    expect(facts.rendering === 'pixelated', 'image-rendering is ' + facts.rendering);
    expect(facts.focused, 'the picture does not have the keyboard focus');
    const hint = await page.$eval('#keys', (p) => ({text: p.textContent, shown: getComputedStyle(p).display !== 'none'}));
    expect(hint.shown && /arrow keys/i.test(hint.text) && /NumLock/.test(hint.text), 'no line saying which keys play');
    expect(facts.close === 'Close', 'no Close control');
  });

  await check(name('the first picture: the chomper at rest at (310, 250), balls, exactly 000000, 000080, 008000, FFFFFF'), async () => {
    const look = await waitForLook(page, (l) => l.presents > 0 && atRest(l), 5000, 'chomper at rest');
    const want = ['000000', '000080', '008000', 'FFFFFF'];
    expect(JSON.stringify(look.colours) === JSON.stringify(want), 'colours ' + look.colours.join(' '));
    expect(look.balls >= 9, 'only ' + look.balls + ' whole balls');
    console.log('# ' + kind.name + ': first picture ' + (Date.now() - started) + ' ms after the page loaded');
  });

  const places = [['ArrowUp', 545, 250], ['ArrowDown', 10, 250], ['ArrowLeft', 310, 430], ['ArrowRight', 310, 10],
                  ['keypad8NumLockOff', 545, 250]];
  for (const [which, x, y] of places) {
    await check(name(which + ' held: the chomper at (' + x + ', ' + y + '); released: back at rest'), async () => {
      await key(which, true);
      await waitForLook(page, at(x, y), 2000, 'chomper at (' + x + ', ' + y + ')');
      await key(which, false);
      await waitForLook(page, atRest, 2000, 'chomper back at rest');
    });
  }

  await check(name('keypad 8 with NumLock on: a digit, the chomper stays at rest'), async () => {
    await key('keypad8NumLockOn', true);
    const looks = await page.evaluate(() => tvhostTest.watch(500));
    await key('keypad8NumLockOn', false);
    expect(looks.length >= 5, 'only ' + looks.length + ' presents in 500 ms');
    const moved = looks.find((l) => !atRest(l));
    expect(!moved, 'the chomper left its place: ' + JSON.stringify(moved && moved.chomper));
  });

  await check(name('losing the focus lets go of a held arrow'), async () => {
    await key('ArrowUp', true);
    await waitForLook(page, at(545, 250), 2000, 'chomper at (545, 250)');
    await page.focus('#close');
    await waitForLook(page, atRest, 2000, 'chomper back at rest after the focus left');
    await key('ArrowUp', false);
    await page.focus('#picture');
  });

  await check(name('paced at the TV\'s 60 frames a second: the balls step 57-63 frames a second, one frame drawn per picture shown, 20-70 pictures a second'), async () => {
    const pace = framesPerSecond(await within(page.evaluate(() => tvhostTest.track(2000)), 5000, 'the page'));
    console.log('# web figure: ' + kind.name + ': ' + describe(pace));
    expect(pace.pairs >= 20 && pace.rate >= 57 && pace.rate <= 63, describe(pace));
    const shown = await measure(page, browser, 2000);
    // Information, not asserted: the machine's load decides them.
    console.log('# web figure: ' + kind.name + ': ' + shown.perSecond.toFixed(1) + ' pictures/s, ' +
                (shown.frames / shown.seconds).toFixed(1) + ' frames/s, the browser at ' +
                (100 * shown.core).toFixed(1) + ' % of a core while shown');
    expect(shown.frames <= shown.pictures + 2, shown.frames + ' frames drawn for ' + shown.pictures + ' pictures');
    expect(shown.perSecond >= 20 && shown.perSecond <= 70, shown.perSecond.toFixed(1) + ' pictures a second');
  });

  await check(name('a hidden tab draws nothing, and draws again once shown, at 57-63 frames a second: no burst'), async () => {
    const other = await browser.newPage();
    let tracking;
    try {
      await other.bringToFront();
      await waitFor(page, () => document.visibilityState, (v) => v === 'hidden', 3000, 'hidden tab');
      await sleep(200);  // a frame under way when the tab was hidden
      const hidden = await measure(page, browser, 2000);
      console.log('# web figure: ' + kind.name + ': the browser at ' + (100 * hidden.core).toFixed(1) +
                  ' % of a core while the tab is hidden');
      // Chromium gives a hidden tab no animation frames; Firefox one a
      // second for a few seconds.
      expect(hidden.frames <= 2 * hidden.seconds + 1 && hidden.pictures <= 2 * hidden.seconds + 1,
             hidden.frames + ' frames and ' + hidden.pictures + ' pictures in ' + hidden.seconds.toFixed(1) + ' s hidden');
    } finally {
      // From the picture the hidden tab kept on: the frames owed for the
      // time hidden would come as a burst, too fast for any grab to see
      // but in the first step.
      tracking = page.evaluate(() => tvhostTest.track(1500, true));
      await page.bringToFront();
      await other.close();
    }
    await waitFor(page, () => document.visibilityState, (v) => v === 'visible', 3000, 'tab shown again');
    const seen = await within(tracking, 5000, 'the page');
    expect(seen.length >= 10, 'only ' + seen.length + ' pictures once shown');
    const first = likeliestStep(seen[0].balls, seen[1].balls);
    expect(first.matched * 10 >= seen[0].balls.length * 6 && first.frames <= 3,
           'the first picture once shown is not a frame or two on from the last before: a burst of frames');
    const pace = framesPerSecond(seen.slice(1));
    expect(pace.pairs >= 10 && pace.rate >= 57 && pace.rate <= 63, 'once shown: ' + describe(pace));
    const again = await measure(page, browser, 1000);
    expect(again.pictures >= 10, 'only ' + again.pictures + ' pictures in the second after it was shown');
    await page.focus('#picture');
  });

  await check(name('whole frames: every present shows the whole chomper and whole balls (at least 9 of the 10: two can cover each other)'), async () => {
    const looks = await page.evaluate(() => tvhostTest.watch(3000));
    expect(looks.length >= 60, 'only ' + looks.length + ' presents in 3 s');
    const partial = looks.filter((l) => !atRest(l));
    expect(partial.length === 0, partial.length + ' of ' + looks.length + ' presents without a whole chomper at rest');
    const short = looks.filter((l) => l.balls < 9);
    expect(short.length === 0, short.length + ' presents with fewer than 9 whole balls');
  });

  await check(name('Close: status 0 on the page, no drawing after it, the focus on Play again, which starts a new game'), async () => {
    await page.click('#close');
    await page.waitForFunction(() => Module.exitStatus !== undefined, {timeout: 2000});
    const ended = await page.evaluate(() => ({status: Module.exitStatus, text: document.getElementById('status').textContent,
                                             presents: Module.presents, picture: tvhostTest.signature(),
                                             focus: document.activeElement.textContent,
                                             closeDisabled: document.getElementById('close').disabled}));
    expect(ended.status === 0, 'status ' + ended.status);
    expect(/status 0/.test(ended.text), 'the page says ' + JSON.stringify(ended.text));
    expect(ended.focus === 'Play again', 'the focus is on ' + JSON.stringify(ended.focus));
    expect(ended.closeDisabled, 'Close is still enabled');
    await sleep(500);
    const later = await page.evaluate(() => ({presents: Module.presents, picture: tvhostTest.signature()}));
    expect(later.presents === ended.presents, (later.presents - ended.presents) + ' presents after Close');
    expect(later.picture === ended.picture, 'the picture changed after Close');
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.keyboard.press('Enter')]);
    await waitForLook(page, (l) => l.presents > 0 && atRest(l), 5000, 'a new game');
    expect(await page.evaluate(() => Module.exitStatus === undefined), 'the new game has ended');
  });

  await check(name('no request but the page\'s own folder, none failed (no favicon.ico), no page errors'), async () => {
    // Firefox lists the inlined icon too: a data: URL, fetched from nowhere.
    const asked = seen.requests.filter((url) => !url.startsWith('data:')).map((url) => url.slice(origin.length));
    const foreign = seen.requests.filter((url) => !url.startsWith(origin + '/') && !url.startsWith('data:'));
    expect(foreign.length === 0, 'fetched ' + foreign.join(', '));
    expect(seen.failed.length === 0, 'failed: ' + seen.failed.join(', '));
    // The page, its program, and what an installed app and offline play need.
    const own = ['/index.html', '/tvdemo.js', '/tvdemo.wasm', '/manifest.webmanifest', '/service-worker.js',
                 '/icon-180.png', '/icon-192.png', '/icon-512.png', '/icon.svg'];
    expect(asked.every((url) => own.includes(url)), 'asked for ' + asked.join(', '));
    expect(seen.errors.length === 0, 'page errors: ' + seen.errors.join('; '));
  });
  await page.close();

  await runSketches({browser, folder, name});
}

async function onSketchPage(browser, folder, sketch, body, under = 'web-tests') {
  const sketchServer = await serve(path.join(folder, under, sketch));
  try {
    const {page} = await openPage(browser, sketchServer.origin + '/');
    await body(page);
    await page.close();
  } finally {
    sketchServer.close();
  }
}

async function runSketches({browser, folder, name}) {
  await check(name('a sketch that draws once and then only waits (examples/still): its picture, and no picture put up again'),
              () => onSketchPage(browser, folder, 'still', async (still) => {
    // The circle's top, the rectangle's outline, inside both.
    const want = ['FFFFFF', 'FF0000', '000000'];
    await waitFor(still, () => tvhostTest.pixels([[300, 90], [50, 50], [300, 170]]),
                  (seen) => JSON.stringify(seen) === JSON.stringify(want), 5000, 'the picture ' + want.join(' '));
    const counts = () => still.evaluate(() => [Module.presents, Module._bgi_web_frames_done()]);
    const before = await counts();
    await sleep(1000);
    const after = await counts();
    expect(after[0] === before[0], (after[0] - before[0]) + ' pictures put up in a second of waiting');
    expect(after[1] - before[1] >= 30 && after[1] - before[1] <= 70, (after[1] - before[1]) + ' delay_frame calls in a second');
  }, 'examples'));

  if (!fs.existsSync(path.join(folder, 'web-tests', 'settle', 'settle.wasm'))) {
    console.log('# no web-tests/ in ' + path.basename(folder) + ': the sketches\' checks need -DTVHOST_WEB_TESTS=ON');
    return;
  }
  await check(name('a sketch that stops framing: the settle copy shows what it drew after its last frame, '
                   + 'and key polling alone keeps the page alive'), () => onSketchPage(browser, folder, 'settle', async (settle) => {
    // The last frame's rectangle, left and right edges; the pixel after it; and outside both.
    const want = ['008000', '008000', 'FFFFFF', '000000'];
    await waitFor(settle, () => tvhostTest.pixels([[199, 10], [249, 60], [300, 240], [198, 10]]),
                  (seen) => JSON.stringify(seen) === JSON.stringify(want), 3000, 'the picture ' + want.join(' '));
    // The page still answers: the sketch's loop gives it its turns.
    await within(settle.evaluate(() => true), 2000, 'the page after the last frame');
  }));

  await check(name('a sketch that clears and redraws each frame, marking none: its ball in at least 95 % of presents, moving'),
              () => onSketchPage(browser, folder, 'clearing', async (clearing) => {
    await waitForLook(clearing, (l) => l.presents > 0, 5000, 'a first present');
    const looks = await within(clearing.evaluate(() => tvhostTest.watch(2000)), 5000, 'the page');
    const shown = looks.filter((l) => l.balls === 1).length;
    expect(looks.length >= 20, 'only ' + looks.length + ' presents in 2 s');
    expect(shown >= looks.length * 0.95, 'its ball in only ' + shown + ' of ' + looks.length + ' presents');
    const first = await clearing.evaluate(() => tvhostTest.signature());
    await sleep(200);
    const second = await clearing.evaluate(() => tvhostTest.signature());
    expect(first !== second, 'the picture does not move');
  }));
}

module.exports = {run};
