// hub_design.test.mjs: the facility database's design document as it is
// shipped (hub/design/ assembled by hub/design_document.py), run in Node as
// CouchDB's query server would run it: its validate_doc_update against a
// table of documents and users (the fixture's documents pass, each fault in
// their form is refused, so are writers without the device role), and its
// views' map functions and built-in reduces over the fixture's sessions.
// Runs without a browser or a server.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {runInNewContext} from 'node:vm';

const root = new URL('../../', import.meta.url);
const fixture = JSON.parse(readFileSync(new URL('tests/fixtures/hub-documents.json', root), 'utf8'));

function assembled() {
  const dir = mkdtempSync(join(tmpdir(), 'kettavo-design-'));
  try {
    execFileSync('python3', [new URL('hub/design_document.py', root).pathname, join(dir, 'd.json')]);
    return JSON.parse(readFileSync(join(dir, 'd.json'), 'utf8'));
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}
const design = assembled();
// Each function in a context of its own, with emit as CouchDB gives it.
function compile(source, emit) {
  return runInNewContext('(' + source + ')', {emit: emit || (() => {}), Date, Number, Math, String, Object});
}
const validate = compile(design.validate_doc_update);

const DEVICE = {db: 'kettavo', name: 'device-01', roles: ['kettavo-device']};
const CAREGIVER = {db: 'kettavo', name: 'caregiver', roles: ['kettavo-caregiver']};
const ADMIN = {db: 'kettavo', name: 'admin', roles: ['_admin']};
const NOBODY = {db: 'kettavo', name: null, roles: []};
const SECURITY = {members: {roles: ['kettavo-device', 'kettavo-caregiver']},
                  admins: {names: ['office'], roles: ['facility-admin']}};
// The database's own admins, by name and by role.
const DB_ADMIN = {db: 'kettavo', name: 'office', roles: []};
const DB_ADMIN_ROLE = {db: 'kettavo', name: 'deputy', roles: ['facility-admin']};

// What the function answers: null when it lets the write through, else the
// kind of refusal CouchDB would answer with (forbidden: 403).
function verdict(doc, user, old = null) {
  try {
    validate(structuredClone(doc), old, user, SECURITY);
    return null;
  } catch (e) {
    if (e && typeof e === 'object' && typeof e.forbidden === 'string') return 'forbidden';
    throw e;
  }
}

const session = fixture.sessions[0].document;
const guest = fixture.sessions[1].document;
const player = fixture.players[0].document;
const device = fixture.devices[0].document;
const changed = (doc, change) => {
  const copy = structuredClone(doc);
  change(copy);
  return copy;
};

test('the documents the game sends are taken from a device, and from the admin', () => {
  const all = [...fixture.sessions, ...fixture.players, ...fixture.devices].map((c) => c.document);
  for (const doc of all) {
    assert.equal(verdict(doc, DEVICE), null, doc._id);
    assert.equal(verdict(doc, ADMIN), null, doc._id);
    // With a revision and the members replication adds.
    assert.equal(verdict({...doc, _rev: '1-abc', _revisions: {start: 1, ids: ['abc']}}, DEVICE), null);
  }
  // A player renamed on another device: the same document, a newer entry.
  const renamed = changed(player, (d) => { d.name = '김영자'; d.changed_at = '2026-12-16T10:00:00'; });
  assert.equal(verdict(renamed, DEVICE, player), null);
  assert.equal(verdict(changed(device, (d) => { d.waiting = 12; d.last_sync = '2026-12-16T08:00:00'; }),
                       DEVICE, device), null);
});

test('only a device or the admin writes: a caregiver and an anonymous user only read', () => {
  for (const user of [CAREGIVER, NOBODY, {db: 'kettavo', name: 'x', roles: ['kettavo-devices']}]) {
    for (const doc of [session, player, device]) assert.equal(verdict(doc, user), 'forbidden');
  }
  // Design documents and deletions are the admin's alone.
  assert.equal(verdict(design, DEVICE), 'forbidden');
  assert.equal(verdict(design, ADMIN), null);
  assert.equal(verdict(design, DB_ADMIN), null);
  assert.equal(verdict(design, DB_ADMIN_ROLE), null);
  assert.equal(verdict(session, DB_ADMIN), null);
  assert.equal(verdict({_id: session._id, _rev: '1-abc', _deleted: true}, DEVICE), 'forbidden');
  assert.equal(verdict({_id: session._id, _rev: '1-abc', _deleted: true}, ADMIN), null);
});

test('a document of the wrong form is refused, whoever writes it', () => {
  const cases = [
    ['no type', changed(session, (d) => { delete d.type; })],
    ['an unknown type', changed(session, (d) => { d.type = 'row'; })],
    ['a number as text', changed(session, (d) => { d.score = '970'; })],
    ['a fraction', changed(session, (d) => { d.correct_actions = 9.5; })],
    ['a negative count', changed(session, (d) => { d.wrong_actions = -1; })],
    ['NaN written as null', changed(session, (d) => { d.duration_seconds = null; })],
    ['an unknown status', changed(session, (d) => { d.status = 'paused'; })],
    ['a time with a zone', changed(session, (d) => { d.ended_at = '2026-12-15T09:12:41Z'; })],
    ['a time as the page shows it', changed(session, (d) => { d.started_at = '2026-12-15 09:00'; })],
    ['a column missing', changed(session, (d) => { delete d.hints_used; })],
    ['a member of its own', changed(session, (d) => { d.comment = 'hi'; })],
    ['an empty game', changed(session, (d) => { d.game = ''; })],
    ['no player', changed(session, (d) => { delete d.player; })],
    ['a player key that is a path', changed(session, (d) => { d.player.key = '../../etc'; })],
    ['a player without a name', changed(session, (d) => { delete d.player.name; })],
    ['a device as text', changed(session, (d) => { d.device = '3f9a0c4d5e6b7a81'; })],
    ['an unknown platform', changed(session, (d) => { d.device.platform = 'mac'; })],
    ['an upper-case device id', changed(session, (d) => { d.device.id = d.device.id.toUpperCase(); })],
    ['an _id of another device', changed(session, (d) => { d._id = d._id.replace('3f9a', '3f9b'); })],
    ['an _id of another start', changed(session, (d) => { d.started_at = '2026-12-15T09:00:06'; })],
    ['an _id without its hash', changed(guest, (d) => { d._id = d._id.replace(/:[0-9a-f]{8}$/, ''); })],
    ['an _id with a long hash', changed(guest, (d) => { d._id += '0'; })],
    ['a player _id of another key', changed(player, (d) => { d._id = 'player:0000000000000000'; })],
    ['a guest as a player document', changed(player, (d) => { d.key = 'guest'; d._id = 'player:guest'; })],
    ['hidden as text', changed(player, (d) => { d.hidden = 'false'; })],
    ['an empty player name', changed(player, (d) => { d.name = ''; })],
    ['a device _id of another id', changed(device, (d) => { d._id = 'device:0000000000000000'; })],
    ['a device without its last sync', changed(device, (d) => { delete d.last_sync; })],
    ['an array', [session]],
  ];
  for (const [what, doc] of cases) {
    assert.equal(verdict(doc, DEVICE), 'forbidden', what);
    assert.equal(verdict(doc, ADMIN), 'forbidden', what);
  }
  // A document that changes its type is refused even in the right new form.
  const was = {...session, _id: player._id, type: 'session'};
  assert.equal(verdict({...player, _rev: '2-b'}, DEVICE, was), 'forbidden');
});

// The view's rows as CouchDB orders them would come from the map.
function mapped(view, docs) {
  const rows = [];
  let current;
  // Through JSON, as CouchDB keeps what a map emits.
  const map = compile(design.views[view].map, (key, value) =>
    rows.push(JSON.parse(JSON.stringify({id: current._id, key, value}))));
  for (const doc of docs) {
    current = doc;
    map(structuredClone(doc));
  }
  return rows;
}

test('the views give the caregivers\' page what it lists, from the index', () => {
  const sessions = fixture.sessions.map((c) => c.document);
  const docs = [...sessions, ...fixture.players.map((c) => c.document),
                ...fixture.devices.map((c) => c.document)];
  assert.deepEqual(Object.fromEntries(Object.entries(design.views).map(([n, v]) => [n, v.reduce || null])),
                   {devices: null, players: null, sessions_by_player: '_stats', sessions_by_week: '_sum'});
  assert.deepEqual(mapped('players', docs), [{id: player._id, key: player.key,
    value: {name: '김영희', hidden: false, changed_at: '2026-12-15T09:00:00'}}]);
  assert.deepEqual(mapped('devices', docs).map((r) => [r.key, r.value.name, r.value.last_sync]),
                   [['3f9a0c4d5e6b7a81', '사무실 PC', '2026-12-15T09:13:00']]);
  // The start as a number whose largest is the last session.
  assert.deepEqual(mapped('sessions_by_player', docs).map((r) => [r.key, r.value]), [
    [['0f1e2d3c4b5a6978', '2026-12-15T09:00:05', '3f9a0c4d5e6b7a81'], 20261215090005],
    [['guest', '2026-12-15T10:30:00', 'b7c6d5e4f3a29180'], 20261215103000],
    [['0f1e2d3c4b5a6978', '2026-12-15T09:00:05', 'b7c6d5e4f3a29180'], 20261215090005],
  ]);
  // The Monday of each week, across a year's end and on a Monday and a Sunday.
  const on = (start) => ({...session, started_at: start});
  assert.deepEqual(mapped('sessions_by_week', ['2026-12-15T09:00:05', '2027-01-03T23:59:59',
                                               '2027-01-04T00:00:00', '2024-02-29T12:00:00'].map(on))
                     .map((r) => [r.key[0], r.key[1], r.value]),
                   [['2026-12-14', '0f1e2d3c4b5a6978', [1, 97, 3]], ['2026-12-28', '0f1e2d3c4b5a6978', [1, 97, 3]],
                    ['2027-01-04', '0f1e2d3c4b5a6978', [1, 97, 3]], ['2024-02-26', '0f1e2d3c4b5a6978', [1, 97, 3]]]);
  // Documents of other types emit nothing into the session views.
  assert.deepEqual(mapped('sessions_by_week', [player, device]), []);
});
