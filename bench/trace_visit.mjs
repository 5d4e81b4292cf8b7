#!/usr/bin/env node
// trace_visit.mjs: where a slow tablet's main thread spends a visit, for
// whoever wants to know what to make cheaper before the game is playable.
// The same tablet as first_visit.mjs (1024 × 768 touch, 150 ms round trip,
// 1.6 Mbit/s, 4 × CPU slowdown) makes a first visit on a fresh profile and a
// second with the network cut off, each under a DevTools trace; for each it
// prints the renderer main thread's tasks of 16 ms or more up to the game's
// first setState, each with the events that took most of it.
//
//   NODE_PATH=<playwright-core's node_modules> node bench/trace_visit.mjs URL [--json DIR]
//
// --json keeps each visit's whole trace (first.json, second.json) in DIR for
// chrome://tracing or DevTools' performance panel.
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {openSlowTablet} from './slow_tablet.mjs';

const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.wasm',
                    'disabled-by-default-v8.compile', 'blink', 'blink.user_timing', 'loading', 'toplevel', '__metadata'];
const LONG_MS = 16;
const TIMEOUT_MS = 120000;

function watchPage() {
  let ui;
  window.__traceVisit = {playable: null};
  Object.defineProperty(window, '__mivraGameUi', {
    configurable: true,
    get: () => ui,
    set(value) {
      ui = value;
      if (!value || typeof value.setState !== 'function') return;
      const setState = value.setState;
      value.setState = function () {
        if (window.__traceVisit.playable === null) {
          window.__traceVisit.playable = performance.now();
          performance.mark('kettavo-playable');
        }
        return setState.apply(this, arguments);
      };
    },
  });
}

async function readStream(cdp, handle) {
  let text = '';
  for (;;) {
    const chunk = await cdp.send('IO.read', {handle, size: 1 << 20});
    text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString('utf8') : chunk.data;
    if (chunk.eof) break;
  }
  await cdp.send('IO.close', {handle});
  return JSON.parse(text);
}

async function tracedVisit(profile, url, offline) {
  const {context, page, cdp} = await openSlowTablet(profile, {initScript: watchPage, offline});
  try {
    const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.start', {transferMode: 'ReturnAsStream',
                                     traceConfig: {includedCategories: CATEGORIES}});
    await page.goto(url, {waitUntil: 'commit', timeout: TIMEOUT_MS});
    const read = async (expression) =>
      (await cdp.send('Runtime.evaluate', {expression, returnByValue: true})).result.value;
    const started = Date.now();
    while (!(await read('!!(window.__traceVisit && window.__traceVisit.playable !== null)'))) {
      if (Date.now() - started > TIMEOUT_MS) throw new Error('no setState');
      await new Promise((r) => setTimeout(r, 100));
    }
    const playable = await read('window.__traceVisit.playable');
    await new Promise((r) => setTimeout(r, 500));
    await cdp.send('Tracing.end');
    const {stream} = await done;
    const trace = await readStream(cdp, stream);
    if (!offline) {
      await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready.then(() => true));
    }
    return {trace, playable};
  } finally {
    await context.close();
  }
}

// The renderer main thread's long tasks up to the playable mark.
function summarise(trace) {
  const events = trace.traceEvents || trace;
  const threads = events.filter((e) => e.name === 'thread_name' && e.args && e.args.name === 'CrRendererMain');
  const mark = events.find((e) => e.name === 'kettavo-playable');
  const nav = events.find((e) => e.name === 'navigationStart' ||
                                 (e.name === 'TracingStartedInBrowser'));
  if (!mark) return {error: 'no playable mark in the trace'};
  const main = threads.find((t) => t.pid === mark.pid) || threads[0];
  const origin = (events.find((e) => e.name === 'navigationStart' && e.pid === main.pid) || nav || mark).ts;
  const onMain = events.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === 'X' &&
                                      e.ts <= mark.ts);
  const tasks = onMain.filter((e) => e.name === 'RunTask' && e.dur >= LONG_MS * 1000);
  let busy = 0;
  for (const e of onMain) if (e.name === 'RunTask') busy += e.dur;
  const out = {playable_ms: Math.round((mark.ts - origin) / 1000), main_busy_ms: Math.round(busy / 1000),
               long_tasks: []};
  for (const task of tasks) {
    const inside = onMain.filter((e) => e !== task && e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur &&
                                        e.name !== 'RunTask' && e.dur >= 2000);
    const byName = new Map();
    for (const e of inside) {
      const key = e.name + (e.args && e.args.data && e.args.data.url ? ' ' + e.args.data.url.replace(/^.*\//, '') :
                            e.args && e.args.data && e.args.data.functionName ? ' ' + e.args.data.functionName :
                            e.args && e.args.data && e.args.data.type ? ' ' + e.args.data.type : '');
      byName.set(key, Math.max(byName.get(key) || 0, e.dur));
    }
    const top = [...byName].sort((a, b) => b[1] - a[1]).slice(0, 6)
      .map(([name, dur]) => `${name} ${Math.round(dur / 1000)}`);
    out.long_tasks.push({at_ms: Math.round((task.ts - origin) / 1000), ms: Math.round(task.dur / 1000), top});
  }
  return out;
}

const url = process.argv[2];
const jsonAt = process.argv.indexOf('--json');
const keep = jsonAt > 0 ? process.argv[jsonAt + 1] : null;
if (!url) throw new Error('usage: trace_visit.mjs URL [--json DIR]');
const profile = mkdtempSync(join(tmpdir(), 'kettavo-trace-visit-'));
try {
  for (const [name, offline] of [['first', false], ['second', true]]) {
    const {trace, playable} = await tracedVisit(profile, url, offline);
    if (keep) writeFileSync(join(keep, `${name}.json`), JSON.stringify(trace));
    const summary = summarise(trace);
    summary.playable_page_ms = Math.round(playable);
    console.log(JSON.stringify({visit: name, ...summary}, null, 1));
  }
} finally {
  rmSync(profile, {recursive: true, force: true});
}
