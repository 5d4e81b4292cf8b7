// chooser_screens.test.mjs: "who plays?" with 1, 6 and 30 players on a
// desktop screen, a small laptop's and a phone held sideways: every button
// large, every name inside its button, every player within reach by
// scrolling, nothing wider than the screen, and no WCAG 2.2 A or AA
// violation. Screenshots go to the test output, to be looked at.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {openGame, shot, audit} from './browser.mjs';

const NAMES = ['김영희', '박철수', '이순자 할머니', '최민준', '정옥순', '강동원 할아버지'];
const playersNamed = (n) => Array.from({length: n}, (_, i) => NAMES[i % NAMES.length] + (n > NAMES.length ? ' ' + (i + 1) : ''));

const SCREENS = [
  {viewport: {width: 1440, height: 900}, least: 64},
  {viewport: {width: 1024, height: 768}, least: 64},
  // A phone held sideways: controls of 44 px at least.
  {viewport: {width: 844, height: 390}, least: 44, phone: true},
];

// What the chooser shows, measured in the page.
const measure = (page) => page.evaluate(() => {
  const list = document.getElementById('chooser-list');
  const box = list.getBoundingClientRect();
  const buttons = [...list.querySelectorAll('.player-button')].map((b) => {
    const r = b.getBoundingClientRect();
    const name = b.querySelector('.player-name').getBoundingClientRect();
    return {name: b.textContent, height: r.height, inside: name.top >= r.top - 0.5 && name.bottom <= r.bottom + 0.5 &&
            name.left >= r.left - 0.5 && name.right <= r.right + 0.5};
  });
  const seen = (id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return r.top >= 0 && r.bottom <= window.innerHeight && r.height > 0;
  };
  return {buttons, scrolls: list.scrollHeight > list.clientHeight + 1, listWide: list.scrollWidth > list.clientWidth + 1,
          pageWide: document.documentElement.scrollWidth > window.innerWidth,
          title: seen('chooser-title'), back: seen('chooser-back'), backHeight: document.getElementById('chooser-back').getBoundingClientRect().height,
          listBottom: box.bottom, focused: document.activeElement.classList.contains('player-button')};
});

test('who plays, with 1, 6 and 30 players, on three screens', async () => {
  for (const {viewport, least, phone} of SCREENS) {
    const g = await openGame({viewport, hasTouch: !!phone, isMobile: !!phone});
    try {
      const {page} = g;
      for (const count of [1, 6, 30]) {
        const label = `${count} players at ${viewport.width}x${viewport.height}`;
        // The players of the step before leave the list; these take their place.
        await page.evaluate(async (names) => {
          await window.kettavoPlayerList.change((roster) => {
            for (const p of roster.visible()) roster.remove(p.key);
            for (const name of names) roster.add(name);
            return true;
          });
        }, playersNamed(count));
        await page.click('#menu-start');
        await page.waitForFunction(() => !document.getElementById('chooser').hidden);
        await page.waitForTimeout(200);
        await shot(page, `chooser-${count}-${viewport.width}x${viewport.height}`);
        const m = await measure(page);
        assert.equal(m.buttons.length, count + 1, label + ': one button per player and a guest\'s');
        assert.deepEqual(m.buttons.filter((b) => b.height < least).map((b) => b.name), [], label + ': small buttons');
        assert.ok(m.backHeight >= least, label + ': the way back is large too');
        assert.deepEqual(m.buttons.filter((b) => !b.inside).map((b) => b.name), [], label + ': names out of their buttons');
        assert.ok(!m.pageWide && !m.listWide, label + ': wider than the screen');
        assert.ok(m.title && m.back, label + ': the question and the way back in sight');
        assert.ok(m.focused, label + ': a player has the focus');
        assert.equal(m.scrolls, count === 30, label + (count === 30 ? ': thirty scroll' : ': no scrolling'));
        if (count === 30) {
          // The last button, a guest's, comes into sight by the keyboard's End.
          await page.keyboard.press('End');
          await page.waitForTimeout(300);
          const guest = await page.evaluate(() => {
            const r = document.activeElement.getBoundingClientRect();
            const list = document.getElementById('chooser-list').getBoundingClientRect();
            return {inView: r.top >= list.top - 1 && r.bottom <= list.bottom + 1, name: document.activeElement.textContent};
          });
          assert.ok(guest.inView, label + ': the last button scrolled into sight');
          await shot(page, `chooser-${count}-${viewport.width}x${viewport.height}-end`);
          await audit(page, label);
        }
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.getElementById('chooser').hidden);
      }
      assert.deepEqual(g.errors, []);
    } finally {
      await g.close();
    }
  }
});
