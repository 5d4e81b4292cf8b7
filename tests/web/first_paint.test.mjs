// first_paint.test.mjs: what a visit shows before the game has arrived: the
// menu card from its texts with its buttons held (and saying so) until the
// game's first state record, a stage that has its final place from the first
// paint, and the site's pre-compressed copies as a host sends them.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync, readdirSync} from 'node:fs';
import {get} from 'node:http';
import {join} from 'node:path';
import {brotliDecompressSync, gunzipSync} from 'node:zlib';
import {openGame, lastState, waitState, studying, shot, audit, NO_PAGE_WAKE, URL as SITE} from './browser.mjs';

const SITE_DIR = process.env.KETTAVO_SITE;

async function servedTexts() {
  const res = await fetch(new URL('kettavo-texts.js', SITE));
  return JSON.parse(/Object\.freeze\((\{.*\})\);$/m.exec(await res.text())[1]);
}

// Every layout shift of the visit, noted from before the page's first script.
function noteShifts() {
  window.__shifts = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__shifts.push(e.value);
  }).observe({type: 'layout-shift', buffered: true});
}

const canvasBox = (page) => page.evaluate(() => {
  const r = document.getElementById('canvas').getBoundingClientRect();
  return {x: r.x, y: r.y, width: r.width, height: r.height};
});

const SCREENS = [
  {name: 'tablet', viewport: {width: 1024, height: 768}},
  {name: 'phone', viewport: {width: 844, height: 390}},
];

for (const screen of SCREENS) {
  test(`${screen.name}: the menu card is held until the game can take it, and nothing moves`,
       {skip: NO_PAGE_WAKE && 'the game is held back, so its wake function is not there yet'}, async () => {
    const texts = await servedTexts();
    let release;
    const released = new Promise((done) => { release = done; });
    const g = await openGame({
      viewport: screen.viewport, hasTouch: true, isMobile: true,
      // The game's script is held back: the page alone is there.
      beforeLoad: async (context) => {
        await context.addInitScript(noteShifts);
        await context.route('**/kettavo.js', async (route) => {
          await released;
          await route.continue();
        });
      },
      // The page's load waits for the game's script.
      waitUntil: 'commit',
      shown: () => document.getElementById('menu-title') && document.getElementById('menu-title').textContent !== '',
    });
    try {
      const page = g.page;
      const held = await canvasBox(page);
      assert.ok(await page.locator('#menu').isVisible());
      assert.equal(await page.locator('#menu').getAttribute('aria-busy'), 'true');
      assert.equal(await page.locator('#menu-title').innerText(), texts.title);
      for (const id of ['menu-start', 'menu-guide', 'menu-records']) {
        assert.ok(await page.locator('#' + id).isDisabled(), id);
      }
      assert.ok(await page.locator('#menu-preparing').isVisible());
      assert.equal(await page.locator('#menu-preparing').innerText(), texts.preparing);
      assert.equal(await page.locator('#menu-preparing').getAttribute('role'), 'status');
      assert.equal(await page.locator('#menu-hint').isVisible(), false);
      assert.equal(await page.locator('#loading').isVisible(), false);
      await shot(page, `web-first-paint-${screen.name}`);
      await audit(page, `held menu, ${screen.name}`);
      // A held card takes no press: neither its buttons nor the card itself.
      const start = await page.locator('#menu-start').boundingBox();
      await page.touchscreen.tap(start.x + start.width / 2, start.y + start.height / 2);
      await page.touchscreen.tap(screen.viewport.width / 2, 8);
      assert.deepEqual(await page.evaluate(() => window.__kettavoPage.pendingActions), []);
      assert.equal(await page.evaluate(() => window.__kettavoPage.firstStateAt), null);

      release();
      await page.waitForFunction(() => window.__kettavoPage.lastState);
      assert.equal((await lastState(page)).menuVisible, true);
      assert.equal(await page.locator('#menu').getAttribute('aria-busy'), 'false');
      assert.equal(await page.locator('#menu-start').isDisabled(), false);
      assert.equal(await page.locator('#menu-preparing').isVisible(), false);
      assert.ok(await page.locator('#menu-hint').isVisible());
      const ready = await canvasBox(page);
      for (const key of Object.keys(held)) {
        assert.ok(Math.abs(held[key] - ready[key]) < 1, `canvas ${key}: ${held[key]} then ${ready[key]}`);
      }
      assert.deepEqual(await page.evaluate(() => window.__shifts), [], 'layout shifts');
      await page.locator('#menu-start').tap();
      await waitState(page, studying);
      assert.deepEqual(g.errors, []);
    } finally {
      release();
      await g.close();
    }
  });
}

// A raw GET of the served site: status, headers and body as sent.
function rawGet(path, headers) {
  return new Promise((done, fail) => {
    get(new URL(path, SITE), {headers}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => done({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    }).on('error', fail);
  });
}

test('each file of the site has .br and .gz copies of its bytes, which the server sends', async () => {
  assert.ok(SITE_DIR, 'KETTAVO_SITE names the built site (scripts/test-web.sh sets it)');
  const names = readdirSync(SITE_DIR).filter((f) => !/\.(br|gz|png)$/.test(f));
  assert.ok(names.includes('kettavo.wasm') && names.includes('kettavo-sw.js'), names.join(' '));
  for (const name of names) {
    const bytes = readFileSync(join(SITE_DIR, name));
    assert.ok(brotliDecompressSync(readFileSync(join(SITE_DIR, name + '.br'))).equals(bytes), name + '.br');
    assert.ok(gunzipSync(readFileSync(join(SITE_DIR, name + '.gz'))).equals(bytes), name + '.gz');
  }
  const wasm = readFileSync(join(SITE_DIR, 'kettavo.wasm'));
  const cases = [
    {accept: 'gzip, deflate, br', encoding: 'br', decode: brotliDecompressSync},
    {accept: 'gzip', encoding: 'gzip', decode: gunzipSync},
    {accept: 'identity', encoding: undefined, decode: (b) => b},
  ];
  for (const c of cases) {
    const res = await rawGet('kettavo.wasm', {'Accept-Encoding': c.accept});
    assert.equal(res.status, 200, c.accept);
    assert.equal(res.headers['content-encoding'], c.encoding, c.accept);
    assert.equal(res.headers['content-type'], 'application/wasm');
    assert.equal(res.headers.vary, 'Accept-Encoding');
    assert.ok(c.decode(res.body).equals(wasm), c.accept);
    // Asked again with its validator: nothing is sent again.
    const again = await rawGet('kettavo.wasm', {'Accept-Encoding': c.accept, 'If-None-Match': res.headers.etag});
    assert.equal(again.status, 304, c.accept);
    assert.equal(again.body.length, 0);
  }
});
