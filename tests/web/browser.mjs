// browser.mjs: shared set-up of the browser tests: Debian's chromium driven
// headless by playwright-core, a fresh profile per launch, and helpers that
// read what the game sent the page.
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {createRequire} from 'node:module';
import assert from 'node:assert/strict';

const require = createRequire(import.meta.url);
const {chromium} = require('playwright-core');
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

export const URL = process.env.KETTAVO_URL || 'http://127.0.0.1:8765/';
export const SHOTS = process.env.KETTAVO_SHOTS || tmpdir();

const ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// A browser profile of its own, for tests that open the game in it again.
export const newProfile = () => mkdtempSync(join(tmpdir(), 'kettavo-chromium-'));

// KETTAVO_NO_PAGE_WAKE=1: the page's call of the build's wake function
// (Module._kettavo_wake_loop, which the page looks up on window.Module each
// time it queues an action) does nothing, as on a host page that knows only
// the __mivraGameUi contract. The build keeps its own listeners and its own
// reference to the function; only the page's way to it is cut.
export const NO_PAGE_WAKE = process.env.KETTAVO_NO_PAGE_WAKE === '1';

function cutPageWake() {
  let module;
  const dropped = () => { window.__kettavoWakesDropped = (window.__kettavoWakesDropped || 0) + 1; };
  const cut = (value) => {
    if (value && typeof value === 'object') {
      Object.defineProperty(value, '_kettavo_wake_loop', {configurable: true, get: () => dropped, set() {}});
    }
  };
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set(value) { module = value; cut(value); },
  });
}

// Opens the game in a new browser; returns {context, page, errors, consoleLines, close}.
// recordStates: whether the page keeps every state record it receives (the
// tests read them; players' pages keep none). profile: a profile from
// newProfile() to open (kept on close, for the caller to remove); by default
// a fresh one, removed on close. beforeLoad(context) runs before the page loads.
// url: where the site is served (default: KETTAVO_URL). shown: a function run
// in the page that is true once the game showed its first screen (by default:
// our page holds a state record). waitUntil: the navigation's end that
// page.goto waits for before `shown` (default: the page's load event).
export async function openGame({viewport = {width: 1440, height: 1000}, hasTouch = false,
                                isMobile = false, recordStates = true, profile: given = null,
                                beforeLoad = null, url = URL, waitUntil = 'load',
                                shown = () => window.__kettavoPage && window.__kettavoPage.lastState} = {}) {
  const profile = given || newProfile();
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, args: ARGS, viewport, hasTouch, isMobile,
  });
  if (recordStates) await context.addInitScript(() => { window.__kettavoRecordStates = true; });
  if (NO_PAGE_WAKE) await context.addInitScript(cutPageWake);
  if (beforeLoad) await beforeLoad(context);
  const page = context.pages()[0] || await context.newPage();
  const errors = [];
  const consoleLines = [];
  page.on('console', (msg) => {
    consoleLines.push(msg.text());
    if (msg.type() === 'error') errors.push(msg.text());
  });
  page.on('pageerror', (err) => errors.push(String(err)));
  await page.goto(url, {waitUntil});
  await page.waitForFunction(shown);
  if (NO_PAGE_WAKE) {
    // The run proves nothing unless the page's call really went nowhere.
    const cut = await page.evaluate(() => {
      if (!window.Module || typeof window.Module._kettavo_wake_loop !== 'function') return false;
      const before = window.__kettavoWakesDropped || 0;
      window.Module._kettavo_wake_loop();
      return window.__kettavoWakesDropped === before + 1;
    });
    assert.ok(cut, 'KETTAVO_NO_PAGE_WAKE: the page still reaches the wake function');
  }
  const close = async () => {
    await context.close();
    if (!given) rmSync(profile, {recursive: true, force: true});
  };
  return {context, page, errors, consoleLines, close};
}

export const lastState = (page) => page.evaluate(() => window.__kettavoPage.lastState);

// Waits until the last state record satisfies pred (a function of the record).
export async function waitState(page, pred, timeout = 10000) {
  const start = Date.now();
  for (;;) {
    const s = await lastState(page);
    if (s && pred(s)) return s;
    if (Date.now() - start > timeout) throw new Error('timed out; last state: ' + JSON.stringify(s));
    await page.waitForTimeout(30);
  }
}

// Page coordinates of a point in game pixels (the canvas is scaled to fit).
export async function toPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return {left: b.left, top: b.top, width: b.width, height: b.height};
  });
  return {x: r.left + (x * r.width) / 1440, y: r.top + (y * r.height) / 900};
}

export const blockCenter = (b) => ({x: b.x + b.w / 2, y: b.y + b.h / 2});

// In the choosing phase: the blocks after the prompt are the option labels.
export const optionBlocks = (state) => state.contentBlocks.slice(1);

export async function shot(page, name) {
  await page.screenshot({path: join(SHOTS, name + '.png')});
}

export const STUDY_NOW = '잘 보아 두세요.';
export const PICK_ANSWER = '같은 리듬을 골라 주세요.';
export const studying = (s) => s.hudVisible && s.centerLine === STUDY_NOW;
export const choosing = (s) => s.hudVisible && s.centerLine === PICK_ANSWER && !s.toastText;

// Reads the pattern while it is shown, then ends the study phase with Space
// and returns the index of the option that carries that pattern.
export async function studyAndFindAnswer(page) {
  const study = await waitState(page, studying);
  const pattern = study.contentBlocks[1].text;
  await page.keyboard.press('Space');
  const choice = await waitState(page, choosing);
  const index = optionBlocks(choice).findIndex((b) => b.text === pattern);
  assert.ok(index >= 0, 'the answer is among the options');
  return {choice, index};
}

// Answers the question on screen by keyboard, rightly or not, and waits for the feedback.
export async function answer(page, right) {
  const {index} = await studyAndFindAnswer(page);
  const pick = right ? index : (index + 1) % 4;
  for (let i = 0; i < pick; i++) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Space');
  await waitState(page, (s) => s.toastText !== '');
}

// Answers every question of the current level by keyboard; `right` decides.
export async function playLevel(page, right) {
  for (let q = 0; q < 5; q++) await answer(page, right(q));
}

// Fails when axe-core finds a WCAG 2.2 A or AA violation on the page as it is.
export async function audit(page, name) {
  await page.evaluate(AXE_SOURCE);
  const result = await page.evaluate(() => window.axe.run(document, {
    runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa']},
  }));
  const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
  assert.deepEqual(found, [], name);
}
