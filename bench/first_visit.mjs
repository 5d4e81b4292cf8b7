#!/usr/bin/env node
// first_visit.mjs: how a cheap tablet on a slow connection meets the browser
// build. Debian's chromium (driven by playwright-core over DevTools) as a
// 1024 × 768 touch tablet, its network held to a 150 ms round trip and
// 1.6 Mbit/s down and its main thread slowed 4 ×, opens the site:
//   first visit   a fresh profile: everything comes over that network;
//   second visit  the same profile in a new browser, the network cut off, so
//                 what the service worker keeps is all there is.
// Each visit gives the time from navigation start to the game's first
// setState on window.__mivraGameUi (when the game can be played), the first
// contentful paint, when the page's menu card first showed its title, the
// layout shift summed over the visit (CLS), the bytes it transferred and,
// before playable, the main thread's longest task and the time its tasks
// held it past 50 ms each (blocking, as Total Blocking Time counts).
// Then Lighthouse (npm lighthouse, its mobile preset, which simulates the
// same tablet) scores the page.
//
//   NODE_PATH=<playwright-core's node_modules> node bench/first_visit.mjs \
//       --lighthouse <lighthouse's node_modules> [--runs N] [--lighthouse-runs N] NAME=URL...
//
// Each NAME=URL is one site (e.g. before=http://127.0.0.1:8001/); their runs
// take turns, so they see the same load. Prints one JSON object on stdout:
//   {NAME: {"first": {...}, "second": {...}, "lighthouse": {...}, "load": [...]}};
// progress goes to stderr.
import {execFile} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {loadavg, tmpdir} from 'node:os';
import {join} from 'node:path';
import {CHROMIUM, openSlowTablet} from './slow_tablet.mjs';
import {promisify} from 'node:util';

const TIMEOUT_MS = 120000;
// Layout shifts are counted this long past the first state record.
const SETTLE_MS = 1500;

function parseArgs(argv) {
  const opts = {runs: 3, lighthouseRuns: 3, lighthouse: null, sites: []};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--runs') opts.runs = Number(argv[++i]);
    else if (a === '--lighthouse-runs') opts.lighthouseRuns = Number(argv[++i]);
    else if (a === '--lighthouse') opts.lighthouse = argv[++i];
    else if (/^[\w-]+=/.test(a)) {
      const at = a.indexOf('=');
      opts.sites.push({name: a.slice(0, at), url: a.slice(at + 1)});
    } else {
      throw new Error(`first_visit: unknown argument ${a}`);
    }
  }
  if (!opts.sites.length || !(opts.runs >= 1) || !(opts.lighthouseRuns >= 0)) {
    throw new Error('usage: first_visit.mjs [--runs N] [--lighthouse DIR] [--lighthouse-runs N] NAME=URL...');
  }
  return opts;
}

// Runs in the page before any of its scripts: notes the first setState, the
// first paint of the menu card's title and every layout shift.
function watchPage() {
  const seen = {playable: null, menuCard: null, shifts: [], longTasks: []};
  window.__benchFirstVisit = seen;
  let ui;
  Object.defineProperty(window, '__mivraGameUi', {
    configurable: true,
    get: () => ui,
    set(value) {
      ui = value;
      if (!value || typeof value.setState !== 'function') return;
      const setState = value.setState;
      value.setState = function (text) {
        if (seen.playable === null) seen.playable = performance.now();
        return setState.apply(this, arguments);
      };
    },
  });
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      if (!e.hadRecentInput) seen.shifts.push({at: e.startTime, value: e.value});
    }
  }).observe({type: 'layout-shift', buffered: true});
  // Main-thread tasks of over 50 ms (what Total Blocking Time counts).
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) seen.longTasks.push({at: e.startTime, ms: e.duration});
  }).observe({type: 'longtask', buffered: true});
  // The card counts once it and its title are laid out with text.
  const check = () => {
    if (seen.menuCard !== null) return;
    const title = document.getElementById('menu-title');
    if (title && title.textContent && title.getClientRects().length) {
      seen.menuCard = performance.now();
      observer.disconnect();
    }
  };
  const observer = new MutationObserver(check);
  observer.observe(document, {subtree: true, childList: true, attributes: true,
                              attributeFilter: ['hidden', 'class'], characterData: true});
}

async function visit(profile, url, {offline}) {
  const {context, page, cdp} = await openSlowTablet(profile, {initScript: watchPage, offline});
  try {
    const errors = [];
    page.on('pageerror', (err) => errors.push(String(err)));
    await page.goto(url, {waitUntil: 'commit', timeout: TIMEOUT_MS});
    // Polled through DevTools' own Runtime.evaluate: playwright's waitForFunction
    // and evaluate first inject its utility script, which on a 4 × slower
    // main thread takes most of a second to compile, in the middle of the visit.
    const read = async (expression) =>
      (await cdp.send('Runtime.evaluate', {expression, returnByValue: true})).result.value;
    const started = Date.now();
    while (!(await read('!!(window.__benchFirstVisit && window.__benchFirstVisit.playable !== null)'))) {
      if (Date.now() - started > TIMEOUT_MS) {
        throw new Error(`no setState within ${TIMEOUT_MS} ms` + (errors.length ? `: ${errors.join(' | ')}` : ''));
      }
      await new Promise((done) => setTimeout(done, 100));
    }
    await new Promise((done) => setTimeout(done, SETTLE_MS));
    const seen = await read(`(() => {
      const s = window.__benchFirstVisit;
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      const before = entries.filter((e) => e.responseEnd <= s.playable);
      return {
        playable: s.playable, menuCard: s.menuCard, fcp: paint ? paint.startTime : null,
        cls: s.shifts.reduce((sum, x) => sum + x.value, 0), shifts: s.shifts,
        bytes: before.reduce((sum, e) => sum + (e.transferSize || 0), 0),
        // The time tasks before playable held the main thread past 50 ms each.
        blocking: s.longTasks.filter((t) => t.at < s.playable)
          .reduce((sum, t) => sum + Math.max(0, t.ms - 50), 0),
        longestTask: s.longTasks.filter((t) => t.at < s.playable)
          .reduce((most, t) => Math.max(most, t.ms), 0),
      };
    })()`);
    if (!offline) {
      // The worker registers after the menu; the second visit needs its cache filled.
      await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready.then(() => true));
    }
    if (errors.length) console.error(`first_visit: page errors: ${errors.join(' | ')}`);
    return seen;
  } finally {
    await context.close();
  }
}

async function lighthouse(modules, url) {
  const cli = join(modules, 'lighthouse', 'cli', 'index.js');
  const out = join(mkdtempSync(join(tmpdir(), 'kettavo-lighthouse-')), 'report.json');
  try {
    await promisify(execFile)(process.execPath, [
      cli, url, '--output=json', `--output-path=${out}`, '--quiet', '--form-factor=mobile',
      '--only-categories=performance,accessibility,best-practices,seo',
      '--chrome-flags=--headless=new --no-sandbox --disable-gpu --no-first-run',
    ], {env: {...process.env, CHROME_PATH: CHROMIUM}, maxBuffer: 1 << 26, timeout: 300000});
    const report = JSON.parse(readFileSync(out, 'utf8'));
    const score = (id) => Math.round(report.categories[id].score * 100);
    const ms = (id) => Math.round(report.audits[id].numericValue);
    const items = (id) => ((report.audits[id].details || {}).items || []).map((i) => i.url.replace(url, ''));
    return {
      performance: score('performance'), accessibility: score('accessibility'),
      best_practices: score('best-practices'), seo: score('seo'),
      fcp_ms: ms('first-contentful-paint'), lcp_ms: ms('largest-contentful-paint'),
      tbt_ms: ms('total-blocking-time'), speed_index_ms: ms('speed-index'),
      cls: Math.round(report.audits['cumulative-layout-shift'].numericValue * 1000) / 1000,
      render_blocking: items('render-blocking-resources'), unused_javascript: items('unused-javascript'),
      failed: Object.values(report.audits)
        .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode === 'binary').map((a) => a.id),
    };
  } finally {
    rmSync(join(out, '..'), {recursive: true, force: true});
  }
}

function median(values) {
  const s = values.filter((v) => v !== null && v !== undefined).sort((a, b) => a - b);
  if (!s.length) return null;
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

const round = (x, digits = 0) => (x === null ? null : Math.round(x * 10 ** digits) / 10 ** digits);

function summary(runs) {
  const out = {runs};
  for (const key of ['playable', 'menuCard', 'fcp', 'cls', 'bytes', 'blocking', 'longestTask']) {
    const values = runs.map((r) => r[key]).filter((v) => v !== null);
    out[key] = values.length
      ? {median: round(median(values), key === 'cls' ? 3 : 0), min: round(Math.min(...values), key === 'cls' ? 3 : 0),
         max: round(Math.max(...values), key === 'cls' ? 3 : 0)}
      : null;
  }
  return out;
}

const opts = parseArgs(process.argv.slice(2));
const results = Object.fromEntries(opts.sites.map((s) => [s.name, {first: [], second: [], lighthouse: [], load: []}]));
for (let i = 0; i < opts.runs; i++) {
  for (const site of opts.sites) {
    const r = results[site.name];
    const load = loadavg()[0];
    const profile = mkdtempSync(join(tmpdir(), 'kettavo-first-visit-'));
    try {
      const first = await visit(profile, site.url, {offline: false});
      const second = await visit(profile, site.url, {offline: true});
      r.first.push(first);
      r.second.push(second);
      r.load.push({start: round(load, 2), end: round(loadavg()[0], 2)});
      console.error(`first_visit: ${site.name} run ${i + 1}/${opts.runs}: playable after ` +
                    `${round(first.playable)} ms (menu card ${round(first.menuCard)}, CLS ${round(first.cls, 3)}, ` +
                    `${first.bytes} B, blocking ${round(first.blocking)}), second visit ${round(second.playable)} ms ` +
                    `(blocking ${round(second.blocking)}); load ${round(load, 2)}`);
    } finally {
      rmSync(profile, {recursive: true, force: true});
    }
  }
}
if (opts.lighthouse) {
  for (let i = 0; i < opts.lighthouseRuns; i++) {
    for (const site of opts.sites) {
      const load = loadavg()[0];
      const lh = await lighthouse(opts.lighthouse, site.url);
      lh.load = {start: round(load, 2), end: round(loadavg()[0], 2)};
      results[site.name].lighthouse.push(lh);
      console.error(`first_visit: ${site.name} lighthouse ${i + 1}/${opts.lighthouseRuns}: ` +
                    `performance ${lh.performance}, accessibility ${lh.accessibility}, best practices ` +
                    `${lh.best_practices}, SEO ${lh.seo}; LCP ${lh.lcp_ms} ms, TBT ${lh.tbt_ms} ms, CLS ${lh.cls}; load ${round(load, 2)}`);
    }
  }
}
const out = {};
for (const [name, r] of Object.entries(results)) {
  const lh = r.lighthouse;
  const lhMedian = (key) => median(lh.map((x) => x[key]));
  out[name] = {
    first: summary(r.first), second: summary(r.second), load: r.load,
    lighthouse: lh.length ? {
      runs: lh,
      median: Object.fromEntries(['performance', 'accessibility', 'best_practices', 'seo', 'fcp_ms', 'lcp_ms',
                                  'tbt_ms', 'speed_index_ms', 'cls'].map((k) => [k, lhMedian(k)])),
    } : null,
  };
}
console.log(JSON.stringify(out));
