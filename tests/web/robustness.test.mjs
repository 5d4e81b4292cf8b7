// robustness.test.mjs: a broken or hostile page must never stop the game:
// canvas metrics of every wrong kind, a bridge whose methods throw, and action
// texts that only start like an action name.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {openGame, lastState, toPage, waitState} from './browser.mjs';

// The game is still alive: with the page's own objects back in place, a key
// changes what the game sends.
async function stillResponds(g) {
  await g.page.evaluate(() => {
    window.__mivraGameUi = window.__savedUi;
    window.__mivraCanvasMetrics = window.__savedMetrics;
  });
  await g.page.focus('#canvas');
  await g.page.keyboard.press('Escape');
  await waitState(g.page, (s) => s.menuVisible);
  await g.page.keyboard.press('Space');
  await waitState(g.page, (s) => s.hudVisible);
}

async function saveOriginals(page) {
  await page.evaluate(() => {
    window.__savedUi = window.__mivraGameUi;
    window.__savedMetrics = window.__mivraCanvasMetrics;
  });
}

const BAD_METRICS = [
  {left: 'a', top: null, width: NaN, height: Infinity, clientX: '460', clientY: {}},
  {left: 0, top: 0, width: -720, height: -450, clientX: -1e308, clientY: 1e308},
  {left: 0, top: 0, width: 0, height: 0, viewportWidth: NaN, viewportHeight: 0},
];

test('malformed canvas metrics never crash a touch', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}, hasTouch: true, isMobile: true});
  try {
    await saveOriginals(g.page);
    await g.page.keyboard.press('Space');
    await waitState(g.page, (s) => s.hudVisible);
    const p = await toPage(g.page, 720, 600);
    for (const bad of BAD_METRICS) {
      await g.page.evaluate((m) => { window.__mivraCanvasMetrics = m; }, bad);
      await g.page.touchscreen.tap(p.x, p.y);
      await g.page.waitForTimeout(100);
    }
    // A getter that throws, and a metrics value that is not an object.
    await g.page.evaluate(() => {
      window.__mivraCanvasMetrics = {get left() { throw new Error('boom'); }, width: 1, height: 1};
    });
    await g.page.touchscreen.tap(p.x, p.y);
    await g.page.evaluate(() => { window.__mivraCanvasMetrics = 42; });
    await g.page.touchscreen.tap(p.x, p.y);
    await g.page.waitForTimeout(200);
    await stillResponds(g);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('a bridge whose every method throws or returns the wrong type', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}});
  try {
    await saveOriginals(g.page);
    await g.page.evaluate(() => {
      window.__kettavoCalls = 0;
      window.__mivraGameUi = {
        focusCanvas() { window.__kettavoCalls++; throw new Error('focus'); },
        consumeAction() { window.__kettavoCalls++; return {not: 'an action'}; },
        setState() { window.__kettavoCalls++; throw new Error('state'); },
      };
    });
    await g.page.keyboard.press('Space');
    await g.page.waitForTimeout(300);
    // A game resting on a still screen calls the page only when something
    // happens: each key must still reach the page after its errors.
    const afterFirstKey = await g.page.evaluate(() => window.__kettavoCalls);
    await g.page.keyboard.press('Space');
    await g.page.waitForTimeout(300);
    const afterSecondKey = await g.page.evaluate(() => window.__kettavoCalls);
    assert.ok(afterFirstKey > 0 && afterSecondKey > afterFirstKey, 'the game kept calling the page');
    await g.page.evaluate(() => {
      window.__mivraGameUi = {consumeAction: () => 12345678901234567890, setState: 7};
    });
    await g.page.waitForTimeout(200);
    await g.page.evaluate(() => { window.__mivraGameUi = null; });
    await g.page.keyboard.press('Space');
    await g.page.waitForTimeout(200);
    await stillResponds(g);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('a page action is taken whole: "menu" with more after a NUL byte is dropped', async () => {
  const g = await openGame({viewport: {width: 1024, height: 768}});
  try {
    await g.page.focus('#canvas');
    await g.page.keyboard.press('i');
    await waitState(g.page, (s) => s.modalVisible && s.primaryAction === 'menu');
    // The guide takes "menu"; each text below only starts like it.
    const send = (texts) => g.page.evaluate((queued) => {
      const ui = window.__mivraGameUi;
      window.__testActions = queued;
      window.__mivraGameUi = {
        ...ui,
        consumeAction: () => (window.__testActions.length ? window.__testActions.shift()
                                                          : ui.consumeAction()),
      };
      window.Module._kettavo_wake_loop();  // as the page's own queue does
    }, texts);
    await send(['menu\u0000x', 'menu\u0000', 'menu' + 'x'.repeat(300)]);
    await g.page.waitForFunction(() => window.__testActions.length === 0);
    await g.page.waitForTimeout(300);
    const still = await lastState(g.page);
    assert.ok(still.modalVisible && !still.menuVisible, 'the guide stays open');
    await send(['menu']);
    await waitState(g.page, (s) => s.menuVisible && !s.modalVisible);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});
