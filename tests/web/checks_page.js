// SPDX-License-Identifier: MIT
// The page around the game: a phone with touch, the ways loading can fail,
// the one-file page and the page opened from disk, and the page's
// conventions (icon, names, text without JavaScript).
'use strict';
const fs = require('fs');
const path = require('path');
const {pathToFileURL} = require('url');
const {sleep, serve, check, within, expect, waitFor, waitForLook, at, atRest, openPage} = require('./support');

const phone = {width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true};

// What the page says and where the focus is.
const pageState = () => {
  const shown = (id) => { const e = document.getElementById(id); return !e.hidden && getComputedStyle(e).display !== 'none'; };
  return {failure: shown('failure') ? document.getElementById('failure').textContent : null,
          loading: shown('loading'), closeDisabled: document.getElementById('close').disabled,
          focus: document.activeElement ? document.activeElement.textContent : null};
};

async function centreOf(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

async function runPhone({kind, browser, origin, name}) {
  const {page, seen} = await openPage(browser, origin + '/index.html', {viewport: phone, before: 'about:blank'});
  try {
    await waitForLook(page, (l) => l.presents > 0 && atRest(l), 5000, 'chomper at rest');
    // A browser that does not emulate a touch screen (Firefox through
    // WebDriver BiDi) lets the page know it at the first touch.
    if (await page.evaluate(() => navigator.maxTouchPoints === 0)) {
      console.log('# ' + kind.name + ': no touch screen emulated; the arrows come with the first touch');
      const [x, y] = await centreOf(page, '#keys');
      await (await page.touchscreen.touchStart(x, y)).end();
    }
    await check(name('a 390 x 844 phone: the picture within the screen, no sideways scrolling, the arrows and the line that explains them'), async () => {
      const facts = await page.evaluate(() => {
        const box = document.getElementById('picture').getBoundingClientRect();
        const shown = (e) => getComputedStyle(e).display !== 'none' && e.getBoundingClientRect().width > 0;
        return {box: [box.left, box.top, box.right, box.bottom], width: innerWidth, height: innerHeight,
                scrollWidth: document.documentElement.scrollWidth, keys: shown(document.getElementById('keys')),
                arrows: [...document.querySelectorAll('#touch button')].filter(shown).map((b) => b.getAttribute('aria-label')).sort(),
                rendering: getComputedStyle(document.getElementById('picture')).imageRendering,
                touchAction: getComputedStyle(document.getElementById('game')).touchAction};
      });
      const [left, top, right, bottom] = facts.box;
      // The screen's own size: a mobile browser widens its layout viewport
      // (innerWidth) to a page that overflows it, and shows it zoomed out.
      expect(left >= 0 && top >= 0 && right <= phone.width && bottom <= phone.height && facts.width === phone.width,
             'the picture at ' + facts.box.join(', ') + ', the layout ' + facts.width + ' px wide, on a ' +
             phone.width + ' x ' + phone.height + ' screen');
      expect(Math.abs((right - left) / (bottom - top) - 1.25) < 0.01, 'aspect ' + (right - left) + ' x ' + (bottom - top));
      expect(facts.scrollWidth <= phone.width, 'the page is ' + facts.scrollWidth + ' px wide');
      expect(facts.rendering === 'pixelated', 'image-rendering is ' + facts.rendering);
      expect(facts.touchAction === 'none', 'touch-action over the game is ' + facts.touchAction);
      expect(JSON.stringify(facts.arrows) === '["Down","Left","Right","Up"]', 'arrows shown: ' + facts.arrows.join(', '));
      expect(facts.keys, 'the line that explains the arrows is hidden on a touch screen');
      for (const label of ['Up', 'Down', 'Left', 'Right'])
        expect(await page.$('::-p-aria([name="' + label + '"][role="button"])'), 'no button named ' + label);
    });

    await check(name('touch: Up held puts the chomper at the right edge, letting go brings it back; Up and Left at once'), async () => {
      const up = await page.touchscreen.touchStart(...await centreOf(page, '[data-code=ArrowUp]'));
      await waitForLook(page, at(545, 250), 2000, 'chomper at (545, 250)');
      await up.end();
      await waitForLook(page, atRest, 2000, 'chomper back at rest');
      const both = [await page.touchscreen.touchStart(...await centreOf(page, '[data-code=ArrowUp]')),
                    await page.touchscreen.touchStart(...await centreOf(page, '[data-code=ArrowLeft]'))];
      await waitForLook(page, at(545, 430), 2000, 'chomper at (545, 430)');
      await both[1].end();
      await waitForLook(page, at(545, 250), 2000, 'chomper at (545, 250) with Left let go');
      await both[0].end();
      await waitForLook(page, atRest, 2000, 'chomper back at rest');
    });

    await check(name('touch: a finger sliding off Up lets go of it'), async () => {
      const [x, y] = await centreOf(page, '[data-code=ArrowUp]');
      const touch = await page.touchscreen.touchStart(x, y);
      await waitForLook(page, at(545, 250), 2000, 'chomper at (545, 250)');
      await touch.move(x, y - 150);
      await waitForLook(page, atRest, 2000, 'chomper back at rest once the finger left the button');
      await touch.end();
    });

    await check(name('a swipe across the picture: the page neither scrolls, zooms nor leaves'), async () => {
      const url = page.url();
      const box = await (await page.$('#picture')).boundingBox();
      const y = box.y + box.height / 2;
      const touch = await page.touchscreen.touchStart(box.x + 2, y);
      for (let step = 1; step <= 10; ++step) await touch.move(box.x + 2 + step * (box.width - 4) / 10, y);
      await touch.end();
      await sleep(800);
      expect(page.url() === url, 'the page went to ' + page.url());
      const view = await page.evaluate(() => ({x: scrollX, y: scrollY, scale: visualViewport.scale, running: Module.exitStatus === undefined}));
      expect(view.x === 0 && view.y === 0 && view.scale === 1, 'the view moved: ' + JSON.stringify(view));
      expect(view.running, 'the game has ended');
      expect(seen.errors.length === 0, 'page errors: ' + seen.errors.join('; '));
    });
  } finally {
    await page.close();
  }
}

// Each way loading can fail, as the player sees it: one line saying so,
// no loading line, Close disabled, the focus on Try again.
const failures = [
  ['the .wasm missing (404)', {missing: ['tvdemo.wasm']}, /404.*tvdemo\.wasm/],
  ['the .wasm corrupt', {corrupt: ['tvdemo.wasm']}, /tvdemo\.wasm is damaged/],
  ['the .wasm request blocked', {blocked: ['tvdemo.wasm']}, /tvdemo\.wasm was blocked/],
  ['tvdemo.js missing', {missing: ['tvdemo.js']}, /tvdemo\.js is missing/],
];

async function runFailures({kind, browser, folder, name}) {
  for (const [what, faults, says] of failures) {
    await check(name('loading fails, ' + what + ': the page says so'), async () => {
      const server = await serve(folder, faults);
      try {
        const {page} = await openPage(browser, server.origin + '/index.html');
        const state = await waitFor(page, pageState, (s) => s.failure !== null, 5000, 'a failure line');
        await page.close();
        expect(says.test(state.failure), 'the page says ' + JSON.stringify(state.failure));
        expect(!state.loading && state.closeDisabled && state.focus === 'Try again', 'the page: ' + JSON.stringify(state));
      } finally {
        server.close();
      }
    });
  }

  await check(name('a slow line: "Loading" and Close disabled until the first picture, then gone and enabled'), async () => {
    const server = await serve(folder, {slow: {'tvdemo.wasm': 1000}});
    try {
      const {page} = await openPage(browser, server.origin + '/index.html', {waitUntil: 'domcontentloaded'});
      const before = await page.evaluate(pageState);
      expect(before.loading && before.closeDisabled, 'while loading: ' + JSON.stringify(before));
      await waitForLook(page, (l) => l.presents > 0, 5000, 'the first picture');
      const after = await page.evaluate(pageState);
      await page.close();
      expect(!after.loading && !after.closeDisabled && after.failure === null, 'once running: ' + JSON.stringify(after));
    } finally {
      server.close();
    }
  });

  await check(name('index.html opened from disk: it plays, or says to open tvdemo.html or serve the folder'), async () => {
    const {page} = await openPage(browser, pathToFileURL(path.join(folder, 'index.html')).href);
    const state = await waitFor(page, () => [document.getElementById('failure').hidden ? null : document.getElementById('failure').textContent,
                                             Module.presents > 0 && tvhostTest.look().chomper !== null],
                                ([failure, chomper]) => failure !== null || chomper, 5000, 'a failure line or the chomper');
    const plays = state[1];
    await page.close();
    console.log('# ' + kind.name + ': index.html from disk ' + (plays ? 'plays' : 'says: ' + state[0]));
    expect(plays || /tvdemo\.html.*serve/.test(state[0]), 'the page says ' + JSON.stringify(state[0]));
  });

  await check(name('tvdemo.html, one file opened from disk: the chomper at rest, nothing fetched'), async () => {
    // Encoded as the browser reports it: the folder may have a space.
    const url = pathToFileURL(path.join(folder, 'tvdemo.html')).href;
    const {page, seen} = await openPage(browser, url);
    await waitForLook(page, (l) => l.presents > 0 && atRest(l), 5000, 'chomper at rest');
    if (kind.name === 'chromium') await page.screenshot({path: path.join(folder, 'web-test-screenshot.png')});
    await page.close();
    const foreign = seen.requests.filter((u) => u !== url && !u.startsWith('data:'));
    expect(foreign.length === 0, 'fetched ' + foreign.map((u) => u.slice(0, 80)).join(', '));
    expect(seen.errors.length === 0, 'page errors: ' + seen.errors.join('; '));
  });
}

async function runConventions({kind, browser, origin, name}) {
  await check(name('a 500 x 400 window: the picture shrinks to fit it, keeping its aspect'), async () => {
    const {page} = await openPage(browser, origin + '/index.html', {viewport: {width: 500, height: 400, deviceScaleFactor: 1}});
    await waitForLook(page, (l) => l.presents > 0, 5000, 'a first picture');
    const box = await page.evaluate(() => {
      const b = document.getElementById('picture').getBoundingClientRect();
      return [b.left, b.top, b.right, b.bottom, document.documentElement.scrollWidth];
    });
    await page.close();
    const [left, top, right, bottom, scrollWidth] = box;
    expect(left >= 0 && top >= 0 && right <= 500 && bottom <= 400 && scrollWidth <= 500, 'the picture at ' + box.join(', '));
    expect(Math.abs((right - left) / (bottom - top) - 1.25) < 0.01, 'aspect ' + (right - left) + ' x ' + (bottom - top));
  });

  await check(name('the page\'s icon is the chomper, inlined; the picture has a name'), async () => {
    const {page} = await openPage(browser, origin + '/index.html');
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=icon]');
      const image = new Image();
      image.src = link.href;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 16;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0, 16, 16);
      const hex = (x, y) => [...context.getImageData(x, y, 1, 1).data.slice(0, 3)].map((v) => v.toString(16).padStart(2, '0')).join('');
      // Its first frame, two icon pixels a TV pixel, one down: green in the
      // middle, blue in the top-left corner, nothing above it.
      return {inline: link.href.startsWith('data:'), middle: hex(8, 8), corner: hex(1, 2),
              above: context.getImageData(8, 0, 1, 1).data[3]};
    });
    // Firefox calls the role by its newer name, "image".
    const picture = '::-p-aria([name="The game: ten white balls bounce around the green chomper"]';
    const named = (await page.$(picture + '[role="img"])')) || (await page.$(picture + '[role="image"])'));
    await page.close();
    expect(icon.inline, 'the icon is fetched');
    expect(icon.middle === '008000' && icon.corner === '000080' && icon.above === 0, 'the icon shows ' + JSON.stringify(icon));
    expect(named, 'no picture named for assistive technology');
  });

  if (kind.name === 'firefox') {
    // Firefox 153's WebDriver BiDi has no emulation.setScriptingEnabled.
    console.log('# firefox: the page without JavaScript is checked in chromium only');
    return;
  }
  await check(name('without JavaScript the page says it needs it'), async () => {
    const {page} = await openPage(browser, origin + '/index.html', {javaScript: false});
    const text = await page.evaluate(() => document.body.innerText).catch(() => null);
    await page.close();
    expect(text !== null, 'could not read the page');
    expect(/JavaScript/.test(text) && /turn it on/.test(text), 'the page says ' + JSON.stringify(text));
  });
}

// "Add to Home Screen" and offline play: the manifest as Chromium reads it,
// with no installability errors, and after one visit the page plays with
// its server gone. A server of its own: the service worker stays with its
// origin.
async function runInstallable({kind, browser, folder, name}) {
  if (kind.name !== 'chromium') {
    console.log('# ' + kind.name + ': the manifest and offline play are checked in chromium only');
    return;
  }
  const server = await serve(folder);
  const {page} = await openPage(browser, server.origin + '/index.html');
  try {
    await check(name('the page is an installable app: manifest, theme colour, touch icon; made by this version'), async () => {
      await waitForLook(page, (l) => l.presents > 0, 5000, 'a first picture');
      const client = await page.createCDPSession();
      const manifest = await client.send('Page.getAppManifest');
      expect(manifest.errors.length === 0, 'manifest errors: ' + JSON.stringify(manifest.errors));
      const data = JSON.parse(manifest.data);
      expect(data.display === 'standalone' && data.name && data.theme_color && data.background_color,
             'the manifest says ' + manifest.data);
      // Chromium asks for the worker's fetch handler too: wait for it.
      await within(page.evaluate(() => navigator.serviceWorker.ready.then(() => true)), 5000, 'the service worker');
      const {installabilityErrors} = await client.send('Page.getInstallabilityErrors');
      expect(installabilityErrors.length === 0, 'installability errors: ' + JSON.stringify(installabilityErrors));
      const head = await page.evaluate(async () => {
        const touch = document.querySelector('link[rel=apple-touch-icon]');
        const answer = await fetch(touch.href);
        const image = await createImageBitmap(await answer.blob());
        return {theme: document.querySelector('meta[name=theme-color]').content, touch: image.width + 'x' + image.height,
                generator: document.querySelector('meta[name=generator]').content};
      });
      const project = fs.readFileSync(path.join(__dirname, '..', '..', 'CMakeLists.txt'), 'utf8');
      const version = /project\(tvhost VERSION ([0-9.]+)/.exec(project)[1];
      expect(head.generator === 'tvhost ' + version, 'the page says it is made by ' + head.generator);
      expect(head.theme === data.theme_color, 'theme-color ' + head.theme + ', the manifest ' + data.theme_color);
      expect(head.touch === '180x180', 'the touch icon is ' + head.touch);
    });
    await check(name('after one visit the page plays with the network gone'), async () => {
      await within(page.evaluate(() => navigator.serviceWorker.ready.then(() => true)), 5000, 'the service worker');
      await waitFor(page, () => navigator.serviceWorker.controller !== null, (c) => c, 5000, 'a controlling worker');
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      await page.reload({waitUntil: 'load'});
      const look = await waitForLook(page, (l) => l.presents > 0 && atRest(l), 5000, 'the chomper at rest, offline');
      const state = await page.evaluate(pageState);
      expect(state.failure === null, 'offline, the page says: ' + state.failure);
      expect(look.presents > 0, 'no picture offline');
    });
  } finally {
    await page.close();
    server.close();
  }
}

async function run(context) {
  await runPhone(context);
  await runFailures(context);
  await runConventions(context);
  await runInstallable(context);
}

module.exports = {run};
