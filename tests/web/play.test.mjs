// SPDX-License-Identifier: GPL-3.0-or-later
// The game in a browser page, played in headless Chromium from a plain
// static server (scripts/test-web): a whole game, a surrender, the name kept
// across a reload, the help, English, the function keys, and what the page
// costs.  The figures measured (load, move, size) are printed as the tests'
// diagnostics; only the size, which does not depend on the machine's load,
// is a condition of passing.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';

import {
  captions, drawn, launch, news, openGame, score, storedRecord, typeText, waitForNews, waitForNoWindow,
  waitForWindow,
} from './page.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

// Each test closes its page's context and fails on any error the page met.
// When a test fails, the page as it was then is saved in the folder that
// ZUMBAROK_WEB_SHOTS names, with the page's console.
async function withGame(options, play) {
  const game = await openGame(browser, options);
  try {
    await play(game);
    assert.deepEqual(game.errors, [], 'the page met errors');
  } catch (error) {
    const folder = process.env.ZUMBAROK_WEB_SHOTS;
    if (folder) {
      const name = `${folder}/failed-${Date.now()}`;
      await game.page.screenshot({ path: `${name}.png` }).catch(() => {});
      await writeFile(`${name}.log`, [...game.errors, ...game.console].join('\n'));
      console.log(`# the page as the test failed: ${name}.png, ${name}.log`);
    }
    throw error;
  } finally {
    await game.context.close();
  }
}

const ru = {
  newGame: /^Новая игра, 4 цифры\. Вы загадали 1 2 3 4\. Ваш ход\.$/,
  move: /^Ход (\d+)\. (.+?), ((?:\d ){3}\d), быков (\d), коров (\d)\. (.+?), ((?:\d ){3}\d), быков (\d), коров (\d)\.$/,
  endings: ['Поражение...', 'Победа!', 'Ничья.'],
};

// F2, the secret 1234 typed in the new game's dialog, Enter.
async function startGame(page) {
  const seen = (await news(page)).length;
  await page.keyboard.press('F2');
  await waitForWindow(page, 'Новая игра');
  await page.keyboard.type('1234');
  await page.keyboard.press('Enter');
  await waitForNoWindow(page, 'Новая игра');
  return waitForNews(page, seen, ru.newGame);
}

// Types a guess and Enter; returns the move's news, parsed.
async function move(page, guess) {
  const seen = (await news(page)).length;
  await page.keyboard.type(guess);
  await page.keyboard.press('Enter');
  const line = await waitForNews(page, seen, ru.move);
  const [, number, player, playerGuess, playerBulls, playerCows, computer, computerGuess,
         computerBulls, computerCows] = line.match(ru.move);
  return {
    line, number: Number(number), player, playerGuess: playerGuess.replaceAll(' ', ''),
    playerBulls: Number(playerBulls), playerCows: Number(playerCows), computer,
    computerGuess: computerGuess.replaceAll(' ', ''),
    computerBulls: Number(computerBulls), computerCows: Number(computerCows),
  };
}

// Guesses of four different digits, none twice, none starting with 0.
const guesses = ['5678', '9012', '3456', '7890', '2143', '6789', '1357', '2468', '8642',
                 '9753', '4567', '3210', '8901', '5432', '6047', '7158', '8269', '9370'];

test('the page: its title and icon, what it costs, drawn and playing at once', async t => {
  await withGame({}, async ({ page, drawnAt, responses }) => {
    assert.equal(await page.title(), 'Зумбарок');
    const icon = await page.evaluate(() => document.querySelector('link[rel=icon]')?.href);
    const iconResponse = await page.request.get(icon);
    assert.equal(iconResponse.headers()['content-type'], 'image/png');
    assert.deepEqual([...(await iconResponse.body()).subarray(1, 4)].map(b => String.fromCharCode(b)).join(''), 'PNG');

    // Everything the page fetched, as a server that compresses would send it.
    let raw = 0;
    let compressed = 0;
    for (const address of new Set(responses)) {
      const body = await (await page.request.get(address)).body();
      raw += body.length;
      compressed += gzipSync(body, { level: 6 }).length;
    }
    t.diagnostic(`transferred: ${(raw / 1e6).toFixed(2)} MB as served, ` +
                 `${(compressed / 1e6).toFixed(2)} MB gzipped (level 6)`);
    assert.ok(compressed <= 8e6, `${compressed} bytes compressed, more than 8 MB`);
    t.diagnostic(`drawn: ${Math.round(drawnAt)} ms after the navigation started`);

    // The keyboard is the game's as soon as it is drawn: F2 opens its dialog.
    await startGame(page);
    await page.evaluate(() => {
      window.zumbarokTimes = { news: [] };
      new MutationObserver(() => window.zumbarokTimes.news.push(performance.now()))
        .observe(document.getElementById('news'), { childList: true });
      window.addEventListener('keydown', event => {
        if (event.key === 'Enter') window.zumbarokTimes.enter = performance.now();
      }, true);
    });
    const answers = [];
    for (const guess of guesses.slice(0, 3)) {
      await page.evaluate(() => { window.zumbarokTimes.news = []; });
      await move(page, guess);
      const times = await page.evaluate(() => window.zumbarokTimes);
      answers.push(times.news.at(-1) - times.enter);
      const open = await captions(page);
      if (ru.endings.some(e => open.includes(e))) break;
    }
    t.diagnostic(`moves answered in ${answers.map(ms => `${ms.toFixed(1)} ms`).join(', ')} ` +
                 '(Enter pressed to the answer told)');
  });
});

test('a whole game to its ending, every answer against the player\'s number right', async () => {
  await withGame({}, async ({ page }) => {
    await startGame(page);
    let ending;
    for (const [i, guess] of guesses.entries()) {
      const m = await move(page, guess);
      assert.equal(m.number, i + 1);
      assert.equal(m.player, 'Игрок');
      assert.equal(m.playerGuess, guess);
      assert.equal(m.computer, 'Компьютер');
      assert.deepEqual({ bulls: m.computerBulls, cows: m.computerCows },
                       score('1234', m.computerGuess), m.line);
      assert.ok(m.playerBulls + m.playerCows <= 4, m.line);
      const open = await captions(page);
      ending = ru.endings.find(e => open.includes(e));
      if (ending) {
        // The ending agrees with the answers: the player found the number
        // (four bulls) or the computer did, or both on the same move.
        const player = m.playerBulls === 4;
        const computer = m.computerGuess === '1234';
        assert.equal(ending, player && computer ? 'Ничья.' : player ? 'Победа!' : 'Поражение...');
        break;
      }
      assert.notEqual(m.computerGuess, '1234', 'the computer found the number and the game went on');
    }
    assert.ok(ending, 'no ending after every guess');
  });
});

test('a surrender ends the game with the defeat', async () => {
  await withGame({}, async ({ page }) => {
    await startGame(page);
    await move(page, '5678');
    assert.equal((await move(page, '9012')).number, 2);
    await page.keyboard.press('F3');
    await waitForWindow(page, 'Поражение...');
  });
});

// The ending's dialog asks for the new game's dialog after its Close: in a
// browser that showing waits until the ending's loop has returned, since
// only one loop can wait there.
test('after an ending a new game begins from its first move', async () => {
  await withGame({}, async ({ page }) => {
    await startGame(page);
    await move(page, '5678');
    await page.keyboard.press('F3');
    await waitForWindow(page, 'Поражение...');
    const seen = (await news(page)).length;
    await page.keyboard.press('Enter');
    await waitForWindow(page, 'Новая игра');
    await page.keyboard.type('1234');
    await page.keyboard.press('Enter');
    await waitForNews(page, seen, ru.newGame);
    assert.equal((await move(page, '3456')).number, 1);
  });
});

// F4, the name typed in the settings (it replaces the one selected there),
// "Применить": returns what the game tells of the save.
async function saveName(game, name) {
  const { page } = game;
  await page.keyboard.press('F4');
  await waitForWindow(page, 'Настройки');
  await typeText(game, name);
  // Return presses neither button there: the focus goes to "Применить".
  const seen = (await news(page)).length;
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  return waitForNews(page, seen, /^Имя /);
}

// The name saved, its record as the browser keeps it, and a move of a fresh
// load of the page told with it.
test('a Cyrillic name is kept in the browser and read back after a reload', async () => {
  await withGame({}, async game => {
    const { page } = game;
    const name = 'Вася Пупкин';
    assert.equal(await saveName(game, name), `Имя ${name} сохранено.`);
    let record = null;
    for (let i = 0; i < 100 && record === null; i++) {
      record = await storedRecord(page);
      if (record === null) await page.waitForTimeout(50);
    }
    // Windows-1251: А..я are 0xC0..0xFF; the name, a 0x00, 0x00 up to 21 bytes.
    const cp1251 = [...name].map(c => (c === ' ' ? 0x20 : c.charCodeAt(0) - 0x410 + 0xc0));
    assert.deepEqual(record, [...cp1251, ...Array(21 - cp1251.length).fill(0)]);

    await page.reload();
    await drawn(page);
    await startGame(page);
    const m = await move(page, '5678');
    assert.equal(m.player, name);
  });
});

// What the page says of a save when the browser refuses its storage (as a
// private window of some browsers does, or a page not allowed to keep data).
const refuseStorage = () => {
  IDBFactory.prototype.open = () => {
    throw new DOMException('The user denied permission to access the database.', 'SecurityError');
  };
};

test('where the browser keeps no data the player is told that the name will be forgotten', async () => {
  await withGame({ before: refuseStorage }, async game => {
    const { page } = game;
    assert.equal(await saveName(game, 'Гость'),
                 'Имя Гость не сохранено, браузер не дает этой странице хранить данные, ' +
                 'и после ее закрытия имя забудется. Оно действует до выхода из игры.');
    // The message box over the game, the settings closed; its OK, and the
    // game goes on with the name, its keys back without a click.
    await waitForWindow(page, 'Зумбарок');
    await waitForNoWindow(page, 'Настройки');
    await page.keyboard.press('Enter');
    await startGame(page);
    assert.equal((await move(page, '5678')).player, 'Гость');
  });
});

// Where a window of that caption is on the page, whether its title bar
// shows and in which font families compared with the page's; the area the
// game's windows share, as the page's #screen has it.
function placement(page, caption) {
  return page.evaluate(caption => {
    const box = element => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    const window = [...document.getElementById('qt-shadow-container').shadowRoot
      .querySelectorAll('.qt-window')]
      .find(w => w.querySelector('.window-name')?.textContent === caption);
    const title = window.querySelector('.title-bar');
    const screen = document.getElementById('screen');
    return { screen: box(screen), window: box(window),
             titleShown: getComputedStyle(title).display !== 'none' && title.offsetHeight > 0,
             titleFont: getComputedStyle(window.querySelector('.window-name')).fontFamily,
             pageFont: getComputedStyle(screen).fontFamily };
  }, caption);
}

// Qt's WebAssembly platform maximises a window that is not a dialog when it
// is shown the usual way: the game's windows keep their own size there.
test('the main window is shown at its own size in the middle, the help with its title bar, both in the page\'s font', async () => {
  await withGame({}, async ({ page }) => {
    const main = await placement(page, 'Зумбарок');
    assert.ok(main.titleShown, 'the main window has no title bar');
    // Qt asks for a face few systems have, and the browser fell back to serif.
    assert.equal(main.titleFont, main.pageFont);
    assert.ok(main.window.width < main.screen.width / 2 && main.window.height < main.screen.height / 2,
              `the main window fills the page: ${JSON.stringify(main)}`);
    const middle = r => [r.x + r.width / 2, r.y + r.height / 2];
    const [mx, my] = middle(main.window);
    const [sx, sy] = middle(main.screen);
    assert.ok(Math.abs(mx - sx) <= 2 && Math.abs(my - sy) <= 2,
              `the main window is not in the middle: ${JSON.stringify(main)}`);

    await page.keyboard.press('F1');
    await waitForWindow(page, 'Зумбарок — справка');
    const help = await placement(page, 'Зумбарок — справка');
    assert.ok(help.titleShown, 'the help has no title bar');
    assert.equal(help.titleFont, help.pageFont);
    assert.ok(help.window.width < help.screen.width && help.window.height < help.screen.height,
              `the help fills the page: ${JSON.stringify(help)}`);
  });
});

test('F1 shows the help documents inside the game', async () => {
  await withGame({ log: 'zumbarok.help=true' }, async game => {
    await game.page.keyboard.press('F1');
    await waitForWindow(game.page, 'Зумбарок — справка');
    // The help's log says when the document was not found or not shown.
    assert.deepEqual(game.console.filter(line => /zumbarok\.help/.test(line)), []);
  });
});

test('F1 to F4 and F10 are the game\'s keys, not the browser\'s', async () => {
  const watchKeys = () => {
    window.zumbarokKeys = [];
    window.addEventListener('keydown', event => {
      setTimeout(() => window.zumbarokKeys.push([event.key, event.defaultPrevented]));
    }, true);
  };
  await withGame({ before: watchKeys }, async ({ page }) => {
    await page.keyboard.press('F10');
    await page.keyboard.press('Escape');
    await startGame(page);
    await page.keyboard.press('F3');
    await waitForWindow(page, 'Поражение...');
    // The dialog is modal: these two do nothing there, but still not the
    // browser's things.
    await page.keyboard.press('F4');
    await page.keyboard.press('F1');
    // Each key is noted a moment after it arrives: the last one pressed
    // is waited for.
    await page.waitForFunction(() => window.zumbarokKeys.some(([k]) => k === 'F1'));
    const keys = await page.evaluate(() => window.zumbarokKeys);
    for (const key of ['F1', 'F2', 'F3', 'F4', 'F10'])
      assert.ok(keys.some(([k, prevented]) => k === key && prevented), `${key} reached the browser`);
  });
});

test('in a browser that prefers English the game and its help speak English', async () => {
  await withGame({ locale: 'en-GB', log: 'zumbarok.help=true' }, async game => {
    const { page } = game;
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    await page.keyboard.press('F2');
    await waitForWindow(page, 'New Game');
    await page.keyboard.type('1234');
    await page.keyboard.press('Enter');
    assert.match(await waitForNews(page, 0, /^New game/), /^New game, 4 digits\. Your number is 1 2 3 4\./);
    await page.keyboard.press('F1');
    await waitForWindow(page, 'Zumbarok Help');
    assert.deepEqual(game.console.filter(line => /zumbarok\.help/.test(line)), []);
  });
});
