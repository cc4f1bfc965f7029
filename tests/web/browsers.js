// SPDX-License-Identifier: MIT
// The two browsers the page is tested in, Debian's chromium and
// firefox-esr, each started headless with a fresh profile and driven by
// puppeteer-core (DevTools protocol and WebDriver BiDi); neither is ever
// downloaded. Each knows how to send a real key and how much CPU it used.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

function findProgram(names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name], {encoding: 'utf8'}).trim();
    } catch (e) { /* not this one */ }
  }
  return null;
}

// Key events as the browser makes them: `code` is the physical key, `key`
// what it means now (a keypad key names an arrow only with NumLock off).
// WebDriver names the keypad's keys by code points of their own.
const keys = {
  ArrowUp: {code: 'ArrowUp', key: 'ArrowUp', windowsVirtualKeyCode: 38, webDriver: '\uE013'},
  ArrowDown: {code: 'ArrowDown', key: 'ArrowDown', windowsVirtualKeyCode: 40, webDriver: '\uE015'},
  ArrowLeft: {code: 'ArrowLeft', key: 'ArrowLeft', windowsVirtualKeyCode: 37, webDriver: '\uE012'},
  ArrowRight: {code: 'ArrowRight', key: 'ArrowRight', windowsVirtualKeyCode: 39, webDriver: '\uE014'},
  keypad8NumLockOff: {code: 'Numpad8', key: 'ArrowUp', windowsVirtualKeyCode: 38, location: 3, webDriver: '\uE059'},
  keypad8NumLockOn: {code: 'Numpad8', key: '8', text: '8', windowsVirtualKeyCode: 104, location: 3, webDriver: '\uE022'},
};

// CPU seconds used so far by the browser and every process it started.
function cpuSeconds(rootPid) {
  const ticks = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
  const stats = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // After the command's closing parenthesis: state, ppid, ..., utime (12th), stime (13th).
      const text = fs.readFileSync('/proc/' + entry + '/stat', 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(entry), {parent: Number(fields[1]), cpu: Number(fields[11]) + Number(fields[12])});
    } catch (e) { /* ended meanwhile */ }
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = stats.get(p) ? stats.get(p).parent : 0) if (p === rootPid) return true;
    return false;
  };
  let total = 0;
  for (const [pid, s] of stats) if (inTree(pid)) total += s.cpu;
  return total / ticks;
}

const chromium = {
  name: 'chromium',
  find: () => findProgram(['chromium', 'chromium-browser']),
  // extra.args: more command-line switches.
  async launch(executablePath, extra = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tvhost-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--user-data-dir=' + profile].concat(extra.args || []);
    // Chromium's sandbox refuses to run as root.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    // headless: false, as --headless is in args already.
    const browser = await puppeteer.launch({executablePath, headless: false, args});
    browser.cleanUp = () => fs.rmSync(profile, {recursive: true, force: true});
    return browser;
  },
  async key(page, name, down) {
    if (!page.tvhostSession) page.tvhostSession = await page.createCDPSession();
    const k = Object.assign({}, keys[name]);
    delete k.webDriver;
    await page.tvhostSession.send('Input.dispatchKeyEvent',
                                  Object.assign({type: down ? (k.text ? 'keyDown' : 'rawKeyDown') : 'keyUp'}, k));
  },
};

const firefox = {
  name: 'firefox',
  find: () => findProgram(['firefox-esr', 'firefox']),
  // extra.prefs: more preferences.
  async launch(executablePath, extra = {}) {
    const browser = await puppeteer.launch({
      browser: 'firefox', protocol: 'webDriverBiDi', executablePath, headless: true,
      // No updates, reports or studies: nothing leaves the machine.
      extraPrefsFirefox: {'app.update.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
                          'toolkit.telemetry.enabled': false, 'app.normandy.enabled': false,
                          'browser.shell.checkDefaultBrowser': false, ...extra.prefs},
    });
    browser.cleanUp = () => {};
    return browser;
  },
  async key(page, name, down) {
    if (down) await page.keyboard.down(keys[name].webDriver);
    else await page.keyboard.up(keys[name].webDriver);
  },
};

module.exports = {browsers: [chromium, firefox], cpuSeconds};
