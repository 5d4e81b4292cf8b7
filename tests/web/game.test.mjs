// game.test.mjs: the browser build end to end: loading, keyboard, scaled
// clicks, touch taps, the page's menu and dialogs, and the state records.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {openGame, lastState, waitState, toPage, blockCenter, optionBlocks, shot, studying, choosing,
        studyAndFindAnswer, playLevel} from './browser.mjs';

const KEYS = ['menuVisible', 'hudVisible', 'modalVisible', 'blockPointer', 'leftLines',
              'rightLines', 'centerLine', 'contentBlocks', 'toastText', 'modalKicker',
              'modalTitle', 'modalBody', 'modalLines', 'primaryAction', 'primaryLabel',
              'secondaryAction', 'secondaryLabel'];
const CORRECT = '맞았습니다.';
const NEXT_LABEL = '다음 단계';
const MENU_LABEL = '메인으로';

test('loads without errors, prints the banner and sends well-formed records', async () => {
  const g = await openGame();
  try {
    const s = await lastState(g.page);
    assert.equal(s.menuVisible, true);
    assert.equal(s.blockPointer, true);
    assert.ok(g.consoleLines.some((l) => l.includes('Kettavo')), 'banner reached the console');
    assert.ok(g.consoleLines.some((l) => l.endsWith('emscripten')), 'platform line');
    await g.page.keyboard.press('Space');
    await waitState(g.page, studying);
    await shot(g.page, 'web-study');
    const log = await g.page.evaluate(() => window.__kettavoPage.stateLog);
    assert.ok(log.length >= 2);
    for (const text of log) {
      assert.match(text, /^[\x20-\x7e]*$/, 'ASCII only');
      assert.deepEqual(Object.keys(JSON.parse(text)), KEYS);
    }
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('a click on the canvas scaled to a small viewport lands on the option under it', async () => {
  const g = await openGame({viewport: {width: 800, height: 620}});
  try {
    await g.page.keyboard.press('Space');
    const {choice, index} = await studyAndFindAnswer(g.page);
    await shot(g.page, 'web-choosing-small');
    const target = blockCenter(optionBlocks(choice)[index]);
    const p = await toPage(g.page, target.x, target.y);
    await g.page.mouse.click(p.x, p.y);
    const fb = await waitState(g.page, (s) => s.toastText !== '');
    assert.equal(fb.toastText, CORRECT);
    await shot(g.page, 'web-feedback-small');
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('a touch tap counts as exactly one press', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}, hasTouch: true, isMobile: true});
  try {
    // Menu: the page's start button.
    const start = await g.page.locator('#menu-start').boundingBox();
    await g.page.touchscreen.tap(start.x + start.width / 2, start.y + start.height / 2);
    const study = await waitState(g.page, studying);
    const pattern = study.contentBlocks[1].text;
    await g.page.waitForTimeout(300);
    assert.ok(studying(await lastState(g.page)), 'the start tap did not also end the study');
    // Study phase: one tap ends it and answers nothing.
    const mid = await toPage(g.page, 720, 600);
    await g.page.touchscreen.tap(mid.x, mid.y);
    const choice = await waitState(g.page, choosing);
    await g.page.waitForTimeout(300);
    assert.ok(choosing(await lastState(g.page)), 'the study tap did not answer');
    // An option: one tap, one answer.
    const index = optionBlocks(choice).findIndex((b) => b.text === pattern);
    const c = blockCenter(optionBlocks(choice)[index]);
    const p = await toPage(g.page, c.x, c.y);
    await g.page.touchscreen.tap(p.x, p.y);
    const fb = await waitState(g.page, (s) => s.toastText !== '');
    assert.equal(fb.toastText, CORRECT);
    assert.deepEqual(fb.rightLines.length, 1);
    await shot(g.page, 'web-touch-feedback');
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('the level dialog continues and returns to the menu', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}});
  try {
    await g.page.click('#menu-start');
    await playLevel(g.page, (q) => q !== 2);
    const done = await waitState(g.page, (s) => s.modalVisible);
    assert.equal(done.primaryLabel, NEXT_LABEL);
    assert.deepEqual(done.modalLines.length, 1);
    assert.ok(done.modalLines[0].endsWith('4 / 5'));
    await shot(g.page, 'web-level-complete');
    await g.page.click('#dialog-primary');
    const next = await waitState(g.page, studying);
    assert.ok(next.leftLines[0].endsWith(' 2'), 'level 2');
    await g.page.keyboard.press('Escape');
    await waitState(g.page, (s) => s.menuVisible);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('a whole game of 100 questions through the page ends with the game total', {timeout: 600000}, async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}});
  try {
    await g.page.click('#menu-start');
    for (let level = 1; level <= 20; level++) {
      await playLevel(g.page, (q) => (q + level) % 3 !== 0);
      const dialog = await waitState(g.page, (s) => s.modalVisible);
      if (level < 20) {
        assert.equal(dialog.primaryAction, 'next');
        await g.page.click('#dialog-primary');
      } else {
        assert.equal(dialog.primaryAction, 'menu');
        assert.equal(dialog.primaryLabel, MENU_LABEL);
        assert.ok(dialog.modalLines[0].endsWith(' / 100'));
        await shot(g.page, 'web-game-complete');
        await g.page.click('#dialog-primary');
        await waitState(g.page, (s) => s.menuVisible);
      }
    }
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});
