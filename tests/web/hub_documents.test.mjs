// hub_documents.test.mjs: the browser's documents for a facility's server
// against the forms both builders are held to (tests/fixtures/hub-documents.json),
// and the rows of a whole log: header, damaged and unfinished lines left out,
// every row once with an id its bytes fix.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {fnv1a32, sessionDocument, sessionDocuments, playerDocument, playerEntry, deviceDocument}
  from '../../web/hub/documents.mjs';

const fixture = JSON.parse(readFileSync(new URL('../fixtures/hub-documents.json', import.meta.url), 'utf8'));
const GUEST = fixture.sessions.find((c) => c.player === null).document.player.name;
const withoutLineEnd = (line) => line.replace(/\r\n$/, '');

test('every document is the fixture\'s, member for member and in its order', () => {
  for (const c of fixture.sessions) {
    const doc = sessionDocument(withoutLineEnd(c.line), c.device, c.player, GUEST);
    assert.equal(JSON.stringify(doc), JSON.stringify(c.document), c.case);
  }
  for (const c of fixture.players) {
    assert.equal(JSON.stringify(playerDocument(c.entry)), JSON.stringify(c.document), c.case);
    assert.deepEqual(playerEntry(c.document), c.entry, c.case);
  }
  for (const c of fixture.devices) {
    assert.equal(JSON.stringify(deviceDocument(c.device, c.last_sync, c.waiting)),
                 JSON.stringify(c.document), c.case);
  }
});

test('the id hash is FNV-1a over the UTF-8 bytes', () => {
  const bytes = (text) => new TextEncoder().encode(text);
  // The algorithm's published values.
  assert.equal(fnv1a32(bytes('')), '811c9dc5');
  assert.equal(fnv1a32(bytes('a')), 'e40c292c');
  assert.equal(fnv1a32(bytes('foobar')), 'bf9cf968');
  // Korean is hashed as its UTF-8 bytes, not its UTF-16 units.
  assert.equal(fnv1a32(bytes('김')), fnv1a32(Uint8Array.of(0xea, 0xb9, 0x80)));
});

test('a log\'s bytes give each row once; header, damaged and unfinished lines none', () => {
  const c = fixture.sessions[0];
  const header = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
                 'correct_actions,wrong_actions,hints_used,restarts,score\r\n';
  const other = c.line.replace('2026-12-15T09:00:05', '2026-12-16T09:00:05');
  const damaged = [
    'vorlix_64_rhythm_memory,completed,2026-12-15T09:00:05\r\n',                      // too few columns
    'vorlix_64_rhythm_memory,completed,2026-12-15T09:00:05,x,756,ko,20,97,3,0,0,-1\r\n', // a negative score
    'vorlix_64_rhythm_memory,completed,"2026-12-15T09:00:05,x,756,ko,20,97,3,0,0,1\r\n',  // an open quote
  ];
  const log = new TextEncoder().encode(header + c.line + damaged.join('') + other + c.line.slice(0, 40));
  const docs = sessionDocuments(log, c.device, c.player, GUEST);
  assert.deepEqual(docs.map((d) => d.started_at), ['2026-12-15T09:00:05', '2026-12-16T09:00:05']);
  assert.equal(JSON.stringify(docs[0]), JSON.stringify(c.document));
  assert.notEqual(docs[0]._id, docs[1]._id);
  // The same row in the same log twice is one document: pushed twice, stored once.
  const twice = sessionDocuments(new TextEncoder().encode(header + c.line + c.line), c.device, c.player, GUEST);
  assert.equal(new Set(twice.map((d) => d._id)).size, 1);
  // A quoted field is read as the CSV means it, and hashed as written.
  const quoted = c.line.replace('completed', '"completed"');
  const doc = sessionDocument(withoutLineEnd(quoted), c.device, c.player, GUEST);
  assert.equal(doc.status, 'completed');
  assert.notEqual(doc._id, c.document._id);
});
