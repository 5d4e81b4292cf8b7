// tablet.test.mjs: the page on a touch screen and for assistive technology:
// a resting finger, keys after a press on the page, the menu and the guide by
// touch, Korean line breaking, a page that survives odd records, the phone
// held upright, control sizes and an axe-core audit of every screen.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {openGame, lastState, waitState, toPage, blockCenter, optionBlocks, shot, audit} from './browser.mjs';

const studying = (s) => s.hudVisible && s.contentBlocks.length === 3 && !s.toastText;
const choosing = (s) => s.hudVisible && s.contentBlocks.length === 5 && !s.toastText;

async function toChoosing(page) {
  await page.focus('#canvas');
  await page.keyboard.press('Space');
  const study = await waitState(page, studying);
  const pattern = study.contentBlocks[1].text;
  await page.keyboard.press('Space');
  const choice = await waitState(page, choosing);
  const index = optionBlocks(choice).findIndex((b) => b.text === pattern);
  assert.ok(index >= 0);
  return {choice, index};
}

async function optionPoint(page, choice, index) {
  const c = blockCenter(optionBlocks(choice)[index]);
  return toPage(page, c.x, c.y);
}

test('a finger resting on the screen does not steal the tap on an option', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}, hasTouch: true, isMobile: true});
  try {
    const {choice, index} = await toChoosing(g.page);
    const tap = await optionPoint(g.page, choice, index);
    const cdp = await g.context.newCDPSession(g.page);
    const rest = {x: 6, y: 12, id: 1};  // a thumb on the top bar, by the edge
    const finger = {x: Math.round(tap.x), y: Math.round(tap.y), id: 2};
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [rest]});
    await g.page.waitForTimeout(100);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [rest, finger]});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: [rest]});
    const fb = await waitState(g.page, (s) => s.toastText !== '');
    assert.ok(fb.rightLines[0].endsWith(' 1'), 'the right option was chosen: ' + fb.rightLines[0]);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('keys still reach the game after a press on the page around the canvas', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}});
  try {
    await g.page.focus('#canvas');
    await g.page.keyboard.press('Space');
    await waitState(g.page, studying);
    // Each press, then the key that must still work.
    await g.page.click('#hud', {position: {x: 5, y: 5}});
    await g.page.keyboard.press('Space');
    await waitState(g.page, choosing, 3000).catch(() => assert.fail('Space dead after the top bar'));
    await g.page.mouse.click(1018, 760);
    await g.page.keyboard.press('Space');
    await waitState(g.page, (s) => s.toastText !== '', 3000)
      .catch(() => assert.fail('Space dead after a margin'));
    await g.page.click('#toast');
    await g.page.keyboard.press('Escape');
    await waitState(g.page, (s) => s.menuVisible, 3000)
      .catch(() => assert.fail('Escape dead after the toast'));
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('a dialog card pressed outside its buttons leaves the keys working', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}});
  try {
    await g.page.click('#menu-guide');
    await waitState(g.page, (s) => s.modalVisible);
    await g.page.click('#dialog-title');
    await g.page.keyboard.press('Escape');
    await waitState(g.page, (s) => s.menuVisible, 3000)
      .catch(() => assert.fail('Escape dead after a press on the dialog card'));
  } finally {
    await g.close();
  }
});

test('a tap anywhere on the menu starts, the guide button opens the guide with its lines', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}, hasTouch: true, isMobile: true});
  try {
    const guide = await g.page.locator('#menu-guide').boundingBox();
    await g.page.touchscreen.tap(guide.x + guide.width / 2, guide.y + guide.height / 2);
    const s = await waitState(g.page, (s) => s.modalVisible && s.primaryAction === 'menu');
    assert.deepEqual(s.modalLines, [], 'the record stays as it is');
    const lines = await g.page.locator('#dialog-lines .dialog-line').allTextContents();
    const expected = await g.page.evaluate(() => window.KETTAVO_TEXTS.guide_lines.split('\n'));
    assert.equal(expected.length, 17);  // sixteen lines and the final line break
    assert.deepEqual(lines, expected.slice(0, 16));
    await shot(g.page, 'tablet-guide');
    await g.page.locator('#dialog-primary').tap();
    await waitState(g.page, (s) => s.menuVisible);
    await g.page.touchscreen.tap(60, 700);  // the menu's empty lower corner
    await waitState(g.page, (s) => s.hudVisible);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('Korean lines keep their words whole, and each feedback fits one toast line', async () => {
  const g = await openGame({viewport: {width: 1440, height: 900}});
  try {
    const {index} = await toChoosing(g.page);
    for (let i = 0; i < (index + 1) % 4; i++) await g.page.keyboard.press('ArrowDown');
    await g.page.keyboard.press('Space');
    const wrong = await waitState(g.page, (s) => s.toastText !== '');
    const lineCount = () => g.page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('toast'));
      return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    });
    assert.equal(await lineCount(), 1, 'one line: ' + wrong.toastText);
    await shot(g.page, 'tablet-toast-1440');
    for (const selector of ['#hud-center', '#toast', '#dialog-body', '#dialog-lines', '.block']) {
      const wordBreak = await g.page.evaluate(
          (sel) => getComputedStyle(document.querySelector(sel)).wordBreak, selector);
      assert.equal(wordBreak, 'keep-all', selector);
    }
  } finally {
    await g.close();
  }
});

test('odd records are shown as far as they make sense, and states are kept only on request', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}, recordStates: false});
  try {
    assert.equal(await g.page.evaluate(() => window.__kettavoPage.stateLog.length), 0);
    await g.page.evaluate(() => {
      const s = Object.assign({}, window.__kettavoPage.lastState, {
        menuVisible: false, hudVisible: true, blockPointer: false,
        contentBlocks: [null, 7, 'x', {x: 10, y: 10, w: 300, h: 80, text: 'ok', fontSize: 30}],
      });
      window.__mivraGameUi.setState(JSON.stringify(s));
    });
    assert.deepEqual(await g.page.locator('.block').allTextContents(), ['ok']);
    await g.page.setViewportSize({width: 900, height: 700});
    await g.page.waitForTimeout(200);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('a phone held upright is asked to turn sideways; the game keeps its place', async () => {
  const g = await openGame({viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true});
  try {
    await g.page.focus('#canvas');
    await g.page.keyboard.press('Space');
    const study = await waitState(g.page, studying);
    assert.ok(await g.page.locator('#rotate-hint').isVisible());
    const hint = await g.page.locator('#rotate-hint').innerText();
    assert.equal(hint, await g.page.evaluate(() => window.KETTAVO_TEXTS.turn_sideways));
    await shot(g.page, 'phone-portrait');
    await g.page.setViewportSize({width: 844, height: 390});
    await g.page.waitForTimeout(200);
    assert.equal(await g.page.locator('#rotate-hint').isVisible(), false);
    assert.deepEqual((await lastState(g.page)).contentBlocks, study.contentBlocks);
    await shot(g.page, 'phone-landscape');
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

// Every control of the page, shown or not, with its height in CSS pixels.
async function controlHeights(page) {
  return page.evaluate(() => [...document.querySelectorAll('button, a')].map((el) => {
    const shown = el.closest('[hidden]') === null;
    return {id: el.id || el.textContent, height: el.getBoundingClientRect().height, shown};
  }).filter((c) => c.shown));
}

test('page controls are large enough to hit', async () => {
  for (const [viewport, minimum] of [[{width: 1440, height: 900}, 64], [{width: 844, height: 390}, 44]]) {
    const g = await openGame({viewport, hasTouch: true});
    try {
      const menu = await controlHeights(g.page);
      await g.page.click('#menu-guide');
      await waitState(g.page, (s) => s.modalVisible);
      const dialog = await controlHeights(g.page);
      for (const c of [...menu, ...dialog]) {
        assert.ok(c.height >= minimum, `${c.id} is ${c.height}px tall at ${viewport.width}px`);
      }
      assert.ok(menu.length >= 3 && dialog.length >= 1);
    } finally {
      await g.close();
    }
  }
});

test('axe-core finds no WCAG 2.2 A or AA violation on any screen', async () => {
  const g = await openGame({viewport: {width: 1440, height: 900}});
  try {
    await audit(g.page, 'menu');
    await g.page.click('#menu-guide');
    await waitState(g.page, (s) => s.modalVisible);
    await audit(g.page, 'guide');
    await g.page.click('#dialog-primary');
    await waitState(g.page, (s) => s.menuVisible);
    await g.page.focus('#canvas');
    await g.page.keyboard.press('Space');
    await waitState(g.page, studying);
    await audit(g.page, 'study');
    await g.page.keyboard.press('Space');
    await waitState(g.page, choosing);
    await audit(g.page, 'choosing');
    await g.page.keyboard.press('Space');
    await waitState(g.page, (s) => s.toastText !== '');
    await audit(g.page, 'feedback');
    for (let q = 1; q < 5; q++) {
      await waitState(g.page, studying);
      await g.page.keyboard.press('Space');
      await waitState(g.page, choosing);
      await g.page.keyboard.press('Space');
      await waitState(g.page, (s) => s.toastText !== '');
    }
    const level = await waitState(g.page, (s) => s.modalVisible);
    await audit(g.page, 'level dialog');
    // The game's last dialog differs from the level's only in its texts and
    // its one button back to the menu.
    await g.page.evaluate((record) => window.__mivraGameUi.setState(JSON.stringify(
        Object.assign({}, record, {primaryAction: 'menu', secondaryAction: '', secondaryLabel: ''}))),
        level);
    await audit(g.page, 'game dialog');
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('the canvas is named, and the study prompt and feedback are announced once each', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}});
  try {
    const canvas = await g.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {role: c.getAttribute('role'), name: c.getAttribute('aria-label')};
    });
    assert.equal(canvas.role, 'img');
    assert.ok(canvas.name);
    await g.page.evaluate(() => {
      window.__announced = [];
      const region = document.getElementById('announce');
      new MutationObserver(() => window.__announced.push(region.textContent))
          .observe(region, {childList: true, characterData: true, subtree: true});
    });
    await g.page.focus('#canvas');
    await g.page.keyboard.press('Space');
    const study = await waitState(g.page, studying);
    await g.page.waitForTimeout(500);
    await g.page.keyboard.press('Space');
    await waitState(g.page, choosing);
    await g.page.keyboard.press('Space');
    const fb = await waitState(g.page, (s) => s.toastText !== '');
    await g.page.waitForTimeout(300);
    const announced = (await g.page.evaluate(() => window.__announced)).filter((t) => t);
    assert.deepEqual(announced, [study.centerLine, fb.centerLine, fb.toastText]);
    const live = await g.page.evaluate(() => document.querySelectorAll('[aria-live]').length);
    assert.equal(live, 1, 'one live region');
  } finally {
    await g.close();
  }
});
