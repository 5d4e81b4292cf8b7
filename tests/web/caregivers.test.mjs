// caregivers.test.mjs: the caregivers' area of the browser build: reached
// from the records view only by holding its button for two seconds (mouse,
// keyboard, touch), with the way back said; players added (Korean typed
// through an input method), refused names told, renamed, given the clearer
// palette, removed after asking; thirty of them; two tabs changing the list
// at once lose nothing; no WCAG 2.2 A or AA violation.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {openGame, shot, audit} from './browser.mjs';

const areaOpen = (page) => page.evaluate(() => !document.getElementById('caregivers').hidden);
const rowNames = (page) => page.$$eval('.player-row-name', (els) => els.map((el) => el.textContent));
const stored = (page) => page.evaluate(async () => {
  const bytes = await window.kettavoRecords.readDocument('vorlix_64_rhythm_memory_players.json');
  return bytes ? JSON.parse(new TextDecoder().decode(bytes)) : null;
});

async function openRecords(page) {
  await page.click('#menu-records');
  await page.waitForFunction(() => document.getElementById('records-message').textContent !== '');
}

// Holds the button down by `way` for `ms`, then lets go.
async function hold(page, way, ms) {
  const button = page.locator('#caregiver-open');
  const box = await button.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  if (way === 'mouse') {
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.waitForTimeout(ms);
    await page.mouse.up();
  } else if (way === 'key') {
    await button.focus();
    await page.keyboard.down('Enter');
    // Held keys repeat; the repeats must not count as new presses.
    for (let t = 0; t < ms; t += 250) {
      await page.waitForTimeout(250);
      if (t + 250 < ms) await page.keyboard.down('Enter');
    }
    await page.keyboard.up('Enter');
  } else {
    const devtools = await page.context().newCDPSession(page);
    const point = [{x, y, id: 1}];
    await devtools.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: point});
    await page.waitForTimeout(ms);
    await devtools.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await devtools.detach();
  }
}

test('the caregivers\' area opens only when its button is held two seconds, by mouse, key or finger', async () => {
  for (const way of ['mouse', 'key', 'touch']) {
    const touch = way === 'touch';
    const g = await openGame({viewport: {width: 1024, height: 768}, hasTouch: touch, isMobile: touch});
    try {
      const {page} = g;
      await openRecords(page);
      // A press, a click and a short hold do nothing.
      await page.locator('#caregiver-open').click();
      await hold(page, way, 700);
      await page.waitForTimeout(300);
      assert.equal(await areaOpen(page), false, `${way}: a short hold`);
      // Halfway through a hold the bar has filled part of the way.
      const holding = hold(page, way, 2400);
      await page.waitForTimeout(1100);
      const part = await page.evaluate(() => new DOMMatrix(
        getComputedStyle(document.querySelector('#caregiver-open .hold-progress')).transform).a);
      assert.ok(part > 0.2 && part < 0.95, `${way}: the bar at ${part} halfway`);
      await holding;
      await page.waitForFunction(() => !document.getElementById('caregivers').hidden);
      const texts = await page.evaluate(() => window.KETTAVO_TEXTS);
      assert.equal(await page.locator('#caregivers-back-hint').innerText(), texts.caregiver_back, 'says how to get back');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'players-new-name', way + ': focus on the name field');
      // Escape goes back to the game's menu.
      await page.keyboard.press('Escape');
      assert.equal(await areaOpen(page), false);
      assert.ok(await page.locator('#menu').isVisible());
      if (way === 'key') {
        assert.equal(await page.evaluate(() => document.activeElement.id), 'menu-records', 'back where the keys were');
      }
      assert.deepEqual(g.errors, []);
    } finally {
      await g.close();
    }
  }
});

async function openArea(page) {
  await openRecords(page);
  await hold(page, 'mouse', 2300);
  await page.waitForFunction(() => !document.getElementById('caregivers').hidden);
}

test('players are added, refused names are told, renamed, given the clearer palette and removed', async () => {
  const g = await openGame({viewport: {width: 1440, height: 900}});
  try {
    const {page} = g;
    const texts = await page.evaluate(() => window.KETTAVO_TEXTS);
    await openArea(page);
    assert.ok(await page.locator('#players-none').isVisible(), 'no players yet, and what to do');

    // Korean typed through an input method: the Enter that ends a syllable
    // adds nobody, the next one adds the name.
    const devtools = await page.context().newCDPSession(page);
    await page.focus('#players-new-name');
    await devtools.send('Input.imeSetComposition', {text: '김영', selectionStart: 2, selectionEnd: 2});
    await page.keyboard.press('Enter');
    await devtools.send('Input.insertText', {text: '김영희'});
    assert.deepEqual(await rowNames(page), [], 'nobody added while composing');
    assert.equal(await page.inputValue('#players-new-name'), '김영희');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('.player-row').length === 1);
    assert.equal(await page.inputValue('#players-new-name'), '', 'the field emptied for the next');

    const refused = [
      ['   ', texts.players_name_empty],
      [' 김영희 ', texts.players_name_taken],
      ['가나다라마바사아자차카타파하가나다라마바사', texts.players_name_too_long],
    ];
    for (const [name, problem] of refused) {
      await page.fill('#players-new-name', name);
      await page.click('#players-add-button');
      await page.waitForFunction((problem) => document.getElementById('players-add-problem').textContent === problem, problem);
      assert.deepEqual(await rowNames(page), ['김영희'], JSON.stringify(name));
    }
    await page.fill('#players-new-name', '박철수');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('.player-row').length === 2);
    assert.ok(await page.locator('#players-add-problem').isHidden(), 'the problem goes once a name is taken');

    // Rename: to a taken name is refused, then a new one is kept under the same key.
    const before = await stored(page);
    const parkKey = before.players[1].key;
    await page.locator('.player-row', {hasText: '박철수'}).locator('[data-act="rename"]').click();
    await page.fill('.player-rename-field', '김영희');
    await page.keyboard.press('Enter');
    await page.waitForFunction((p) => document.querySelector('.player-rename .players-problem').textContent === p,
                               texts.players_name_taken);
    await shot(page, 'caregivers-rename-1440x900');
    await page.fill('.player-rename-field', '박철수 할아버지');
    await page.click('[data-act="rename-save"]');
    await page.waitForFunction(() => [...document.querySelectorAll('.player-row-name')].some((el) => el.textContent === '박철수 할아버지'));
    assert.equal(await page.evaluate(() => document.activeElement.dataset.act), 'rename', 'back on the row\'s button');

    // The clearer palette, toggled on and kept.
    const toggle = page.locator('.player-row', {hasText: '박철수 할아버지'}).locator('[data-act="clear"]');
    assert.equal(await toggle.getAttribute('aria-pressed'), 'false');
    await toggle.click();
    await page.waitForFunction(() => document.querySelectorAll('[data-act="clear"][aria-pressed="true"]').length === 1);
    const after = await stored(page);
    assert.deepEqual(after.players.map((p) => [p.key, p.name, p.clear_colours]),
                     [[before.players[0].key, '김영희', false], [parkKey, '박철수 할아버지', true]]);
    await shot(page, 'caregivers-1440x900');

    // Removing asks, and keeps the entry hidden.
    await page.locator('.player-row', {hasText: '김영희'}).locator('[data-act="remove"]').click();
    assert.ok(await page.locator('#players-remove-confirm').isVisible());
    await shot(page, 'caregivers-remove-1440x900');
    await page.click('#players-remove-no');
    assert.deepEqual(await rowNames(page), ['김영희', '박철수 할아버지']);
    await page.locator('.player-row', {hasText: '김영희'}).locator('[data-act="remove"]').click();
    await page.click('#players-remove-yes');
    await page.waitForFunction(() => document.querySelectorAll('.player-row').length === 1);
    assert.deepEqual((await stored(page)).players.map((p) => p.hidden), [true, false]);
    await page.click('#caregivers-close');
    assert.equal(await areaOpen(page), false);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('thirty players set up by hand, on a phone held sideways', async () => {
  const g = await openGame({viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true});
  try {
    const {page} = g;
    await openArea(page);
    for (let i = 1; i <= 30; i++) {
      await page.fill('#players-new-name', '참여자 ' + i);
      await page.click('#players-add-button');
      await page.waitForFunction((n) => document.querySelectorAll('.player-row').length === n, i);
    }
    assert.equal((await stored(page)).players.length, 30);
    const colours = await page.$$eval('.player-row .player-mark', (marks) => marks.map((m) => m.className));
    assert.equal(new Set(colours).size, 8, 'all eight colours in use');
    const small = await page.$$eval('#caregivers button, #caregivers input', (els) => els
      .filter((el) => el.closest('[hidden]') === null && el.getBoundingClientRect().height < 44)
      .map((el) => el.id || el.textContent));
    assert.deepEqual(small, [], 'controls of 44 px at least');
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'no sideways scrolling');
    await page.locator('.player-row').last().scrollIntoViewIfNeeded();
    await shot(page, 'caregivers-30-844x390');
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('two tabs changing the players list at once lose neither change, and each hears of the other\'s', async () => {
  const g = await openGame();
  try {
    const other = await g.context.newPage();
    await other.goto(g.page.url());
    await other.waitForFunction(() => window.__kettavoPage && window.__kettavoPage.lastState);
    // Both read the list before either writes: each change still reads and
    // writes in one transaction.
    const add = (page, names) => page.evaluate(async (names) => {
      for (const name of names) await window.kettavoPlayerList.change((r) => r.add(name) !== null);
    }, names);
    const a = Array.from({length: 10}, (_, i) => '가' + i);
    const b = Array.from({length: 10}, (_, i) => '나' + i);
    await Promise.all([add(g.page, a), add(other, b)]);
    const names = (await stored(g.page)).players.map((p) => p.name);
    assert.deepEqual([...names].sort(), [...a, ...b].sort());
    // The first tab's chooser shows what the second tab added last.
    await g.page.waitForFunction((n) => window.kettavoPlayerList.roster.visible().length === n, 20);
    await g.page.bringToFront();
    await g.page.click('#menu-start');
    await g.page.waitForFunction(() => !document.getElementById('chooser').hidden);
    assert.equal(await g.page.locator('.player-button').count(), 21);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('axe-core finds no WCAG 2.2 A or AA violation in the records view with players or the caregivers\' area', async () => {
  for (const viewport of [{width: 1440, height: 900}, {width: 844, height: 390}]) {
    const g = await openGame({viewport});
    try {
      const {page} = g;
      const label = `${viewport.width}px`;
      await page.evaluate(() => window.kettavoPlayerList.change((r) => {
        for (const name of ['김영희', '박철수', '이순자']) r.add(name);
        r.remove(r.entries[2].key);
        return true;
      }));
      await openRecords(page);
      await page.waitForFunction(() => !document.getElementById('records-player-row').hidden);
      await audit(page, 'records view with players, ' + label);
      await hold(page, 'mouse', 2300);
      await page.waitForFunction(() => !document.getElementById('caregivers').hidden);
      await audit(page, 'caregivers\' area, ' + label);
      await page.fill('#players-new-name', '김영희');
      await page.click('#players-add-button');
      await page.waitForFunction(() => !document.getElementById('players-add-problem').hidden);
      await page.click('[data-act="rename"]');
      await audit(page, 'renaming and a name refused, ' + label);
      await page.click('[data-act="rename-cancel"]');
      await page.click('[data-act="remove"]');
      await audit(page, 'asking to remove, ' + label);
      assert.deepEqual(g.errors, []);
    } finally {
      await g.close();
    }
  }
});
