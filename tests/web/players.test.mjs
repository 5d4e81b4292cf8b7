// players.test.mjs: players on a shared device in the browser build: each
// player's sessions in a file of their own, byte for byte in the form of
// today's file, the guest's in today's file; a player removed and added
// again by the same name gets a new file; "who plays?" by keys, clicks and
// touch; a player's session cut off by a closed tab; a page that knows only
// the host contract still plays as a guest; the players' name and clearer
// palette during their game.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync, rmSync} from 'node:fs';
import {openGame, waitState, studying, answer, newProfile, shot, URL as SITE} from './browser.mjs';

const LOG = 'vorlix_64_rhythm_memory_sessions.csv';
const HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
  'correct_actions,wrong_actions,hints_used,restarts,score\r\n';
const TIME = '\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d';
const rowPattern = (status, correct, wrong) => new RegExp(
  `^vorlix_64_rhythm_memory,${status},${TIME},${TIME},\\d+,ko,0,${correct},${wrong},0,0,${correct}\\r\\n$`);
const playerLog = (key) => `players/${key}/${LOG}`;

// Adds players straight to the stored list; their keys in order.
const addPlayers = (page, names) => page.evaluate(async (names) => {
  const keys = [];
  await window.kettavoPlayerList.change((roster) => {
    for (const name of names) keys.push(roster.add(name));
    return true;
  });
  return keys;
}, names);

// A stored log as text, or null.
const storedText = (page, name) => page.evaluate(async (name) => {
  const bytes = await window.kettavoRecords.readLog(name);
  return bytes ? new TextDecoder().decode(bytes) : null;
}, name);

// The stored log once it holds `rows` rows.
async function waitRows(page, name, rows) {
  for (const start = Date.now(); ; await page.waitForTimeout(50)) {
    const text = await storedText(page, name);
    if ((text ? text.split('\r\n').length - 2 : 0) === rows) return text;
    if (Date.now() - start > 10000) throw new Error(`${name}: waited for ${rows} rows, have ${JSON.stringify(text)}`);
  }
}

const chooserOpen = (page) => page.evaluate(() => !document.getElementById('chooser').hidden);
async function waitChooser(page) {
  await page.waitForFunction(() => !document.getElementById('chooser').hidden);
  // A press within the first moment after it opened counts for nobody.
  await page.waitForTimeout(450);
}
const focusedPlayer = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return el && el.classList.contains('player-button') ? el.querySelector('.player-name').textContent : null;
});
const playerButton = (page, name) => page.locator('.player-button', {hasText: name});

// Answers as told, then leaves the game for the menu: a stopped row.
async function playAndLeave(page, answers) {
  await waitState(page, studying);
  for (const right of answers) await answer(page, right);
  await waitState(page, studying);
  await page.keyboard.press('Escape');
  await waitState(page, (s) => s.menuVisible);
}

// Opens the caregivers' area from the menu: the records view, then its button held two seconds.
async function openCaregivers(page) {
  await page.click('#menu-records');
  const box = await page.locator('#caregiver-open').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.waitForTimeout(2300);
  await page.mouse.up();
  await page.waitForFunction(() => !document.getElementById('caregivers').hidden);
}

async function addByHand(page, name) {
  await page.fill('#players-new-name', name);
  await page.click('#players-add-button');
  await page.waitForFunction((name) => [...document.querySelectorAll('.player-row-name')]
    .some((el) => el.textContent === name), name);
}

test('two players and a guest each play a session: each row in its own file, in today\'s form', async () => {
  const g = await openGame({viewport: {width: 1440, height: 900}});
  try {
    const {page} = g;
    // Set up by hand in the caregivers' area, Korean names typed.
    await openCaregivers(page);
    await addByHand(page, '김영희');
    await addByHand(page, '박철수');
    await page.click('#caregivers-close');
    assert.ok(await page.locator('#menu').isVisible(), 'closed, the menu is back');
    const roster = await page.evaluate(() => window.kettavoPlayerList.roster.visible()
      .map((p) => ({key: p.key, name: p.name})));
    assert.deepEqual(roster.map((p) => p.name), ['김영희', '박철수']);
    const [kim, park] = roster.map((p) => p.key);

    // 김영희 by keys: one right answer.
    await page.focus('#canvas');
    await page.keyboard.press('Space');
    await waitChooser(page);
    await page.keyboard.press('Enter');
    await waitState(page, studying);
    await page.waitForFunction(() => !document.getElementById('hud-player').hidden);
    assert.equal(await page.locator('#hud-player').textContent(), '김김영희', 'the mark and the name');
    await shot(page, 'players-hud-1440x900');
    await playAndLeave(page, [true]);
    // 박철수 by a click after a tap on the menu: one wrong answer.
    await page.mouse.click(700, 850);
    await waitChooser(page);
    await playerButton(page, '박철수').click();
    await playAndLeave(page, [false]);
    // A guest by the page's start button: two right answers.
    await page.click('#menu-start');
    await waitChooser(page);
    await playerButton(page, '손님').click();
    await waitState(page, studying);
    assert.ok(await page.locator('#hud-player').isHidden(), 'a guest is not named');
    await playAndLeave(page, [true, true]);

    const files = {
      [playerLog(kim)]: rowPattern('stopped', 1, 0),
      [playerLog(park)]: rowPattern('stopped', 0, 1),
      [LOG]: rowPattern('stopped', 2, 0),
    };
    for (const [name, row] of Object.entries(files)) {
      const text = await waitRows(page, name, 1);
      assert.ok(text.startsWith(HEADER), name + ': today\'s header');
      assert.match(text.slice(HEADER.length), row, name);
      assert.equal(text.slice(HEADER.length).split(',').length, 12, name + ': twelve columns');
    }
    const names = await page.evaluate(() => window.kettavoRecords.logNames());
    assert.deepEqual(names.sort(), Object.keys(files).sort(), 'no other log');

    // The records view shows whose records are chosen, and downloads that file.
    await page.click('#menu-records');
    await page.waitForFunction(() => !document.getElementById('records-player-row').hidden);
    // First the last player who played here (a guest is no player).
    assert.equal(await page.locator('#records-player').inputValue(), park);
    const shownRecords = async (title, counts) => {
      await page.waitForFunction((title) => document.getElementById('records-title').textContent === title, title);
      await page.waitForFunction((counts) => document.querySelectorAll('#records-rows tr').length === 1 &&
        [...document.querySelectorAll('#records-rows td')].slice(2).map((td) => td.textContent).join() === counts,
      counts.join());
    };
    await shownRecords('박철수 님의 게임 기록', ['0', '1', '0', '0']);
    await page.selectOption('#records-player', '');
    await shownRecords('게임 기록', ['2', '0', '2', '0']);
    await page.selectOption('#records-player', park);
    await shownRecords('박철수 님의 게임 기록', ['0', '1', '0', '0']);
    await shot(page, 'players-records-1440x900');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#records-download')]);
    assert.equal(download.suggestedFilename(), '박철수_' + LOG);
    assert.equal(readFileSync(await download.path(), 'utf8'), await storedText(page, playerLog(park)));
    // Deleting acts on the chosen file alone.
    await page.click('#records-delete');
    await page.click('#records-confirm-yes');
    await page.waitForFunction(() => document.getElementById('records-table').hidden);
    assert.equal(await storedText(page, playerLog(park)), null);
    assert.match((await storedText(page, playerLog(kim))).slice(HEADER.length), files[playerLog(kim)]);
    assert.match((await storedText(page, LOG)).slice(HEADER.length), files[LOG]);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('a player removed and added again by the same name gets a new key and a new file', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}});
  try {
    const {page} = g;
    const [first] = await addPlayers(page, ['김영희']);
    await page.focus('#canvas');
    await page.keyboard.press('Space');
    await waitChooser(page);
    await page.keyboard.press('Enter');
    await playAndLeave(page, [true]);
    const before = await waitRows(page, playerLog(first), 1);

    await openCaregivers(page);
    await page.click('.player-row [data-act="remove"]');
    assert.equal(await page.locator('#players-remove-title').innerText(), '김영희 님을 목록에서 뺄까요?');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'players-remove-no', 'the safe answer first');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.player-row').count(), 1, 'Escape keeps the player');
    await page.click('.player-row [data-act="remove"]');
    await page.click('#players-remove-yes');
    await page.waitForFunction(() => !document.getElementById('players-none').hidden);
    await addByHand(page, '김영희');
    const entries = await page.evaluate(() => window.kettavoPlayerList.roster.entries.map((p) => ({...p})));
    assert.equal(entries.length, 2);
    assert.deepEqual(entries.map((p) => [p.name, p.hidden]), [['김영희', true], ['김영희', false]]);
    const second = entries[1].key;
    assert.notEqual(second, first);
    await page.keyboard.press('Escape');

    await page.focus('#canvas');
    await page.keyboard.press('Space');
    await waitChooser(page);
    assert.equal(await page.locator('.player-button').count(), 2, 'the new 김영희 and a guest');
    await page.keyboard.press('Enter');
    await playAndLeave(page, [false, false]);
    assert.match((await waitRows(page, playerLog(second), 1)).slice(HEADER.length), rowPattern('stopped', 0, 2));
    assert.equal(await storedText(page, playerLog(first)), before, 'the old file is not written again');

    // The removed player's records stay within reach of the records view.
    await page.click('#menu-records');
    await page.waitForFunction(() => document.querySelectorAll('#records-player option').length === 3);
    const options = await page.$$eval('#records-player option', (os) => os.map((o) => [o.value, o.textContent]));
    assert.deepEqual(options.slice(1), [[first, '김영희 (목록에서 뺀 분)'], [second, '김영희']]);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('who plays, by keys: focus on the last player, arrows through the grid, a held key picks nobody', async () => {
  const g = await openGame({viewport: {width: 1440, height: 900}});
  try {
    const {page} = g;
    const keys = await addPlayers(page, ['가', '나', '다', '라', '마', '바', '사']);
    await page.evaluate((key) => window.kettavoPlayerList.change((r) => { r.setLastPlayer(key); return true; }), keys[5]);
    await page.focus('#canvas');
    // The start's own key held down: the question waits for its release,
    // which the game must see, and its repeats pick nobody.
    await page.keyboard.down('Space');
    await page.waitForTimeout(500);
    await page.keyboard.down('Space');
    await page.waitForTimeout(200);
    assert.equal(await chooserOpen(page), false, 'not while the key is held');
    await page.keyboard.up('Space');
    await waitChooser(page);
    assert.equal(await focusedPlayer(page), '바', 'the last player has the focus');
    // Left and right go by one; up and down to the button straight above or
    // below, as laid out; Home and End to the ends; Tab on to the way back.
    const at = () => page.evaluate(() => {
      const el = document.activeElement;
      const r = el.getBoundingClientRect();
      return {name: el.classList.contains('player-button') ? el.querySelector('.player-name').textContent : el.id,
              x: Math.round(r.left), y: Math.round(r.top)};
    });
    const steps = [['ArrowRight', '사'], ['ArrowRight', '손님'], ['ArrowLeft', '사'], ['ArrowUp', 'above'],
                   ['ArrowDown', '사'], ['Home', '가'], ['End', '손님'], ['ArrowDown', '손님'], ['Tab', 'chooser-back']];
    for (const [key, expected] of steps) {
      const from = await at();
      await page.keyboard.press(key);
      const to = await at();
      if (expected === 'above') {
        assert.ok(to.x === from.x && to.y < from.y, `${key}: straight up from ${from.name} to ${to.name}`);
      } else {
        assert.equal(to.name, expected, key);
      }
    }
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Escape');
    assert.equal(await chooserOpen(page), false);
    assert.ok((await waitState(page, (s) => s.menuVisible)).menuVisible, 'Escape: the menu, no game');
    // Space, up and down, picks the focused player.
    await page.focus('#canvas');
    await page.keyboard.press('Enter');
    await waitChooser(page);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Space');
    await waitState(page, studying);
    assert.equal(await page.locator('#hud-player').textContent(), '마마');
    await page.keyboard.press('Escape');
    await waitState(page, (s) => s.menuVisible);
    assert.equal(await page.evaluate(() => window.kettavoPlayerList.roster.lastPlayerKey), keys[4],
                 'remembered as the last player');
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('who plays, by touch on a tablet: a tap on the menu asks, a tap on a name starts; the way back', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}, hasTouch: true, isMobile: true});
  try {
    const {page} = g;
    const [kim] = await addPlayers(page, ['김영희', '박철수']);
    await page.touchscreen.tap(60, 700);
    await waitChooser(page);
    await page.locator('#chooser-back').tap();
    assert.equal(await chooserOpen(page), false);
    await page.touchscreen.tap(60, 700);
    await waitChooser(page);
    await playerButton(page, '김영희').tap();
    await waitState(page, studying);
    await page.keyboard.press('Escape');
    await waitState(page, (s) => s.menuVisible);
    assert.match((await waitRows(page, playerLog(kim), 1)).slice(HEADER.length), rowPattern('stopped', 0, 0));
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('a tab closed mid-session of a player leaves one stopped row in that player\'s file', async () => {
  const profile = newProfile();
  try {
    let g = await openGame({profile});
    let key;
    try {
      [key] = await addPlayers(g.page, ['김영희']);
      await g.page.focus('#canvas');
      await g.page.keyboard.press('Space');
      await waitChooser(g.page);
      await g.page.keyboard.press('Enter');
      await answer(g.page, true);
      await waitState(g.page, studying);
      const devtools = await g.context.newCDPSession(g.page);
      const crashed = g.page.waitForEvent('crash', {timeout: 10000});
      devtools.send('Page.crash').catch(() => {});
      await crashed;
    } finally {
      await g.close();
    }
    g = await openGame({profile});
    try {
      const text = await waitRows(g.page, playerLog(key), 1);
      assert.ok(text.startsWith(HEADER));
      assert.match(text.slice(HEADER.length), rowPattern('stopped', 1, 0));
      assert.equal(await storedText(g.page, LOG), null, 'nothing in the guest\'s file');
      await g.page.reload();
      await g.page.waitForFunction(() => window.__kettavoPage && window.__kettavoPage.lastState);
      assert.equal(await waitRows(g.page, playerLog(key), 1), text, 'recovered once');
    } finally {
      await g.close();
    }
  } finally {
    rmSync(profile, {recursive: true, force: true});
  }
});

// The contract and the record store, no players' chooser: as a host page
// of its own might be.
const STAND_IN = new globalThis.URL('stand-in-store-host.html', SITE).href;
const STAND_IN_PAGE = `<!doctype html>
<html lang="ko"><head><meta charset="utf-8"><title>stand-in host</title>
<script src="kettavo-records-store.js"></script></head>
<body>
<canvas id="canvas" width="1440" height="900" tabindex="0"></canvas>
<script>
  const queue = [];
  window.host = {records: []};
  window.__mivraGameUi = {
    focusCanvas() { document.getElementById('canvas').focus(); },
    consumeAction() { return queue.length ? queue.shift() : null; },
    setState(text) { host.records.push(JSON.parse(text)); },
  };
  var Module = {canvas: document.getElementById('canvas')};
</script>
<script src="kettavo.js"></script>
</body></html>`;

test('a page that knows only the contract plays every game as a guest\'s, players or not', async () => {
  const g = await openGame({
    beforeLoad: (context) => context.route(STAND_IN, (route) => route.fulfill({
      contentType: 'text/html; charset=utf-8', body: STAND_IN_PAGE,
    })),
  });
  try {
    const {page} = g;
    const [kim] = await addPlayers(page, ['김영희']);
    await page.goto(STAND_IN);
    const last = () => page.evaluate(() => host.records[host.records.length - 1] || null);
    await page.waitForFunction(() => host.records.length > 0 && host.records[host.records.length - 1].menuVisible);
    await page.focus('#canvas');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => host.records[host.records.length - 1].hudVisible);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => host.records[host.records.length - 1].menuVisible);
    assert.ok((await last()).menuVisible);
    const rows = await page.evaluate(async ([log, mine]) => {
      const read = async (name) => {
        for (let i = 0; i < 100; i++) {
          const bytes = await window.kettavoRecords.readLog(name);
          if (bytes || name === mine) return bytes ? new TextDecoder().decode(bytes) : null;
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        return null;
      };
      return {guest: await read(log), player: await read(mine)};
    }, [LOG, playerLog(kim)]);
    assert.ok(rows.guest && rows.guest.startsWith(HEADER), 'the guest\'s file');
    assert.match(rows.guest.slice(HEADER.length), rowPattern('stopped', 0, 0));
    assert.equal(rows.player, null, 'no player\'s file');
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

// WCAG contrast of two CSS colours "rgb(r, g, b)".
function contrast(a, b) {
  const lum = (c) => {
    const [r, g, b2] = c.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
      const s = Number(v) / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b2;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// Every text shown inside `selector` with its colour and the colour behind it.
const textColours = (page, selector) => page.evaluate((selector) =>
  [...document.querySelectorAll(selector + ' *')]
    .filter((el) => el.getClientRects().length && [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim()))
    .map((el) => {
      let bg = 'rgba(0, 0, 0, 0)';
      for (let at = el; at && /^rgba\(0, 0, 0, 0\)$/.test(bg); at = at.parentElement) bg = getComputedStyle(at).backgroundColor;
      return {text: el.textContent.slice(0, 12), color: getComputedStyle(el).color, bg};
    }), selector);

function checkContrast(found, least, label) {
  assert.ok(found.length >= 3, label + ': ' + JSON.stringify(found));
  for (const t of found) {
    const ratio = contrast(t.color, t.bg);
    assert.ok(ratio >= least, `${label}: "${t.text}" ${t.color} on ${t.bg} is ${ratio.toFixed(2)}:1`);
  }
}

test('a player with the clearer palette: text at 7:1 and a clear focus ring in their game, the usual one after', async () => {
  const g = await openGame({viewport: {width: 1440, height: 900}});
  try {
    const {page} = g;
    const [clear] = await addPlayers(page, ['김영희', '박철수']);
    await page.evaluate((key) => window.kettavoPlayerList.change((r) => r.setClearColours(key, true)), clear);
    await page.focus('#canvas');
    await page.keyboard.press('Space');
    await waitChooser(page);
    await page.keyboard.press('Enter');
    await waitState(page, studying);
    assert.ok(await page.evaluate(() => document.documentElement.classList.contains('clear-colours')));
    checkContrast(await textColours(page, '#hud'), 7, 'the top bar');
    // Five right answers: the level's dialog, whose texts and buttons are the page's.
    for (let q = 0; q < 5; q++) await answer(page, true);
    await waitState(page, (s) => s.modalVisible);
    await page.focus('#dialog-secondary');
    await page.keyboard.press('Shift+Tab');
    checkContrast(await textColours(page, '#dialog'), 7, 'the level\'s dialog');
    const ring = await page.evaluate(() => ({
      id: document.activeElement.id,
      ring: getComputedStyle(document.activeElement).outlineColor,
      around: getComputedStyle(document.querySelector('#dialog .card')).backgroundColor,
    }));
    assert.equal(ring.id, 'dialog-primary');
    assert.ok(contrast(ring.ring, ring.around) >= 3, 'the focus ring against the card');
    await shot(page, 'players-clear-dialog-1440x900');
    await page.click('#dialog-secondary');
    await waitState(page, (s) => s.menuVisible);
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('clear-colours')), false,
                 'the usual palette at the menu');
    // The usual palette's dialog title is below 7:1: the switch is what made it clear.
    const usual = await page.evaluate(() => getComputedStyle(document.getElementById('dialog-title')).color);
    assert.ok(contrast(usual, 'rgb(255, 255, 255)') < 7, usual);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});
