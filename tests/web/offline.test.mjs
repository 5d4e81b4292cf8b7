// offline.test.mjs: the browser build as an installable app: its manifest and
// icons as Chromium reads them, the whole site kept by the service worker so
// the game starts with no network, and a newly served build taking over at
// the menu (never in the middle of a game) with the old cache removed.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, resolve, sep} from 'node:path';
import {openGame, lastState, waitState, shot} from './browser.mjs';

const SITE_DIR = process.env.KETTAVO_SITE;
const studying = (s) => s.hudVisible && s.contentBlocks.length === 3 && !s.toastText;

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.md': 'text/markdown; charset=utf-8',
};

// A static server for a folder that can be switched to another folder (a new
// build served at the same address) or taken down (every connection dropped).
async function serveSite(dir) {
  const site = {dir, down: false};
  const server = createServer((req, res) => {
    if (site.down) {
      req.socket.destroy();
      return;
    }
    const path = decodeURIComponent(new URL(req.url, 'http://site').pathname);
    const file = resolve(site.dir, '.' + (path.endsWith('/') ? path + 'index.html' : path));
    let data;
    try {
      if (!file.startsWith(resolve(site.dir) + sep)) throw new Error('outside');
      data = readFileSync(file);
    } catch (e) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': TYPES[extname(file)] || 'application/octet-stream'});
    res.end(data);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  site.url = `http://127.0.0.1:${server.address().port}/`;
  site.close = () => new Promise((done) => {
    server.closeAllConnections();
    server.close(done);
  });
  return site;
}

// A copy of the built site in a folder of its own; `title` marks it as a new
// build: its menu title differs, and so does its service worker's version.
function siteCopy(root, name, title) {
  assert.ok(SITE_DIR, 'KETTAVO_SITE names the built site (scripts/test-web.sh sets it)');
  const dir = join(root, name);
  cpSync(SITE_DIR, dir, {recursive: true});
  if (title) {
    const texts = join(dir, 'kettavo-texts.js');
    writeFileSync(texts, readFileSync(texts, 'utf8').replace('"title": "Kettavo"', `"title": "${title}"`));
    const worker = join(dir, 'kettavo-sw.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(/"version": "([^"]+)"/, `"version": "$1-${name}"`));
  }
  return dir;
}

const workerState = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return registration && registration.active ? registration.active.state : null;
});

// The service worker's caches and the names each holds, relative to the site.
const cached = (page) => page.evaluate(async () => {
  const result = {};
  for (const name of await caches.keys()) {
    const requests = await (await caches.open(name)).keys();
    result[name] = requests.map((r) => new URL(r.url).pathname.slice(1)).sort();
  }
  return result;
});

// The menu's title, read across the page's own reloads.
async function waitTitle(page, title, timeout = 30000) {
  const start = Date.now();
  for (;;) {
    const now = await page.evaluate(() => {
      const s = window.__kettavoPage && window.__kettavoPage.lastState;
      return s && s.menuVisible ? document.getElementById('menu-title').textContent : null;
    }).catch(() => null);
    if (now === title) return;
    if (Date.now() - start > timeout) throw new Error(`the menu's title is still ${now}, not ${title}`);
    await page.waitForTimeout(100);
  }
}

async function pollUntil(what, check, timeout = 20000) {
  const start = Date.now();
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() - start > timeout) throw new Error('timed out waiting for ' + what);
    await new Promise((done) => setTimeout(done, 100));
  }
}

test('after one visit the game starts offline; a new build takes over at the menu, not mid-game', {timeout: 240000}, async () => {
  const root = mkdtempSync(join(tmpdir(), 'kettavo-sites-'));
  const site = await serveSite(siteCopy(root, 'v1'));
  const g = await openGame({viewport: {width: 1280, height: 800}, url: site.url});
  try {
    await pollUntil('the service worker', async () => (await workerState(g.page)) === 'activated');
    // The whole site, every file the build wrote but the worker itself.
    const first = await cached(g.page);
    const names = Object.keys(first);
    assert.equal(names.length, 1, JSON.stringify(names));
    // Every file but the worker, the caregivers' page (hub.html and its hub-*
    // files, of no use without a server) and the facility server's bundles
    // (loaded only by a device that has one set, so a plain device's visit
    // never downloads them); the .br and .gz copies are the same files for
    // hosts that send them, which the browser takes as the file.
    const files = readdirSync(site.dir)
      .filter((f) => f !== 'kettavo-sw.js' && !/\.(br|gz)$/.test(f) && !/^hub[.-]/.test(f) &&
                     !/^kettavo-hub-(sync|qr)\.js$/.test(f))
      .sort();
    assert.deepEqual(first[names[0]], files);

    // No network at all: the game still reaches its menu, and plays.
    await g.context.setOffline(true);
    site.down = true;
    await g.page.reload();
    await waitState(g.page, (s) => s.menuVisible);
    assert.equal(await g.page.locator('#menu-title').textContent(), 'Kettavo');
    await shot(g.page, 'offline-menu');
    await g.page.keyboard.press('Space');
    await waitState(g.page, studying);
    await g.page.keyboard.press('Escape');
    await waitState(g.page, (s) => s.menuVisible);

    // A new build served: the next visit shows the cached build, whose page
    // then reloads once, at the menu, into the new one.
    site.dir = siteCopy(root, 'v2', 'Kettavo v2');
    site.down = false;
    await g.context.setOffline(false);
    let loads = 0;
    g.page.on('load', () => loads++);
    await g.page.reload();
    await waitTitle(g.page, 'Kettavo v2');
    await g.page.waitForTimeout(1500);
    assert.equal(loads, 2, 'the visit and one reload into the new build');
    const second = await cached(g.page);
    assert.deepEqual(Object.keys(second).length, 1, 'the old cache is gone');
    assert.notEqual(Object.keys(second)[0], names[0]);

    // Another build while a game runs: it waits for the menu.
    site.dir = siteCopy(root, 'v3', 'Kettavo v3');
    await g.page.evaluate(() => { window.__samePage = true; });
    await g.page.focus('#canvas');
    await g.page.keyboard.press('Space');
    await waitState(g.page, studying);
    await g.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await pollUntil('the new worker to wait', () => g.page.evaluate(
        async () => (await navigator.serviceWorker.getRegistration()).waiting !== null));
    await g.page.waitForTimeout(1000);
    assert.equal(await g.page.evaluate(() => window.__samePage), true, 'no reload mid-game');
    assert.ok(studying(await lastState(g.page)), 'the game goes on');
    await g.page.keyboard.press('Escape');
    await waitTitle(g.page, 'Kettavo v3');
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
    await site.close();
    rmSync(root, {recursive: true, force: true});
  }
});

// The colour of each of `points` ([x, y] in image pixels) of a PNG of the site.
const iconPixels = (page, src, points) => page.evaluate(async ({src, points}) => {
  const image = new Image();
  image.src = src;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  return {width: image.naturalWidth, height: image.naturalHeight,
          pixels: points.map(([x, y]) => [...context.getImageData(x, y, 1, 1).data])};
}, {src, points});

test('the manifest makes the site installable, with its icons and the page\'s colours', async () => {
  const g = await openGame({viewport: {width: 1280, height: 800}});
  try {
    await pollUntil('the service worker', async () => (await workerState(g.page)) === 'activated');
    const cdp = await g.context.newCDPSession(g.page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const data = JSON.parse(manifest.data);
    const texts = await g.page.evaluate(() => window.KETTAVO_TEXTS);
    assert.equal(data.name, texts.title);
    assert.equal(data.short_name, texts.title);
    assert.equal(data.lang, 'ko');
    assert.ok(['standalone', 'fullscreen'].includes(data.display));
    assert.equal(data.orientation, 'landscape');
    // The splash and the bars in the page's own background colour.
    const background = await g.page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;
    assert.equal(rgb(data.background_color), background);
    assert.equal(rgb(data.theme_color), background);
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);

    const sizes = data.icons.map((icon) => `${icon.sizes} ${icon.purpose}`).sort();
    assert.deepEqual(sizes, ['192x192 any', '512x512 any', '512x512 maskable']);
    for (const icon of data.icons) {
      const size = Number(icon.sizes.split('x')[0]);
      // A ring just outside the safe zone a mask may keep (the middle 80 %),
      // and the corners.
      const ring = [];
      for (let a = 0; a < 360; a += 15) {
        const r = size * 0.41;
        ring.push([Math.round(size / 2 + r * Math.cos((a * Math.PI) / 180)),
                   Math.round(size / 2 + r * Math.sin((a * Math.PI) / 180))]);
      }
      const corners = [[0, 0], [size - 1, 0], [0, size - 1], [size - 1, size - 1]];
      const found = await iconPixels(g.page, icon.src, [...corners, ...ring, [size / 2, Math.round(size * 0.3)]]);
      assert.deepEqual([found.width, found.height], [size, size], icon.src);
      const [frame] = found.pixels;
      if (icon.purpose === 'maskable') {
        // Filled to its edges, the picture within the safe zone: everything
        // a mask may cut is the frame's one colour.
        assert.equal(frame[3], 255, 'an opaque corner');
        for (const p of found.pixels.slice(0, -1)) assert.deepEqual(p, frame, icon.src);
        assert.notDeepEqual(found.pixels.at(-1), frame, 'the picture is there');
      } else {
        assert.equal(frame[3], 0, `${icon.src}: rounded, clear corners`);
      }
    }
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});
