#!/usr/bin/env node
// hub_page_bench.mjs: how long the caregivers' page (hub.html) takes, from
// the press of its login button until every player is listed, against a
// facility's database of 50 devices × 2,000 sessions (bench/hub_documents.mjs)
// in pouchdb-server on 127.0.0.1, set up by scripts/facility-setup.py and
// bulk loaded as the devices' pushes would load it. The views' indexes are
// built before the runs are timed, as CouchDB keeps its indexes up to date
// as documents arrive: what is timed is the page's reading, not an index
// being built. Each run is a fresh browser context (no cookie, nothing
// cached), in Debian's headless chromium.
//
//   NODE_PATH=<playwright-core's node_modules> node bench/hub_page_bench.mjs SITE_URL [--runs N]
//     [--devices N] [--sessions N]
//
// Prints one JSON object on stdout; progress goes to stderr.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {createRequire} from 'node:module';
import {CAREGIVER, DATABASE, bulkLoad, call, setUp, startServer} from '../tests/web/hub_server.mjs';
import {facilityDocuments} from './hub_documents.mjs';

const require = createRequire(import.meta.url);
const {chromium} = require('playwright-core');
const ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at >= 0 ? Number(argv[at + 1]) : fallback;
};
const site = argv.find((a) => /^https?:/.test(a));
if (!site) throw new Error('usage: hub_page_bench.mjs SITE_URL [--runs N] [--devices N] [--sessions N]');
const runs = option('--runs', 5);
const devices = option('--devices', 50);
const sessions = option('--sessions', 2000);
const log = (...a) => console.error('hub-page bench:', ...a);
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];

const server = await startServer();
const settings = mkdtempSync(join(tmpdir(), 'kettavo-hub-bench-'));
let browser;
try {
  await setUp(server, {origin: new URL(site).origin, devices: ['device-01'], settingsDir: settings});
  let t = Date.now();
  const docs = facilityDocuments({devices, sessions});
  await bulkLoad(server, docs);
  const loadMs = Date.now() - t;
  log(`${docs.length} documents loaded in ${loadMs} ms; building the views' indexes ...`);
  t = Date.now();
  for (const view of ['players', 'devices', 'sessions_by_player', 'sessions_by_week']) {
    const answer = await call(server, 'GET', `/${DATABASE}/_design/kettavo/_view/${view}?limit=1&reduce=false`);
    if (answer.status !== 200) throw new Error(`${view}: ${answer.status}`);
  }
  const indexMs = Date.now() - t;
  log(`indexes built in ${indexMs} ms; timing ${runs} logins ...`);
  browser = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true, args: ARGS});
  const times = [];
  let players = 0;
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({viewport: {width: 1440, height: 900}});
    const page = await context.newPage();
    await page.goto(new URL('hub.html', site).href);
    await page.fill('#login-url', server.url);
    await page.fill('#login-database', DATABASE);
    await page.fill('#login-user', CAREGIVER.name);
    await page.fill('#login-password', CAREGIVER.password);
    // Timed in the page: from the button's press to the list drawn.
    await page.evaluate(() => {
      window.__hubBench = new Promise((resolve) => {
        document.getElementById('login-button').addEventListener('click', () => {
          const pressed = performance.now();
          const table = document.getElementById('players-table');
          new MutationObserver((changes, observer) => {
            if (table.dataset.ready === 'true') {
              observer.disconnect();
              resolve({ms: performance.now() - pressed, rows: document.querySelectorAll('#players-rows tr').length});
            }
          }).observe(table, {attributes: true});
        }, {capture: true, once: true});
      });
    });
    await page.click('#login-button');
    const result = await page.evaluate(() => window.__hubBench);
    times.push(result.ms);
    players = result.rows;
    log(`run ${run + 1}: ${result.ms.toFixed(0)} ms, ${result.rows} rows listed`);
    await context.close();
  }
  console.log(JSON.stringify({devices, sessions_per_device: sessions, documents: docs.length,
                              players_listed: players, load_ms: loadMs, index_ms: indexMs,
                              login_to_list_ms: {runs: times, median: median(times),
                                                 min: Math.min(...times), max: Math.max(...times)}}));
} finally {
  if (browser) await browser.close();
  await server.stop();
  rmSync(settings, {recursive: true, force: true});
}
