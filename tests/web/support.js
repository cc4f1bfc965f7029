// SPDX-License-Identifier: MIT
// What the browser test's checks share: the local server, the results, the
// bounded waits and the looks at the picture.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const results = [];

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml'};

// Only the files of one folder. `faults` makes the failures a player can
// meet: {missing: [names]} answers 404, {corrupt: [names]} serves bytes
// that are no program, {blocked: [names]} drops the connection, {slow:
// {name: ms}} holds the answer back.
function serve(root, faults = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(root, name);
    if ((faults.blocked || []).includes(name)) {
      request.socket.destroy();
      return;
    }
    if (path.dirname(file) !== root || !fs.existsSync(file) || (faults.missing || []).includes(name)) {
      response.writeHead(404, 'Not Found').end();
      return;
    }
    const send = () => {
      response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      if ((faults.corrupt || []).includes(name)) response.end('this is no WebAssembly program');
      else fs.createReadStream(file).pipe(response);
    };
    const delay = (faults.slow || {})[name];
    if (delay) setTimeout(send, delay);
    else send();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    server.origin = 'http://127.0.0.1:' + server.address().port;
    resolve(server);
  }));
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

// Polls the page until `want` holds of what `ask` says, or the time is up.
async function waitFor(page, ask, want, ms, what) {
  const end = Date.now() + ms;
  let seen;
  while (Date.now() < end) {
    seen = await within(page.evaluate(ask), 2000, 'the page');
    if (want(seen)) return seen;
    await sleep(20);
  }
  throw new Error('no ' + what + ' within ' + ms + ' ms; last seen: ' + JSON.stringify(seen));
}

const waitForLook = (page, want, ms, what) => waitFor(page, () => tvhostTest.look(), want, ms, what);

const at = (x, y) => (look) => look.chomper !== null && look.chomper.x === x && look.chomper.y === y;
const atRest = at(310, 250);

const inPage = fs.readFileSync(path.join(__dirname, 'in_page.js'), 'utf8');

// A new tab on `url`, with the test's looks (in_page.js) loaded before the
// page's own scripts. `seen` gathers every request, failed request, error
// answer and page error.
async function openPage(browser, url, options = {}) {
  const page = await browser.newPage();
  await page.setViewport(options.viewport || {width: 800, height: 700, deviceScaleFactor: 1});
  if (options.javaScript === false) await page.setJavaScriptEnabled(false);
  await page.evaluateOnNewDocument(inPage);
  const seen = {requests: [], failed: [], errors: []};
  page.on('request', (request) => seen.requests.push(request.url()));
  page.on('requestfailed', (request) => seen.failed.push(request.url()));
  page.on('response', (response) => { if (response.status() >= 400) seen.failed.push(response.status() + ' ' + response.url()); });
  page.on('pageerror', (error) => seen.errors.push(String(error)));
  if (options.before) await page.goto(options.before);
  await page.goto(url, {waitUntil: options.waitUntil || 'load'});
  return {page, seen};
}

module.exports = {sleep, results, serve, check, within, expect, waitFor, waitForLook, at, atRest, openPage};
