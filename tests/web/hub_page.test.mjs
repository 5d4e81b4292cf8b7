// hub_page.test.mjs: the caregivers' page (hub.html) against pouchdb-server
// on 127.0.0.1, set up by scripts/facility-setup.py for the site's origin
// and filled by two devices (a Linux PC and a tablet's browser) with one
// player's sessions, a second player's and the guests': logging in (and
// what a wrong password, a server that is down and a missing database say),
// the #hub= link, the list, one player's table and chart across both
// devices, both CSV downloads byte for byte, the keyboard, axe, and
// screenshots at three sizes.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {createRequire} from 'node:module';
import {URL as SITE_URL, SHOTS, audit} from './browser.mjs';
import {CAREGIVER, COLUMNS, HEADER, bulkLoad, csvLine, deviceDocument, playerDocument,
        sessionDocument, setUp, startServer} from './hub_server.mjs';

const require = createRequire(import.meta.url);
const {chromium} = require('playwright-core');
const ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const PAGE = new URL('hub.html', SITE_URL).href;

const PC = {id: '3f9a0c4d5e6b7a81', name: '사무실 PC', platform: 'linux'};
const TABLET = {id: 'b7c6d5e4f3a29180', name: '태블릿 3', platform: 'web'};
const KIM = {key: '0f1e2d3c4b5a6978', name: '김영희'};
// A name with a comma and quotes: the file of everyone's must quote it.
const PARK = {key: 'a1b2c3d4e5f60718', name: '박, "철수"'};

const pad = (n) => String(n).padStart(2, '0');
// A local time as a device writes it (the browser here reads the same zone).
const local = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T` +
                     `${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
const now = new Date();
const monday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - ((now.getDay() + 6) % 7), 9, 0, 0);
const at = (weeksBefore, minutes) => new Date(monday.getTime() - weeksBefore * 7 * 86400000 + minutes * 60000);

function row(start, correct, wrong, status = 'completed') {
  const duration = 300 + correct;
  return {game: 'vorlix_64_rhythm_memory', status, started_at: local(start),
          ended_at: local(new Date(start.getTime() + duration * 1000)), duration_seconds: duration,
          language: 'ko', levels_cleared: 0, correct_actions: correct, wrong_actions: wrong,
          hints_used: 0, restarts: 0, score: correct};
}

// Kim: four sessions this week (two on each device, one of them at the same
// second on both), three in the weeks before, one stopped; Park on the PC
// only, three weeks ago; a guest on the tablet this week.
const SESSIONS = [
  [PC, KIM, row(at(0, 0), 80, 20)],
  [TABLET, KIM, row(at(0, 0), 70, 30)],
  [TABLET, KIM, row(at(0, 60), 90, 10)],
  [PC, KIM, row(at(0, 120), 5, 3, 'stopped')],
  [PC, KIM, row(at(1, 0), 60, 40)],
  [TABLET, KIM, row(at(2, 30), 50, 50)],
  [PC, KIM, row(at(5, 0), 40, 60)],
  [PC, PARK, row(at(3, 0), 75, 25)],
  [TABLET, null, row(at(0, 30), 4, 2, 'stopped')],
];

let server;
let settingsDir;
let browser;
before(async () => {
  server = await startServer();
  settingsDir = mkdtempSync(join(tmpdir(), 'kettavo-hub-settings-'));
  await setUp(server, {origin: new URL(SITE_URL).origin, settingsDir});
  // Each device writes its own documents, as its user.
  const deviceUser = (name) => ({name, password: JSON.parse(
    readFileSync(join(settingsDir, `${name}.kettavo-hub.json`), 'utf8')).password});
  for (const [device, user] of [[PC, deviceUser('device-01')], [TABLET, deviceUser('device-02')]]) {
    const docs = SESSIONS.filter(([d]) => d === device).map(([d, p, r]) => sessionDocument(r, d, p));
    docs.push(playerDocument(KIM.key, KIM.name), playerDocument(PARK.key, PARK.name),
              deviceDocument(device, local(now)));
    if (device === TABLET) docs.splice(docs.length - 3, 2);  // the players list came from the PC
    await bulkLoad(server, docs, user);
  }
  browser = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true, args: ARGS});
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
  if (settingsDir) rmSync(settingsDir, {recursive: true, force: true});
});

async function openPage(viewport = {width: 1440, height: 900}, url = PAGE) {
  const context = await browser.newContext({viewport, acceptDownloads: true,
                                            isMobile: viewport.width < 600, hasTouch: viewport.width < 600});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  return {context, page, errors};
}
const texts = (page) => page.evaluate(() => window.KETTAVO_TEXTS);

async function logIn(page, {url = server.url, database = 'kettavo', user = CAREGIVER.name,
                            password = CAREGIVER.password} = {}) {
  await page.fill('#login-url', url);
  await page.fill('#login-database', database);
  await page.fill('#login-user', user);
  await page.fill('#login-password', password);
  await page.click('#login-button');
}
const listed = (page) => page.waitForSelector('#players-table[data-ready="true"]');

async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return {name: file.suggestedFilename(), bytes: readFileSync(await file.path())};
}

const kimRows = SESSIONS.filter(([, p]) => p === KIM)
  .sort(([da, , a], [db, , b]) => (a.started_at === b.started_at ? (da.id < db.id ? -1 : 1)
    : a.started_at < b.started_at ? -1 : 1));

test('a caregiver logs in and sees every player, one player across both devices, and downloads both files',
     {timeout: 120000}, async () => {
  const {context, page, errors} = await openPage();
  try {
    const t = await texts(page);
    await audit(page, 'the login');
    await page.screenshot({path: join(SHOTS, 'hub-login-1440.png')});
    await logIn(page);
    await listed(page);
    // The password is gone from the form once logged in.
    assert.equal(await page.inputValue('#login-password'), '');

    const rows = await page.$$eval('#players-rows tr', (trs) => trs.map((tr) => ({
      key: tr.dataset.key, name: tr.querySelector('button').textContent,
      last: tr.querySelector('.last').textContent, week: tr.querySelector('.week').textContent,
      trend: tr.querySelector('svg').getAttribute('aria-label'),
      points: [...tr.querySelectorAll('svg .share-point')].map((c) => Number(c.dataset.percent)),
    })));
    const when = (s) => t.records_date.replace('{year}', s.slice(0, 4)).replace('{month}', Number(s.slice(5, 7)))
      .replace('{day}', Number(s.slice(8, 10))).replace('{hour}', s.slice(11, 13)).replace('{minute}', s.slice(14, 16));
    assert.deepEqual(rows.map((r) => [r.key, r.name, r.last, r.week]), [
      [KIM.key, KIM.name, when(local(at(0, 120))), '4번'],
      [PARK.key, PARK.name, when(local(at(3, 0))), '0번'],
      ['guest', t.hub_page_guests, when(local(at(0, 30))), '1번'],
    ]);
    // Kim's weeks, oldest first: 40 %, 50 %, 60 %, then this week's
    // 245 right of 308 answers on both devices (80 %).
    assert.deepEqual(rows[0].points, [40, 50, 60, 80]);
    assert.match(rows[0].trend, /^주별 맞힌 비율: .*80%$/);
    assert.equal(await page.textContent('#players-message'), '참여자 2명');
    await audit(page, 'the players list');
    await page.screenshot({path: join(SHOTS, 'hub-players-1440.png'), fullPage: true});

    // Kim's sessions from both devices, newest first, with the device named.
    await page.click(`#players-rows tr[data-key="${KIM.key}"] button`);
    await page.waitForSelector('#player-table:not([hidden])');
    assert.equal(await page.textContent('#player-title'), `${KIM.name} 님의 게임 기록`);
    const table = await page.$$eval('#player-rows tr', (trs) => trs.map((tr) =>
      [...tr.children].map((c) => c.textContent)));
    assert.deepEqual(table.map((r) => [r[0], r[1], r[4], r[5]]), kimRows.slice().reverse().map(([d, , r]) =>
      [when(r.started_at), d.name, String(r.correct_actions), String(r.wrong_actions)]));
    assert.deepEqual(new Set(table.map((r) => r[1])), new Set([PC.name, TABLET.name]));
    // The chart: one bar per session, its parts the answers.
    const bars = await page.$$eval('#player-chart-box .answers-bar', (gs) => gs.map((g) =>
      [...g.querySelectorAll('rect')].map((r) => Number(r.dataset.count))));
    assert.deepEqual(bars, kimRows.map(([, , r]) => [r.correct_actions, r.wrong_actions]));
    await audit(page, 'a player\'s records');
    await page.screenshot({path: join(SHOTS, 'hub-player-1440.png'), fullPage: true});

    // Kim's file: the device's header and twelve columns, from both devices by start.
    const one = await download(page, '#download-player');
    assert.equal(one.name, `${KIM.name}_vorlix_64_rhythm_memory_sessions.csv`);
    const expectedOne = HEADER + '\r\n' + kimRows.map(([, , r]) => csvLine(r) + '\r\n').join('');
    assert.equal(one.bytes.toString('utf8'), expectedOne);
    assert.ok(one.bytes.equals(Buffer.from(expectedOne, 'utf8')));

    // Back with Escape, to Kim's button.
    await page.keyboard.press('Escape');
    await page.waitForSelector('#players:not([hidden])');
    assert.equal(await page.evaluate(() => document.activeElement.closest('tr').dataset.key), KIM.key);

    // Everyone's: player and device in front, by player key, start and device.
    const all = await download(page, '#download-all');
    assert.equal(all.name, 'vorlix_64_rhythm_memory_all_players_sessions.csv');
    const field = (v) => (/[",\r\n]/.test(v) ? '"' + v.replace(/"/g, '""') + '"' : v);
    const everyone = SESSIONS.map(([d, p, r]) => ({key: p ? p.key : 'guest', name: p ? p.name : '손님', d, r}))
      .sort((a, b) => (a.key !== b.key ? (a.key < b.key ? -1 : 1)
        : a.r.started_at !== b.r.started_at ? (a.r.started_at < b.r.started_at ? -1 : 1)
          : a.d.id < b.d.id ? -1 : 1));
    const expectedAll = 'player_key,player_name,device_id,device_name,' + HEADER + '\r\n' +
      everyone.map((e) => [e.key, field(e.name), e.d.id, field(e.d.name)].join(',') + ',' + csvLine(e.r) + '\r\n').join('');
    assert.ok(all.bytes.equals(Buffer.from(expectedAll, 'utf8')), all.bytes.toString('utf8'));
    assert.ok(expectedAll.includes('"박, ""철수"""'));
    assert.equal(COLUMNS.length, 12);

    // Logging out ends the session on the server too.
    await page.click('#hub-logout');
    assert.equal(await page.textContent('#login-message'), t.hub_page_logged_out);
    const session = await page.evaluate(async (url) =>
      (await (await fetch(url + '/_session', {credentials: 'include'})).json()).userCtx.name, server.url);
    assert.equal(session, null);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('what goes wrong is said in plain words, and the #hub= link fills the server in', {timeout: 60000}, async () => {
  const settings = {url: server.url, database: 'kettavo', user: 'device-01', password: 'not-for-this-page'};
  const link = PAGE + '#hub=' + Buffer.from(JSON.stringify(settings)).toString('base64url');
  const {context, page} = await openPage({width: 1024, height: 768}, link);
  try {
    const t = await texts(page);
    // Read, and gone from the address; the device's password not taken.
    assert.equal(await page.inputValue('#login-url'), server.url);
    assert.equal(await page.inputValue('#login-database'), 'kettavo');
    assert.equal(await page.inputValue('#login-user'), '');
    assert.equal(await page.inputValue('#login-password'), '');
    assert.equal(new URL(page.url()).hash, '');

    const message = () => page.textContent('#login-message');
    const tries = [
      [{password: 'wrong'}, t.hub_error_password],
      [{database: 'nothing-here'}, t.hub_error_database],
      [{url: 'http://127.0.0.1:1'}, t.hub_error_unreachable],
      [{url: 'http://server.example:5984'}, t.hub_error_https],
      [{url: 'not an address'}, t.hub_error_address],
      [{user: ''}, t.hub_error_missing.replace('{name}', t.hub_page_user_label)],
    ];
    for (const [change, expected] of tries) {
      await logIn(page, change);
      await page.waitForFunction((e) => document.getElementById('login-message').textContent === e, expected);
      assert.equal(await message(), expected);
      assert.equal(await page.isVisible('#players'), false);
    }
    await audit(page, 'a login refused');
    await page.screenshot({path: join(SHOTS, 'hub-login-refused-1024.png')});

    // From the keyboard alone: the form, then a player, then back.
    await logIn(page, {password: ''});
    await page.focus('#login-password');
    await page.keyboard.type(CAREGIVER.password);
    await page.keyboard.press('Enter');
    await listed(page);
    await page.screenshot({path: join(SHOTS, 'hub-players-1024.png'), fullPage: true});
    await page.keyboard.press('Tab');  // the everyone's download
    await page.keyboard.press('Tab');  // the first player
    await page.keyboard.press('Enter');
    await page.waitForSelector('#player-table:not([hidden])');
    assert.equal(await page.textContent('#player-title'), `${KIM.name} 님의 게임 기록`);
    await page.screenshot({path: join(SHOTS, 'hub-player-1024.png'), fullPage: true});
  } finally {
    await context.close();
  }
});

test('on a phone the list and a player\'s sessions read as cards', {timeout: 60000}, async () => {
  const {context, page} = await openPage({width: 390, height: 844});
  try {
    await audit(page, 'the login on a phone');
    await logIn(page);
    await listed(page);
    await audit(page, 'the players list on a phone');
    await page.screenshot({path: join(SHOTS, 'hub-players-phone.png'), fullPage: true});
    // Nothing runs past the screen's width (what does is named).
    const fits = async () => assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('body *')]
      .filter((e) => e.getBoundingClientRect().right > 390.5)
      .map((e) => `${e.tagName}.${e.getAttribute('class')} ${Math.round(e.getBoundingClientRect().right)}`)), []);
    await fits();
    await page.click(`#players-rows tr[data-key="${KIM.key}"] button`);
    await page.waitForSelector('#player-table:not([hidden])');
    await fits();
    await audit(page, 'a player\'s records on a phone');
    await page.screenshot({path: join(SHOTS, 'hub-player-phone.png'), fullPage: true});
  } finally {
    await context.close();
  }
});
