// players_model.test.mjs: the page's players list (web/kettavo-players.js)
// keeps the desktop game's rules and file form: names tidied and checked,
// keys never given twice, removing only hides, colours spread, the last
// player remembered, and tests/fixtures/players.json read as the desktop
// reads it (tests/unit/players_test.cpp). Runs in Node, without a browser.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {runInNewContext} from 'node:vm';

const root = new URL('../../', import.meta.url);
const context = {crypto: globalThis.crypto, Intl};
runInNewContext(readFileSync(new URL('web/kettavo-players.js', root), 'utf8'), context);
const {Roster, initialOf, logNameOf, randomKey, isPlayerKey} = context.KettavoPlayers;

const keysFrom = (keys) => {
  let next = 0;
  return () => keys[next++ % keys.length];
};

test('names are tidied and checked, and a removed name added again gets a new key', () => {
  const roster = new Roster();
  const kim = roster.add(' 김영희\u3000 ', keysFrom(['0000000000000001']), '2026-12-15T09:00:00');
  assert.equal(kim, '0000000000000001');
  assert.equal(roster.find(kim).name, '김영희');

  const cases = [
    ['   ', 'empty'],
    ['\u3000', 'empty'],
    ['김영희', 'taken'],
    ['김  영희', ''],  // becomes "김 영희", not the same name
    ['a'.repeat(20), ''],
    ['a'.repeat(21), 'too_long'],
    ['가나다라마바사아자차카타파하가나다라마바', ''],  // 20 characters, 60 bytes
    ['가나다라마바사아자차카타파하가나다라마바사', 'too_long'],
    ['😀'.repeat(20), ''],  // a character outside the BMP counts once
    ['a\u0001', 'control_character'],
    ['a\u0085', 'control_character'],
    ['a\ud800', 'control_character'],  // half a pair: no UTF-8 for it
  ];
  for (const [name, problem] of cases) assert.equal(roster.checkName(name), problem, JSON.stringify(name));
  assert.equal(roster.checkName('김영희', kim), '', 'keeping one\'s own name');

  assert.ok(roster.remove(kim, '2026-12-15T10:00:00'));
  assert.equal(roster.visible().length, 0);
  const again = roster.add('김영희', keysFrom(['0000000000000001', '0000000000000002']), '2026-12-15T10:01:00');
  assert.equal(again, '0000000000000002', 'a key once used is never given again');
  assert.equal(roster.entries.length, 2, 'the removed entry stays, hidden');
  assert.equal(roster.add('x', keysFrom(['not-a-key'])), null, 'only well-formed keys');

  assert.ok(roster.rename(again, '김영희 할머니', '2026-12-15T10:02:00'));
  assert.equal(roster.find(again).key, again);
  assert.equal(roster.find(again).changed_at, '2026-12-15T10:02:00');
  assert.equal(roster.rename(kim, '새 이름'), false, 'a removed player is not renamed');
  assert.equal(roster.setClearColours(kim, true), false, 'nor given the clearer palette');
});

test('thirty players get colours spread over eight, and the last player is remembered', () => {
  const roster = new Roster();
  const keys = [];
  for (let i = 0; i < 30; i++) {
    keys.push(roster.add('사람 ' + (i + 1), keysFrom([(i + 1).toString(16).padStart(16, '0')])));
  }
  assert.equal(roster.visible().length, 30);
  const perColour = new Array(8).fill(0);
  for (const p of roster.visible()) perColour[p.colour]++;
  assert.ok(perColour.every((n) => n === 3 || n === 4), 'spread evenly: ' + perColour);

  roster.setLastPlayer(keys[7]);
  assert.equal(roster.lastPlayer().key, keys[7]);
  roster.remove(keys[7]);
  assert.equal(roster.lastPlayer(), null, 'a removed player is no longer offered first');
  // The colour a removed player had is the first one given again.
  assert.equal(roster.find(roster.add('새 사람', randomKey)).colour, roster.find(keys[7]).colour);
});

test('the fixture reads as on the desktop and is written back in the desktop\'s form', () => {
  const fixture = readFileSync(new URL('tests/fixtures/players.json', root), 'utf8');
  const roster = Roster.fromJson(fixture);
  assert.ok(roster);
  assert.equal(roster.entries.length, 3, 'a key that is a path and an empty name are dropped');
  assert.equal(roster.visible().length, 2);
  assert.equal(roster.entries[0].name, '김영희');
  assert.equal(roster.entries[1].clear_colours, true);
  assert.equal(roster.entries[2].hidden, true);
  assert.equal(roster.lastPlayer().key, '0f1e2d3c4b5a6978');
  // The desktop writes members in name order, compact, with a line end:
  // the fixture is in that form but for the two damaged entries.
  const damaged = ',{"key":"../../etc","name":"침입자"},{"key":"99aa88bb77cc66dd","name":"   "}';
  assert.ok(fixture.includes(damaged));
  assert.equal(roster.toJson(), fixture.trimEnd().replace(damaged, '') + '\n');
  assert.equal(Roster.fromJson(roster.toJson()).toJson(), roster.toJson());

  assert.equal(Roster.fromJson('{"players":[]}'), null, 'no format: not a players list');
  assert.equal(Roster.fromJson('{"format":"kettavo-players 1","players":'), null);
  assert.equal(Roster.fromJson('{"format":"kettavo-players 1","players":[]}').entries.length, 0);
  const odd = Roster.fromJson('{"format":"kettavo-players 1","players":[{"key":"00000000000000aa",' +
    '"name":"x","colour":9,"hidden":"yes","changed_at":"yesterday"}]}');
  assert.deepEqual({...odd.entries[0]}, {key: '00000000000000aa', name: 'x', colour: 0, hidden: false,
                                         clear_colours: false, changed_at: ''});
});

test('keys, log names and initials', () => {
  const seen = new Set();
  for (let i = 0; i < 200; i++) {
    const key = randomKey();
    assert.ok(isPlayerKey(key), key);
    seen.add(key);
  }
  assert.equal(seen.size, 200, 'no key twice');
  assert.equal(logNameOf('0f1e2d3c4b5a6978'), 'players/0f1e2d3c4b5a6978/vorlix_64_rhythm_memory_sessions.csv');
  assert.equal(logNameOf(null), 'vorlix_64_rhythm_memory_sessions.csv', 'a guest\'s: today\'s file');
  assert.equal(initialOf('  김영희'), '김');
  assert.equal(initialOf('e\u0301mile'), 'e\u0301', 'a letter with its accent');
});

test('an entry from another device is taken when new here or changed later, as the desktop merges it', () => {
  const roster = new Roster();
  roster.add('김영희', keysFrom(['0000000000000001']), '2026-12-15T09:00:00');
  const entry = (changes) => ({key: '0000000000000001', name: '김영희', colour: 0, hidden: false,
                               clear_colours: false, changed_at: '2026-12-15T09:00:00', ...changes});
  const cases = [
    ['the same entry', entry({}), false, '김영희'],
    ['renamed earlier elsewhere', entry({name: '옛 이름', changed_at: '2026-12-15T08:59:59'}), false, '김영희'],
    ['renamed at the same second elsewhere', entry({name: '같은 때'}), false, '김영희'],
    ['renamed later elsewhere', entry({name: '김영희 어르신', changed_at: '2026-12-15T09:00:01'}), true, '김영희 어르신'],
    ['removed later still', entry({name: '김영희 어르신', hidden: true, changed_at: '2026-12-16T10:00:00'}), true,
     '김영희 어르신'],
    ['not a key', entry({key: '../players', changed_at: '2027-01-01T00:00:00'}), false, '김영희 어르신'],
  ];
  for (const [what, incoming, changed, name] of cases) {
    assert.equal(roster.merge(incoming), changed, what);
    assert.equal(roster.find('0000000000000001').name, name, what);
    assert.equal(roster.entries.length, 1, what);
  }
  assert.equal(roster.find('0000000000000001').hidden, true);
  // A player set up elsewhere is added, with the key it has there.
  assert.equal(roster.merge(entry({key: '00000000000000a2', name: '박철수'})), true);
  assert.equal(roster.entries.map((p) => p.key).join(' '), '0000000000000001 00000000000000a2');
  // Taken as a copy: changing the incoming object later changes nothing here.
  const later = entry({key: '00000000000000a3', name: '이순자'});
  roster.merge(later);
  later.name = 'x';
  assert.equal(roster.find('00000000000000a3').name, '이순자');
});
