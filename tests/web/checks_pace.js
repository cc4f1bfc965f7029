// SPDX-License-Identifier: MIT
// The game's pace where the browser's animation frames are not 60 a
// second: Firefox ESR with layout.frame_rate at 30, 120 and 144, and
// Chromium with its frames unthrottled (about a thousand a second). The
// game steps at the TV's 60 frames a second all the same, and the
// unthrottled browser costs no more CPU than one at 60. Each case in a
// browser of its own, started with the setting.
'use strict';
const {sleep, check, expect, waitForLook, atRest, openPage, within} = require('./support');
const {cpuSeconds} = require('./browsers');
const {framesPerSecond, describe} = require('./steps');

const unthrottled = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];

// The page's animation frames a second, counted over `ms` in the page.
const animationFrames = (ms) => new Promise((resolve) => {
  let count = 0;
  const start = performance.now();
  const frame = (time) => {
    ++count;
    if (time - start < ms) requestAnimationFrame(frame);
    else resolve(count * 1000 / (time - start));
  };
  requestAnimationFrame(frame);
});

// Animation frames a second in a page that draws at each, as a game woken
// by them would: an unthrottled Chromium gives a page that changes nothing
// no more than 60 or so.
const drawingPageFrames = (ms) => new Promise((resolve) => {
  const context = document.body.appendChild(document.createElement('canvas')).getContext('2d');
  let count = 0;
  const start = performance.now();
  const frame = (time) => {
    ++count;
    context.fillStyle = count % 2 ? 'red' : 'blue';
    context.fillRect(0, 0, 10, 10);
    if (time - start < ms) requestAnimationFrame(frame);
    else resolve(count * 1000 / (time - start));
  };
  requestAnimationFrame(frame);
});

// The whole browser's share of a core over `ms`, nothing of the test's own
// in the page meanwhile.
async function coreShare(browser, ms) {
  const pid = browser.process().pid;
  const before = cpuSeconds(pid);
  const start = Date.now();
  await sleep(ms);
  return (cpuSeconds(pid) - before) / ((Date.now() - start) / 1000);
}

// The game in a browser started with `extra`: its animation frames a
// second, its pace from the balls' steps over 3 s, and the browser's CPU.
async function gameIn(kind, executable, origin, extra) {
  const browser = await kind.launch(executable, extra);
  try {
    const probe = await browser.newPage();
    await probe.goto('about:blank');
    const drawing = await within(probe.evaluate(drawingPageFrames, 1000), 5000, 'a blank page');
    await probe.close();
    const {page} = await openPage(browser, origin + '/index.html');
    await waitForLook(page, (l) => l.presents > 0 && atRest(l), 5000, 'the chomper at rest');
    const frames = await within(page.evaluate(animationFrames, 1000), 5000, 'the page');
    const pace = framesPerSecond(await within(page.evaluate(() => tvhostTest.track(3000)), 8000, 'the page'));
    const core = await coreShare(browser, 3000);
    await page.close();
    return {drawing, frames, pace, core};
  } finally {
    await browser.close();
    browser.cleanUp();
  }
}

function expectTvPace(pace) {
  expect(pace.pairs >= 20, 'only ' + describe(pace));
  expect(pace.rate >= 57 && pace.rate <= 63, describe(pace));
}

async function runFirefox({kind, executable, origin, name}) {
  for (const rate of [30, 120, 144]) {
    await check(name('animation frames at ' + rate + ' a second (layout.frame_rate): the balls step 57-63 frames a second'),
                async () => {
      const game = await gameIn(kind, executable, origin, {prefs: {'layout.frame_rate': rate}});
      console.log('# web figure: firefox at ' + rate + ' animation frames a second (' + game.frames.toFixed(1) +
                  ' measured): ' + describe(game.pace) + ', the browser at ' + (100 * game.core).toFixed(1) + ' % of a core');
      expect(Math.abs(game.frames - rate) <= rate * 0.1, 'the page has ' + game.frames.toFixed(1) + ' animation frames a second');
      expectTvPace(game.pace);
    });
  }
}

async function runChromium({kind, executable, origin, name}) {
  await check(name('animation frames unthrottled: the balls step 57-63 frames a second, the browser\'s CPU as at 60'),
              async () => {
    const at60 = await gameIn(kind, executable, origin, {});
    const fast = await gameIn(kind, executable, origin, {args: unthrottled});
    console.log('# web figure: chromium unthrottled (' + fast.drawing.toFixed(0) + ' animation frames a second to a page ' +
                'that draws at each, ' + fast.frames.toFixed(0) + ' to the game\'s): ' +
                describe(fast.pace) + ', the browser at ' + (100 * fast.core).toFixed(1) + ' % of a core; at ' +
                at60.frames.toFixed(1) + ': ' + (100 * at60.core).toFixed(1) + ' %');
    expect(fast.drawing >= 300, 'only ' + fast.drawing.toFixed(1) + ' animation frames a second: not unthrottled');
    expectTvPace(fast.pace);
    // Generous: the machine's load varies between the two runs. A game
    // woken at every animation frame costs the browser a core or more.
    expect(fast.core <= 1.5 * at60.core + 0.15, 'the browser at ' + (100 * fast.core).toFixed(1) + ' % of a core, ' +
           (100 * at60.core).toFixed(1) + ' % at 60 animation frames a second');
  });
}

async function run(context) {
  if (context.kind.name === 'firefox') await runFirefox(context);
  else await runChromium(context);
}

module.exports = {run};
