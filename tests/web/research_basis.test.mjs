// research_basis.test.mjs: the menu's link to the research document the guide
// names opens its page in a new tab, served with the document itself, and
// leaves the game waiting at its menu.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {openGame, lastState, shot} from './browser.mjs';

test('the menu links to the research page and the document it renders', async () => {
  const g = await openGame();
  try {
    const link = g.page.locator('#menu-research a');
    assert.ok(await link.isVisible(), 'the link is on the menu');
    const [doc] = await Promise.all([g.context.waitForEvent('page'), link.click()]);
    const docErrors = [];
    doc.on('console', (msg) => { if (msg.type() === 'error') docErrors.push(msg.text()); });
    await doc.waitForLoadState('load');

    assert.match(await doc.locator('h1').first().innerText(), /RESEARCH_BASIS/);
    const hrefs = await doc.locator('a').evaluateAll((as) => as.map((a) => a.getAttribute('href')));
    assert.ok(hrefs.filter((h) => h.startsWith('https://doi.org/')).length >= 5, 'references link out');
    assert.equal(await doc.locator('section[lang="en"]').count(), 1, 'an English section');
    const fontSize = await doc.locator('main').evaluate((m) => parseFloat(getComputedStyle(m).fontSize));
    assert.ok(fontSize >= 20, `large text (${fontSize}px): the stylesheet was served and allowed`);
    await shot(doc, 'web-research-basis');

    const md = hrefs.find((h) => h.endsWith('.md'));
    assert.equal(md, 'RESEARCH_BASIS.md');
    const res = await doc.request.get(new URL(md, doc.url()).href);
    assert.equal(res.status(), 200);
    const text = await res.text();
    assert.ok(text.startsWith('# Kettavo'), 'the Markdown document itself is served');
    assert.deepEqual(docErrors, []);

    const s = await lastState(g.page);
    assert.equal(s.menuVisible, true, 'the game stays at its menu');
    assert.deepEqual(await g.page.evaluate(() => window.__kettavoPage.pendingActions), []);
    assert.deepEqual(g.errors, []);
  } finally {
    await g.close();
  }
});
