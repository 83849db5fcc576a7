// SPDX-License-Identifier: GPL-3.0-or-later
// Playing the browser build as a player does, in headless Chromium: the
// page opened, keys pressed, and what the game tells read back from the
// page.  The game's windows are pictures on canvases, so what is read is
// what the page itself holds: the windows' captions in Qt's window frames
// and the game's news in the page's log region (what a screen reader
// speaks).
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';

export const url = process.env.ZUMBAROK_WEB_URL;
if (!url) throw new Error('ZUMBAROK_WEB_URL is not set: run the tests through scripts/test-web');

// Chromium found on PATH unless CHROMIUM names one.  The flags keep it from
// reaching for the network at start (the test machines have none).
export async function launch() {
  const executablePath =
    process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  return chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// A page of the game in a context of its own (its own storage), its
// console and errors kept.  `log` is given to the page as ?log= (Qt's
// logging rules); `before` runs in the page before any of its scripts.
export async function openGame(browser, { locale = 'ru-RU', log = '', before } = {}) {
  const context = await browser.newContext({ locale, viewport: { width: 1024, height: 768 } });
  if (before) await context.addInitScript(before);
  const page = await context.newPage();
  const game = { context, page, console: [], errors: [], responses: [] };
  page.on('console', message => game.console.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', error => game.errors.push(error.message));
  page.on('response', response => game.responses.push(response.url()));
  await page.goto(log ? `${url}?log=${encodeURIComponent(log)}` : url);
  game.drawnAt = await drawn(page);
  return game;
}

// The time, in ms from the start of the page's navigation, of the first
// frame in which the game's main window has drawn anything.  The canvas is
// copied into one of the test's own: reading it directly would need its
// context, which is Qt's.
export async function drawn(page) {
  const handle = await page.waitForFunction(() => {
    const canvas = document.getElementById('qt-shadow-container')?.shadowRoot
      ?.querySelector('canvas.qt-window-content');
    if (!canvas || canvas.width === 0 || canvas.height === 0) return false;
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = Math.min(canvas.height, 64);
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) return performance.now();
    return false;
  }, null, { polling: 'raf', timeout: 30000 });
  return handle.jsonValue();
}

// The captions of the game's windows now open, in the order Qt stacks them.
export function captions(page) {
  return page.evaluate(() => [...(document.getElementById('qt-shadow-container')?.shadowRoot
    ?.querySelectorAll('.qt-window') ?? [])]
    .filter(window => getComputedStyle(window).display !== 'none')
    .map(window => window.querySelector('.window-name')?.textContent ?? ''));
}

// Waits until the window of that caption is the active one: the one that
// the keys go to.
export async function waitForWindow(page, caption) {
  await page.waitForFunction(caption => [...(document.getElementById('qt-shadow-container')
    ?.shadowRoot?.querySelectorAll('.qt-window') ?? [])]
    .some(window => getComputedStyle(window).display !== 'none' &&
                    !window.classList.contains('inactive') &&
                    window.querySelector('.window-name')?.textContent === caption),
  caption, { timeout: 10000 });
}

export async function waitForNoWindow(page, caption) {
  await page.waitForFunction(caption => ![...(document.getElementById('qt-shadow-container')
    ?.shadowRoot?.querySelectorAll('.qt-window') ?? [])]
    .some(window => getComputedStyle(window).display !== 'none' &&
                    window.querySelector('.window-name')?.textContent === caption),
  caption, { timeout: 10000 });
}

// Every line of news the game has told so far.
export function news(page) {
  return page.evaluate(() => [...document.querySelectorAll('#news p')].map(p => p.textContent));
}

// Waits for a line of news after the first `seen` ones that matches
// `pattern`, and returns it.
export async function waitForNews(page, seen, pattern) {
  const handle = await page.waitForFunction(({ seen, source, flags }) => {
    const pattern = new RegExp(source, flags);
    const lines = [...document.querySelectorAll('#news p')].slice(seen).map(p => p.textContent);
    return lines.find(line => pattern.test(line)) ?? false;
  }, { seen, source: pattern.source, flags: pattern.flags }, { timeout: 10000 });
  return handle.jsonValue();
}

// Bulls and cows of `guess` against `secret`.
export function score(secret, guess) {
  let bulls = 0;
  let cows = 0;
  [...guess].forEach((digit, i) => {
    if (secret[i] === digit) bulls++;
    else if (secret.includes(digit)) cows++;
  });
  return { bulls, cows };
}

// The record the game keeps the name in, as the browser's storage holds it
// (emscripten's IDBFS: a database named after the folder, a store of files
// by path): its bytes, or null while there is none.
export function storedRecord(page) {
  return page.evaluate(() => new Promise(resolve => {
    const folder = '/home/web_user/.config/zumbarok';
    const opening = indexedDB.open(folder);
    opening.onerror = () => resolve(null);
    opening.onsuccess = () => {
      const db = opening.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve(null);
        return;
      }
      const getting = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(`${folder}/bulls.cfg`);
      getting.onerror = () => { db.close(); resolve(null); };
      getting.onsuccess = () => {
        db.close();
        resolve(getting.result ? [...getting.result.contents].map(byte => byte & 0xff) : null);
      };
    };
  }));
}

// Types text as a keyboard of its language does: each character a key
// pressed and released, the character in the key's press (Playwright's own
// typing sends only the text for letters that a US keyboard has not).
export async function typeText(game, text) {
  const cdp = await game.context.newCDPSession(game.page);
  try {
    for (const c of text) {
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: c, text: c, unmodifiedText: c });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: c });
    }
  } finally {
    await cdp.detach();
  }
}
