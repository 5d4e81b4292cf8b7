// hub_sync.test.mjs: the browser build sending its records to a facility's
// server (pouchdb-server on loopback, tests/web/hub_sync_server.mjs): two browser
// profiles set up by a #hub= link, whose rows arrive once each and whose
// players meet; the server down while rows are stored, then back; the
// connection cut in the middle of a push; a device started offline; the same
// rows pushed again from an emptied local copy; the caregivers' form with
// what it says of each wrong setting, its QR code and its accessibility;
// and a plain device that never downloads PouchDB.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {openGame, newProfile, shot, audit, answer, waitState, URL} from './browser.mjs';
import {startHub, CAREGIVER, DATABASE} from './hub_sync_server.mjs';
import {rmSync} from 'node:fs';

const HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
               'correct_actions,wrong_actions,hints_used,restarts,score\r\n';
const line = (day, correct = 7) => `vorlix_64_rhythm_memory,completed,2026-12-${String(day).padStart(2, '0')}` +
  `T09:00:05,2026-12-${String(day).padStart(2, '0')}T09:12:41,756,ko,0,${correct},3,0,0,${correct}\r\n`;
const linkTo = (settings) => URL + '#hub=' + Buffer.from(JSON.stringify(settings)).toString('base64url');
const BUNDLES = /kettavo-hub-(sync|qr)\.js/;

let hub;
before(async () => { hub = await startHub(); });
after(async () => { if (hub) await hub.stop(); });

// Appends rows to a stored log as the game does (one store write after a frame).
function storeRows(page, lines, playerKey = '') {
  return page.evaluate(async ({text, header, playerKey}) => {
    const enc = new TextEncoder();
    const name = window.KettavoPlayers.logNameOf(playerKey);
    window.kettavoRecords._queue({kind: 'append', name, bytes: enc.encode(text), header: enc.encode(header)});
    await window.kettavoRecords._commit();
  }, {text: lines.join(''), header: HEADER, playerKey});
}

const addPlayer = (page, name) => page.evaluate(async (name) => {
  let key = null;
  await window.kettavoPlayerList.change((roster) => (key = roster.add(name)));
  return key;
}, name);

const hubStatus = (page) => page.evaluate(() => window.kettavoHub.status);
const deviceId = (page) => page.evaluate(() => window.kettavoHubLink.deviceId());

// The server's session documents of one device, waited for until there are `count`.
async function arrived(device, count, timeout = 20000) {
  const start = Date.now();
  for (;;) {
    const docs = (await hub.documents('session')).filter((d) => d.device.id === device);
    if (docs.length >= count || Date.now() - start > timeout) return docs;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

const openLinked = (settings, options = {}) => openGame({url: linkTo(settings), ...options}).then(async (g) => {
  await g.page.evaluate(() => window.kettavoHub.started);
  return g;
});

test('two profiles set up by a link: the link leaves the address, rows arrive once each, players meet', async () => {
  const a = await openLinked(hub.settings({device_name: '태블릿 1'}));
  const b = await openLinked(hub.settings());
  try {
    for (const g of [a, b]) {
      assert.equal(await g.page.evaluate(() => location.href), URL, 'the link is out of the address at once');
      assert.equal((await g.page.evaluate(() => window.kettavoHub.settings)).user, hub.settings().user);
    }
    // Kept in the profile's store: a plain visit later is still connected.
    const ids = [await deviceId(a.page), await deviceId(b.page)];
    assert.match(ids[0], /^[0-9a-f]{16}$/);
    assert.notEqual(ids[0], ids[1], 'each profile its own device');

    const key = await addPlayer(a.page, '김영희');
    await storeRows(a.page, [line(1), line(2), line(3)]);
    await storeRows(a.page, [line(4), line(5)], key);
    // The same row (the same line) on the other device is that device's own document.
    await storeRows(b.page, [line(1), line(6)]);
    const fromA = await arrived(ids[0], 5);
    const fromB = await arrived(ids[1], 2);
    assert.equal(fromA.length, 5);
    assert.equal(fromB.length, 2);
    assert.deepEqual(fromA.filter((d) => d.player.key === key).map((d) => d.started_at).sort(),
                     ['2026-12-04T09:00:05', '2026-12-05T09:00:05']);
    assert.equal(fromA.find((d) => d.player.key === key).player.name, '김영희');
    assert.equal(fromA.find((d) => d.player.key === 'guest').device.name, '태블릿 1');
    assert.equal(fromB[0].device.name, ids[1], 'no name given: the device is named by its id');

    // The player set up on one profile is on the other; a rename follows back.
    await b.page.waitForFunction((key) => window.kettavoPlayerList.roster.find(key), key, {timeout: 15000});
    assert.equal(await b.page.evaluate((key) => window.kettavoPlayerList.roster.find(key).name, key), '김영희');
    await b.page.evaluate(async (key) => {
      // A second later than the entry's change, so the rename is the newer one.
      await new Promise((resolve) => setTimeout(resolve, 1100));
      await window.kettavoPlayerList.change((roster) => roster.rename(key, '김영희 어르신'));
    }, key);
    await a.page.waitForFunction((key) => window.kettavoPlayerList.roster.find(key).name === '김영희 어르신',
                                 key, {timeout: 15000});

    // Each device's document says it has sent everything; the records view says so too.
    await a.page.waitForFunction(() => window.kettavoHub.status.state === 'synced' &&
                                 window.kettavoHub.status.waiting === 0);
    const devices = await hub.documents('device');
    const mine = devices.find((d) => d.id === ids[0]);
    assert.equal(mine.waiting, 0);
    assert.match(mine.last_sync, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
    await a.page.click('#menu-records');
    const texts = await a.page.evaluate(() => window.KETTAVO_TEXTS);
    const said = await a.page.locator('#hub-status').textContent();
    assert.ok(said.includes(texts.hub_status_all_sent), said);
    assert.ok(said.startsWith(texts.hub_status_last.split('{')[0]), said);

    // Nothing doubled once the dust settles.
    await a.page.waitForTimeout(1000);
    const all = await hub.documents('session');
    assert.equal(all.length, new Set(all.map((d) => d._id)).size);
    assert.equal(all.filter((d) => ids.includes(d.device.id)).length, 7);
  } finally {
    await a.close();
    await b.close();
  }
});

test('the server down while sessions are played, then back: they arrive once; cut mid-push, or pushed again, the same', async () => {
  const profile = newProfile();
  let g = await openLinked(hub.settings({device_name: '태블릿 2'}), {profile});
  try {
    const id = await deviceId(g.page);
    await g.page.waitForFunction(() => window.kettavoHub.status.state === 'synced');
    await hub.cut();
    await storeRows(g.page, [line(10)]);
    await storeRows(g.page, [line(11), line(12)]);
    // And one played through the game: an answer, then left (a stopped row).
    await g.page.keyboard.press('Space');
    await answer(g.page, true);
    await g.page.keyboard.press('Escape');
    await waitState(g.page, (s) => s.menuVisible);
    await g.page.waitForFunction(() => window.kettavoHub.status.state === 'retrying' &&
                                 window.kettavoHub.status.waiting === 4, null, {timeout: 15000});
    await g.page.click('#menu-records');
    const texts = await g.page.evaluate(() => window.KETTAVO_TEXTS);
    const said = await g.page.locator('#hub-status').textContent();
    assert.ok(said.includes(texts.hub_status_waiting.replace('{count}', '4')), said);
    assert.ok(said.includes(texts.hub_status_retrying), said);
    await shot(g.page, 'hub-status-retrying');
    assert.equal((await arrived(id, 3, 0)).length, 0);

    await g.page.keyboard.press('Escape');
    await hub.restore();
    const docs = await arrived(id, 4, 30000);
    assert.equal(docs.length, 4);
    assert.deepEqual(docs.filter((d) => d.started_at.startsWith('2026-12-')).map((d) => d.started_at).sort(),
                     ['2026-12-10T09:00:05', '2026-12-11T09:00:05', '2026-12-12T09:00:05']);
    const played = docs.find((d) => !d.started_at.startsWith('2026-12-'));
    assert.deepEqual([played.status, played.correct_actions, played.wrong_actions], ['stopped', 1, 0]);
    await g.page.waitForFunction(() => window.kettavoHub.status.state === 'synced' &&
                                 window.kettavoHub.status.waiting === 0, null, {timeout: 15000});

    // The connection cut in the middle of a push of 400 rows (150 kB into
    // the 270 kB it sends), then back: each row arrives once.
    const many = Array.from({length: 400}, (_, i) => line(1 + (i % 28), 100 + i));
    const cutting = hub.cutAfter(150000);
    await storeRows(g.page, many);
    await cutting;
    const before = (await arrived(id, 0, 0)).length;
    assert.ok(before < 404, 'cut before the push was through: ' + before);
    await hub.restore();
    const all = await arrived(id, 404, 30000);
    assert.equal(all.length, 404);
    assert.equal(new Set(all.map((d) => d._id)).size, 404);

    // The local copy lost (a cleared site cache, say): every row is pushed
    // again from the logs, and the server still holds each once, with no
    // second revision in conflict.
    await g.page.evaluate(async () => {
      await window.kettavoHubSync.stop();
      await new Promise((resolve, reject) => {
        const req = indexedDB.deleteDatabase('_pouch_kettavo-hub');
        req.onsuccess = resolve;
        req.onerror = () => reject(req.error);
      });
    });
    await g.close();
    g = await openGame({profile});
    await g.page.evaluate(() => window.kettavoHub.started);
    await g.page.waitForFunction(() => window.kettavoHub.status.state === 'synced', null, {timeout: 15000});
    const again = await arrived(id, 404, 0);
    assert.equal(again.length, 404);
    for (const doc of again) {
      const r = await hub.request('GET', `/${DATABASE}/${encodeURIComponent(doc._id)}?conflicts=true`);
      assert.equal(r.json._conflicts, undefined, doc._id);
    }
  } finally {
    await hub.restore().catch(() => {});  // up for the next test, whatever failed here
    await g.close();
    rmSync(profile, {recursive: true, force: true});
  }
});

test('a connected device started with no network plays offline, and sends once the network is back', async () => {
  const g = await openLinked(hub.settings());
  const {page, context} = g;
  try {
    const id = await deviceId(page);
    await page.waitForFunction(() => window.kettavoHub.status.state === 'synced');
    // Served by the service worker from here on.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => navigator.serviceWorker.controller && window.__kettavoPage.lastState);
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.__kettavoPage.lastState);
    await page.evaluate(() => window.kettavoHub.started);
    await page.waitForFunction(() => window.kettavoHub.status.state === 'retrying');
    await storeRows(page, [line(25), line(26)]);
    await context.setOffline(false);
    assert.equal((await arrived(id, 2, 20000)).length, 2);
  } finally {
    await g.close();
  }
});

// Opens the caregivers' area (held two seconds, as a caregiver does) and its server form.
async function openForm(page) {
  await page.click('#menu-records');
  const box = await page.locator('#caregiver-open').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.waitForTimeout(2300);
  await page.mouse.up();
  await page.waitForFunction(() => !document.getElementById('caregivers').hidden);
  await page.click('#hub-open');
}

async function fill(page, settings) {
  for (const name of ['url', 'database', 'user', 'password', 'device_name']) {
    await page.fill('#hub-' + name, settings[name] || '');
  }
}

async function checkSays(page, settings) {
  await fill(page, settings);
  await page.click('#hub-check');
  await page.waitForFunction(() => {
    const said = document.getElementById('hub-message').textContent;
    return said && said !== window.KETTAVO_TEXTS.hub_checking;
  });
  return page.locator('#hub-message').textContent();
}

test('the form says what is wrong, keeps the rows until it is right, shows the next tablet\'s QR code', async () => {
  const g = await openGame({viewport: {width: 1440, height: 900}});
  const {page} = g;
  try {
    const texts = await page.evaluate(() => window.KETTAVO_TEXTS);
    const id = await deviceId(page);
    await storeRows(page, [line(20), line(21)]);
    await openForm(page);
    assert.equal(await page.locator('#hub-fingerprint').count(), 0, 'a browser trusts certificates through the system');
    const good = hub.settings({device_name: '거실 태블릿'});
    const closed = 'http://127.0.0.1:9';  // nothing listens there
    const cases = [
      [{...good, password: 'wrong'}, texts.hub_error_password],
      [{...good, database: 'nothing-here'}, texts.hub_error_database],
      [{...good, user: CAREGIVER.user, password: CAREGIVER.password}, texts.hub_error_forbidden],
      [{...good, url: closed}, texts.hub_error_unreachable],
      [{...good, url: 'http://192.0.2.7:5984'}, texts.hub_error_https],
      [{...good, url: 'server without scheme'}, texts.hub_error_address],
      [{...good, database: ''}, texts.hub_error_missing.replace('{name}', texts.hub_database_label)],
    ];
    await shot(page, 'hub-form-open');
    for (const [settings, expected] of cases) {
      assert.equal(await checkSays(page, settings), expected, JSON.stringify(settings));
      if (expected === texts.hub_error_password) await shot(page, 'hub-form-wrong-password');
    }
    // Saved with the wrong password: the status says it retries, the rows stay here.
    await fill(page, {...good, password: 'wrong'});
    await page.click('#hub-save');
    await page.waitForFunction(() => window.kettavoHub.status.state === 'retrying', null, {timeout: 15000});
    assert.ok((await page.locator('#hub-status').textContent()).includes(texts.hub_error_password));
    assert.equal((await arrived(id, 1, 0)).length, 0);
    const kept = await page.evaluate(async () =>
      new TextDecoder().decode(await window.kettavoRecords.readLog()).split('\r\n').length - 2);
    assert.equal(kept, 2);

    assert.equal(await checkSays(page, good), texts.hub_ok);
    await page.click('#hub-save');
    await page.waitForFunction((saved) => document.getElementById('hub-message').textContent === saved,
                               texts.hub_saved);
    assert.equal((await arrived(id, 2)).length, 2);
    await page.waitForSelector('#hub-qr svg');
    // The QR code's link sets up the next tablet: the same server and user, no device name.
    const linked = await page.evaluate(() => {
      const link = window.kettavoHubLink.linkOf(window.kettavoHub.settings);
      return JSON.parse(window.kettavoHubLink.fromBase64url(link.split('#hub=')[1]));
    });
    assert.deepEqual(linked, {url: good.url, database: good.database, user: good.user, password: good.password});
    assert.equal(await page.evaluate(() => document.querySelector('#hub-qr svg').dataset.modules > 20), true);
    await audit(page, 'the caregivers\' area with the server form and its QR code');

    for (const [name, size, touch] of [['desktop', {width: 1440, height: 900}, false],
      ['tablet', {width: 1024, height: 768}, true], ['phone', {width: 844, height: 390}, true]]) {
      await page.setViewportSize(size);
      await page.locator('#hub-form').scrollIntoViewIfNeeded();
      await shot(page, `hub-form-${name}`);
      await page.locator('#hub-qr').scrollIntoViewIfNeeded();
      await shot(page, `hub-qr-${name}${touch ? '-touch' : ''}`);
    }

    // Disconnected: the status says the records stay here alone, the rows stay.
    await page.click('#hub-disconnect');
    await page.waitForFunction((said) => document.getElementById('hub-message').textContent === said,
                               texts.hub_disconnected);
    assert.equal(await page.evaluate(() => window.kettavoHubLink.loadSettings()), null);
    assert.equal(await page.locator('#hub-status').textContent(), texts.hub_status_off);
  } finally {
    await g.close();
  }
});

test('a device without a server downloads no PouchDB, nor the QR code maker until the form is opened', async () => {
  const asked = [];
  // Its link was refused (a password in clear to another computer): taken
  // out of the address all the same, and nothing kept.
  const refused = linkTo({url: 'http://192.0.2.7:5984', database: 'kettavo', user: 'd', password: 'secret'});
  const g = await openGame({url: refused, beforeLoad: (context) => context.on('request', (r) => asked.push(r.url()))});
  const {page} = g;
  try {
    await page.evaluate(() => window.kettavoHub.started);
    assert.equal(await page.evaluate(() => location.href), URL);
    assert.equal(await page.evaluate(() => window.kettavoHubLink.loadSettings()), null);
    assert.equal(await page.evaluate(() => window.kettavoHubLink.given.password), 'secret');
    // The service worker's downloads too: neither bundle is among its files.
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.ready);
    await page.waitForTimeout(1500);
    assert.deepEqual(asked.filter((u) => BUNDLES.test(u)), []);
    const worker = await (await fetch(URL + 'kettavo-sw.js')).text();
    assert.ok(worker.includes('"kettavo-hub.js"') && !BUNDLES.test(worker));
    assert.equal(await page.evaluate(() => typeof window.kettavoHubSync), 'undefined');
    const texts = await page.evaluate(() => window.KETTAVO_TEXTS);
    await page.click('#menu-records');
    assert.equal(await page.locator('#hub-status').textContent(), texts.hub_status_off);
    await page.keyboard.press('Escape');
    await openForm(page);
    await page.waitForFunction(() => document.getElementById('hub-form').hidden === false);
    await page.waitForTimeout(300);
    // No settings yet: not even the QR code maker is needed, and the sending never.
    assert.deepEqual(asked.filter((u) => BUNDLES.test(u)), []);
  } finally {
    await g.close();
  }
});
