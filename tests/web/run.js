// SPDX-License-Identifier: MIT
// The browser build in headless Chromium:
//   node run.js BUILD_FOLDER
// serves BUILD_FOLDER on 127.0.0.1 and checks what a player sees. Prints
// one line per check and ends with "N passed, M failed"; exits non-zero on
// any failure.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const folder = path.resolve(process.argv[2] || 'build-web');
const inPage = fs.readFileSync(path.join(__dirname, 'in_page.js'), 'utf8');
const results = [];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name], {encoding: 'utf8'}).trim();
    } catch (e) { /* not this one */ }
  }
  return null;
}

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

// Only the files of the build folder itself.
function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = path.join(root, name || 'index.html');
    if (path.dirname(file) !== root || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function check(name, body) {
  try {
    await body();
    results.push(true);
    console.log('ok - ' + name);
  } catch (e) {
    results.push(false);
    console.log('not ok - ' + name + ': ' + (e && e.message ? e.message : e));
  }
}

// A page whose program never gives the browser a turn answers nothing:
// every question to it is bounded.
function within(promise, ms, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(what + ': no answer within ' + ms + ' ms')), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// Polls the picture until `want` holds of a look, or the time is up.
async function waitForLook(page, want, ms, what) {
  const end = Date.now() + ms;
  let look;
  while (Date.now() < end) {
    look = await within(page.evaluate(() => tvhostTest.look()), 2000, 'the page');
    if (want(look)) return look;
    await sleep(20);
  }
  throw new Error('no ' + what + ' within ' + ms + ' ms; last look: ' + JSON.stringify(look));
}

const at = (x, y) => (look) => look.chomper !== null && look.chomper.x === x && look.chomper.y === y;
const atRest = at(310, 250);

// Key events as the browser makes them: `code` is the physical key, `key`
// what it means now (a keypad key names an arrow only with NumLock off).
const keys = {
  ArrowUp: {code: 'ArrowUp', key: 'ArrowUp', windowsVirtualKeyCode: 38},
  ArrowDown: {code: 'ArrowDown', key: 'ArrowDown', windowsVirtualKeyCode: 40},
  ArrowLeft: {code: 'ArrowLeft', key: 'ArrowLeft', windowsVirtualKeyCode: 37},
  ArrowRight: {code: 'ArrowRight', key: 'ArrowRight', windowsVirtualKeyCode: 39},
  keypad8NumLockOff: {code: 'Numpad8', key: 'ArrowUp', windowsVirtualKeyCode: 38, location: 3},
  keypad8NumLockOn: {code: 'Numpad8', key: '8', text: '8', windowsVirtualKeyCode: 104, location: 3},
};

async function key(session, name, down) {
  const k = keys[name];
  await session.send('Input.dispatchKeyEvent', Object.assign({type: down ? (k.text ? 'keyDown' : 'rawKeyDown') : 'keyUp'}, k));
}

async function openPage(browser, url, requests) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 700, deviceScaleFactor: 1});
  await page.evaluateOnNewDocument(inPage);
  page.on('request', (request) => requests.push(request.url()));
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url, {waitUntil: 'load'});
  return {page, errors};
}

// However the page hangs, the run ends, with a failure.
const watchdog = setTimeout(() => {
  const passed = results.filter((r) => r).length;
  console.log('not ok - the whole run: not finished within 180 s');
  console.log(passed + ' passed, ' + (results.length - passed + 1) + ' failed');
  process.exit(1);
}, 180000);
watchdog.unref();

async function main() {
  const chromium = findChromium();
  if (!chromium) {
    console.log('not ok - chromium: not found on PATH (scripts/install-deps.sh test-web installs it)');
    console.log('0 passed, 1 failed');
    process.exit(1);
  }
  for (const file of ['index.html', 'tvdemo.js', 'tvdemo.wasm']) {
    if (!fs.existsSync(path.join(folder, file))) {
      console.log('not ok - build: ' + path.join(path.basename(folder), file) + ' is missing (make web)');
      console.log('0 passed, 1 failed');
      process.exit(1);
    }
  }

  const server = await serve(folder);
  const origin = 'http://127.0.0.1:' + server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tvhost-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + profile];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // headless: false, as --headless is in args already.
  const browser = await puppeteer.launch({executablePath: chromium, headless: false, args});
  try {
    await runChecks(browser, origin);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  const passed = results.filter((r) => r).length;
  console.log(passed + ' passed, ' + (results.length - passed) + ' failed');
  process.exit(passed === results.length ? 0 : 1);
}

async function runChecks(browser, origin) {
  const requests = [];
  const {page, errors} = await openPage(browser, origin + '/index.html', requests);
  const session = await page.createCDPSession();
  const started = Date.now();

  await check('the page: title, a 600 x 480 picture at 1:1, focus on it, the keys line, Close', async () => {
    expect(await page.title() === 'Windows BGI', 'title is ' + JSON.stringify(await page.title()));
    const facts = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const box = canvas.getBoundingClientRect();
      return {width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height,
              rendering: getComputedStyle(canvas).imageRendering, focused: document.activeElement === canvas,
              keys: document.getElementById('keys').textContent, close: document.getElementById('close').textContent};
    });
    expect(facts.width === 600 && facts.height === 480, 'canvas is ' + facts.width + ' x ' + facts.height);
    expect(facts.cssWidth === 600 && facts.cssHeight === 480, 'shown at ' + facts.cssWidth + ' x ' + facts.cssHeight + ' CSS pixels');
    expect(facts.rendering === 'pixelated', 'image-rendering is ' + facts.rendering);
    expect(facts.focused, 'the picture does not have the keyboard focus');
    expect(/arrow keys/i.test(facts.keys) && /NumLock/.test(facts.keys), 'no line saying which keys play');
    expect(facts.close === 'Close', 'no Close control');
  });

  await check('the first picture: the chomper at rest at (310, 250), balls, exactly 000000, 000080, 008000, FFFFFF', async () => {
    const look = await waitForLook(page, (l) => l.presents > 0 && atRest(l), 5000, 'chomper at rest');
    const want = ['000000', '000080', '008000', 'FFFFFF'];
    expect(JSON.stringify(look.colours) === JSON.stringify(want), 'colours ' + look.colours.join(' '));
    expect(look.balls >= 9, 'only ' + look.balls + ' whole balls');
    console.log('# first picture ' + (Date.now() - started) + ' ms after the page loaded');
  });

  const places = [['ArrowUp', 545, 250], ['ArrowDown', 10, 250], ['ArrowLeft', 310, 430], ['ArrowRight', 310, 10],
                  ['keypad8NumLockOff', 545, 250]];
  for (const [name, x, y] of places) {
    await check(name + ' held: the chomper at (' + x + ', ' + y + '); released: back at rest', async () => {
      await key(session, name, true);
      await waitForLook(page, at(x, y), 2000, 'chomper at (' + x + ', ' + y + ')');
      await key(session, name, false);
      await waitForLook(page, atRest, 2000, 'chomper back at rest');
    });
  }

  await check('keypad 8 with NumLock on: a digit, the chomper stays at rest', async () => {
    await key(session, 'keypad8NumLockOn', true);
    const looks = await page.evaluate(() => tvhostTest.watch(500));
    await key(session, 'keypad8NumLockOn', false);
    expect(looks.length >= 5, 'only ' + looks.length + ' presents in 500 ms');
    const moved = looks.find((l) => !atRest(l));
    expect(!moved, 'the chomper left its place: ' + JSON.stringify(moved && moved.chomper));
  });

  await check('losing the focus lets go of a held arrow', async () => {
    await key(session, 'ArrowUp', true);
    await waitForLook(page, at(545, 250), 2000, 'chomper at (545, 250)');
    await page.focus('#close');
    await waitForLook(page, atRest, 2000, 'chomper back at rest after the focus left');
    await key(session, 'ArrowUp', false);
    await page.focus('#picture');
  });

  // Information only, never asserted: the test's own looks below cost the
  // page's thread time, so they are measured apart.
  {
    const counts = () => page.evaluate(() => [Module.presents, Module._bgi_web_frames_done(), performance.now()]);
    const [p0, f0, t0] = await counts();
    await sleep(2000);
    const [p1, f1, t1] = await counts();
    const seconds = (t1 - t0) / 1000;
    console.log('# web figure: ' + ((p1 - p0) / seconds).toFixed(1) + ' presents/s, ' +
                ((f1 - f0) / seconds).toFixed(0) + ' frames/s over ' + seconds.toFixed(1) + ' s');
  }

  await check('whole frames: every present shows the whole chomper and whole balls (at least 9 of the 10: two can cover each other)', async () => {
    const looks = await page.evaluate(() => tvhostTest.watch(3000));
    expect(looks.length >= 60, 'only ' + looks.length + ' presents in 3 s');
    const partial = looks.filter((l) => !atRest(l));
    expect(partial.length === 0, partial.length + ' of ' + looks.length + ' presents without a whole chomper at rest');
    const counts = {};
    for (const l of looks) counts[l.balls] = (counts[l.balls] || 0) + 1;
    console.log('# whole balls per present: ' + JSON.stringify(counts));
    const short = looks.filter((l) => l.balls < 9);
    expect(short.length === 0, short.length + ' presents with fewer than 9 whole balls');
  });

  await check('Close: status 0 on the page, and no drawing after it', async () => {
    await page.click('#close');
    await page.waitForFunction(() => Module.exitStatus !== undefined, {timeout: 2000});
    const ended = await page.evaluate(() => ({status: Module.exitStatus, text: document.getElementById('status').textContent,
                                             presents: Module.presents, picture: tvhostTest.signature()}));
    expect(ended.status === 0, 'status ' + ended.status);
    expect(/status 0/.test(ended.text), 'the page says ' + JSON.stringify(ended.text));
    await sleep(500);
    const later = await page.evaluate(() => ({presents: Module.presents, picture: tvhostTest.signature()}));
    expect(later.presents === ended.presents, (later.presents - ended.presents) + ' presents after Close');
    expect(later.picture === ended.picture, 'the picture changed after Close');
  });

  await check('nothing fetched but the page\'s own folder, no page errors', async () => {
    const foreign = requests.filter((url) => !url.startsWith(origin + '/'));
    expect(foreign.length === 0, 'fetched ' + foreign.join(', '));
    expect(errors.length === 0, 'page errors: ' + errors.join('; '));
  });
  await page.close();

  const settleFolder = path.join(folder, 'web-tests', 'settle');
  if (fs.existsSync(path.join(settleFolder, 'tvdemo.wasm'))) {
    await check('a sketch that stops framing: the settle copy shows what it drew after its last frame, '
                + 'and key polling alone keeps the page alive', async () => {
      const settleServer = await serve(settleFolder);
      try {
        const {page: settle} = await openPage(browser, 'http://127.0.0.1:' + settleServer.address().port + '/', []);
        // The last frame's rectangle, left and right edges; the pixel after it; and outside both.
        const places = [[199, 10], [249, 60], [300, 240], [198, 10]];
        const want = ['008000', '008000', 'FFFFFF', '000000'];
        const end = Date.now() + 3000;
        let seen;
        while (Date.now() < end) {
          seen = await within(settle.evaluate((p) => tvhostTest.pixels(p), places), 2000, 'the page');
          if (JSON.stringify(seen) === JSON.stringify(want)) break;
          await sleep(20);
        }
        expect(JSON.stringify(seen) === JSON.stringify(want), 'picture shows ' + seen.join(' ') + ', wanted ' + want.join(' '));
        // The page still answers: the sketch's loop gives it its turns.
        await within(settle.evaluate(() => true), 2000, 'the page after the last frame');
        await settle.close();
      } finally {
        settleServer.close();
      }
    });
  } else {
    console.log('# no ' + path.join(path.basename(folder), 'web-tests', 'settle') + ': the settle check needs -DTVHOST_WEB_TESTS=ON');
  }

  const clearingFolder = path.join(folder, 'web-tests', 'clearing');
  if (fs.existsSync(path.join(clearingFolder, 'tvdemo.wasm'))) {
    await check('a sketch that clears and redraws each frame, marking none: its ball in at least 95 % of presents, moving', async () => {
      const clearingServer = await serve(clearingFolder);
      try {
        const {page: clearing} = await openPage(browser, 'http://127.0.0.1:' + clearingServer.address().port + '/', []);
        await waitForLook(clearing, (l) => l.presents > 0, 5000, 'a first present');
        const looks = await within(clearing.evaluate(() => tvhostTest.watch(2000)), 5000, 'the page');
        const shown = looks.filter((l) => l.balls === 1).length;
        console.log('# clearing sketch: its ball in ' + shown + ' of ' + looks.length + ' presents');
        expect(looks.length >= 20, 'only ' + looks.length + ' presents in 2 s');
        expect(shown >= looks.length * 0.95, 'its ball in only ' + shown + ' of ' + looks.length + ' presents');
        const first = await clearing.evaluate(() => tvhostTest.signature());
        await sleep(200);
        const second = await clearing.evaluate(() => tvhostTest.signature());
        expect(first !== second, 'the picture does not move');
        await clearing.close();
      } finally {
        clearingServer.close();
      }
    });
  }

  if (fs.existsSync(path.join(folder, 'tvdemo.html'))) {
    await check('tvdemo.html, one file opened from disk: the chomper at rest, nothing fetched', async () => {
      const fileRequests = [];
      const url = 'file://' + path.join(folder, 'tvdemo.html');
      const {page: single, errors: singleErrors} = await openPage(browser, url, fileRequests);
      await waitForLook(single, (l) => l.presents > 0 && atRest(l), 5000, 'chomper at rest');
      await single.screenshot({path: path.join(folder, 'web-test-screenshot.png')});
      // The .wasm comes inlined, as a data: URL.
      const foreign = fileRequests.filter((u) => u !== url && !u.startsWith('data:'));
      expect(foreign.length === 0, 'fetched ' + foreign.map((u) => u.slice(0, 80)).join(', '));
      expect(singleErrors.length === 0, 'page errors: ' + singleErrors.join('; '));
      await single.close();
    });
  }
}

main().catch((e) => {
  console.log('not ok - the test itself: ' + (e && e.stack ? e.stack : e));
  const passed = results.filter((r) => r).length;
  console.log(passed + ' passed, ' + (results.length - passed + 1) + ' failed');
  process.exit(1);
});
