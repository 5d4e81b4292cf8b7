// page_texts.test.mjs: the page's own texts (its menu and its title) are the
// text catalogue's, as the build wrote them into kettavo-texts.js; the page's
// files carry no Korean text of their own.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {openGame, URL as SITE, shot} from './browser.mjs';

// The texts as served, read from the script's text rather than from what the
// page made of it.
async function servedTexts() {
  const res = await fetch(new URL('kettavo-texts.js', SITE));
  assert.equal(res.status, 200);
  const match = /^window\.KETTAVO_TEXTS = Object\.freeze\((\{.*\})\);$/m.exec(await res.text());
  assert.ok(match, 'kettavo-texts.js sets window.KETTAVO_TEXTS');
  return JSON.parse(match[1]);
}

test('the menu shows the catalogue texts from kettavo-texts.js', async () => {
  const texts = await servedTexts();
  const names = Object.keys(texts);
  assert.deepEqual(names.slice(0, 11), ['title', 'subtitle', 'press_space', 'press_i',
                                        'research_link', 'guide_button', 'guide_kicker',
                                        'guide_title', 'guide_lines', 'turn_sideways',
                                        'preparing']);
  // Then the records view's, the players', the facility server's and the
  // caregivers' page's, under their catalogue keys.
  const players = names.indexOf('players_who');
  const hub = names.indexOf('hub_button');
  const hubPage = names.indexOf('hub_page_title');
  assert.ok(players > 11 && hub > players && hubPage > hub, 'the tables in their order');
  assert.ok(names.slice(11, players).every((name) => name.startsWith('records_')), names.join(' '));
  assert.ok(names.slice(players, hub).every((name) => /^(players|records|caregiver)_/.test(name)), names.join(' '));
  assert.ok(names.slice(hub, hubPage).every((name) => /^hub_(?!page_)/.test(name)), names.join(' '));
  assert.ok(names.slice(hubPage).every((name) => name.startsWith('hub_page_')), names.join(' '));
  assert.equal(texts.hub_check, '연결 확인');
  assert.equal(texts.players_who, '누가 하시나요?');
  assert.equal(texts.records_button, '기록');
  assert.equal(texts.records_download, 'CSV 내려받기');
  assert.equal(texts.records_unavailable, '이 기기에서는 기록이 저장되지 않습니다. 게임은 그대로 할 수 있습니다.');
  for (const [name, text] of Object.entries(texts)) assert.ok(text.length > 0, name);

  const g = await openGame();
  try {
    const read = (selector) => g.page.locator(selector).innerText();
    assert.ok(await g.page.locator('#menu').isVisible());
    assert.equal(await read('#menu-title'), texts.title);
    assert.equal(await read('#menu-subtitle'), texts.subtitle);
    assert.equal(await read('#menu-start'), texts.press_space);
    assert.equal(await read('#menu-hint'), texts.press_i);
    assert.equal(await read('#menu-research a'), texts.research_link);
    assert.equal(await read('#menu-guide'), texts.guide_button);
    assert.equal(await read('#menu-records'), texts.records_button);
    assert.equal(await g.page.title(), texts.title);
    assert.equal(await g.page.locator('meta[name="description"]').getAttribute('content'), texts.subtitle);
    assert.equal(await g.page.locator('#canvas').getAttribute('aria-label'), texts.title);
    // Every element that names a text, the records view's included, shows it.
    const named = await g.page.$$eval('[data-text]', (els) =>
      els.map((el) => [el.dataset.text, el.textContent]));
    assert.ok(named.length > 20);
    for (const [name, shown] of named) assert.equal(shown, texts[name], name);
    await shot(g.page, 'web-menu');
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});

test('the page files hold no Korean text of their own', async () => {
  for (const file of ['index.html', 'kettavo-page.js', 'kettavo-page.css', 'kettavo-sw.js', 'kettavo-players.js',
                      'kettavo-player-list.js', 'kettavo-chooser.js', 'kettavo-caregivers.js',
                      'kettavo-records-store.js', 'kettavo-hub.js', 'kettavo-hub-link.js', 'kettavo-hub-sync.js',
                      'kettavo-hub-qr.js']) {
    const res = await fetch(new URL(file, SITE));
    assert.equal(res.status, 200, file);
    assert.doesNotMatch(await res.text(), /[\uAC00-\uD7A3]/, file);
  }
});
