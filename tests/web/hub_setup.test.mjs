// hub_setup.test.mjs: scripts/facility-setup.py against pouchdb-server on
// 127.0.0.1, as far as that server goes: the database, the device and
// caregiver users with their roles, the settings files a device takes
// (mode 0600, passwords printed nowhere), the members, the design document
// and CORS for the site's origin; run twice it changes nothing and keeps
// passwords. Then what the server does with them: a device writes, a
// caregiver reads the views but cannot write, nobody else reads. Runs
// without a browser.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtempSync, readdirSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {ADMIN, CAREGIVER, DATABASE, call, facilitySetup, playerDocument, sessionDocument,
        setUp, startServer} from './hub_server.mjs';

const ORIGIN = 'http://127.0.0.1:8765';
const fixture = JSON.parse(readFileSync(new URL('../fixtures/hub-documents.json', import.meta.url), 'utf8'));

test('one command sets the server up, and a second run changes nothing', {timeout: 120000}, async () => {
  const server = await startServer();
  const dir = mkdtempSync(join(tmpdir(), 'kettavo-setup-'));
  try {
    const settingsDir = join(dir, 'settings');
    const first = await setUp(server, {origin: ORIGIN, settingsDir});
    assert.match(first.stdout, /database kettavo: created/);
    assert.match(first.stdout, /device user device-02: created/);
    assert.match(first.stdout, /design document _design\/kettavo: uploaded/);

    // Each new device user's settings, readable by this user alone.
    assert.deepEqual(readdirSync(settingsDir).sort(),
                     ['device-01.kettavo-hub.json', 'device-02.kettavo-hub.json']);
    assert.equal(statSync(settingsDir).mode & 0o777, 0o700);
    const settings = {};
    for (const name of ['device-01', 'device-02']) {
      const file = join(settingsDir, `${name}.kettavo-hub.json`);
      assert.equal(statSync(file).mode & 0o777, 0o600);
      settings[name] = JSON.parse(readFileSync(file, 'utf8'));
      assert.deepEqual(Object.keys(settings[name]).sort(), ['database', 'device_name', 'password', 'url', 'user']);
      assert.equal(settings[name].url, server.url);
      assert.ok(settings[name].password.length >= 20);
      // No password is ever printed.
      for (const out of [first.stdout, first.stderr]) assert.ok(!out.includes(settings[name].password));
    }
    assert.notEqual(settings['device-01'].password, settings['device-02'].password);
    for (const out of [first.stdout, first.stderr]) {
      assert.ok(!out.includes(ADMIN.password) && !out.includes(CAREGIVER.password));
    }

    const users = await call(server, 'GET', '/_users/_all_docs?include_docs=true');
    const roles = Object.fromEntries(users.body.rows.filter((r) => r.doc.type === 'user')
      .map((r) => [r.doc.name, r.doc.roles]));
    assert.deepEqual(roles, {'device-01': ['kettavo-device'], 'device-02': ['kettavo-device'],
                             caregiver: ['kettavo-caregiver']});
    assert.deepEqual((await call(server, 'GET', `/${DATABASE}/_security`)).body.members.roles,
                     ['kettavo-device', 'kettavo-caregiver']);
    const design = (await call(server, 'GET', `/${DATABASE}/_design/kettavo`)).body;
    assert.deepEqual(Object.keys(design.views).sort(),
                     ['devices', 'players', 'sessions_by_player', 'sessions_by_week']);
    const config = (await call(server, 'GET', '/_config/cors')).body;
    assert.equal(config.origins, ORIGIN);
    assert.equal(config.credentials, 'true');
    assert.equal((await call(server, 'GET', '/_config/httpd/enable_cors')).body, 'true');

    // Again, with another origin to allow: users, passwords and design stay.
    const again = await facilitySetup(
      ['--server', server.url, '--admin', ADMIN.name, '--origin', 'https://kettavo.example',
       '--device-names', 'device-01,device-02,device-03', '--settings-dir', settingsDir],
      {KETTAVO_ADMIN_PASSWORD: ADMIN.password});
    assert.equal(again.code, 0, again.stderr);
    assert.match(again.stdout, /database kettavo: already there/);
    assert.match(again.stdout, /device user device-01: already there/);
    assert.match(again.stdout, /device user device-03: created/);
    assert.match(again.stdout, /caregiver user caregiver: already there/);
    assert.match(again.stdout, /design document _design\/kettavo: already the same/);
    assert.equal(JSON.parse(readFileSync(join(settingsDir, 'device-01.kettavo-hub.json'), 'utf8')).password,
                 settings['device-01'].password);
    assert.equal((await call(server, 'GET', `/${DATABASE}/_design/kettavo`)).body._rev, design._rev);
    assert.equal((await call(server, 'GET', '/_config/cors/origins')).body,
                 `${ORIGIN}, https://kettavo.example`);

    // What the users may do: a device writes (the same push again is a
    // conflict, not a second document), a caregiver only reads.
    const device = {name: 'device-01', password: settings['device-01'].password};
    const doc = fixture.sessions[0].document;
    assert.equal((await call(server, 'PUT', `/${DATABASE}/${encodeURIComponent(doc._id)}`, doc, device)).status, 201);
    assert.equal((await call(server, 'PUT', `/${DATABASE}/${encodeURIComponent(doc._id)}`, doc, device)).status, 409);
    const bad = {...fixture.sessions[1].document, score: '40'};
    assert.equal((await call(server, 'PUT', `/${DATABASE}/${encodeURIComponent(bad._id)}`, bad, device)).status, 403);
    const player = playerDocument('0f1e2d3c4b5a6978', '김영희');
    assert.equal((await call(server, 'PUT', `/${DATABASE}/${player._id}`, player, CAREGIVER)).status, 403);
    const view = await call(server, 'GET', `/${DATABASE}/_design/kettavo/_view/sessions_by_player?group_level=1`,
                            undefined, CAREGIVER);
    assert.equal(view.status, 200);
    assert.deepEqual(view.body.rows.map((r) => [r.key, r.value.count, r.value.max]),
                     [[['0f1e2d3c4b5a6978'], 1, 20261215090005]]);
    const stranger = await fetch(`${server.url}/${DATABASE}/_all_docs`);
    assert.equal(stranger.status, 401);
  } finally {
    await server.stop();
    rmSync(dir, {recursive: true, force: true});
  }
});

test('the set-up refuses what it must not do, saying why', {timeout: 60000}, async () => {
  const server = await startServer();
  const dir = mkdtempSync(join(tmpdir(), 'kettavo-setup-'));
  try {
    const base = ['--admin', ADMIN.name, '--origin', ORIGIN, '--devices', '1', '--settings-dir', dir];
    const cases = [
      [['--server', server.url], {KETTAVO_ADMIN_PASSWORD: 'wrong'}, /admin name or password is not right/],
      [['--server', 'http://server.example:5984'], {KETTAVO_ADMIN_PASSWORD: ADMIN.password}, /must be https:\/\//],
      [['--server', server.url], {}, /set KETTAVO_ADMIN_PASSWORD/],
      [['--server', 'http://127.0.0.1:1'], {KETTAVO_ADMIN_PASSWORD: ADMIN.password}, /cannot reach/],
    ];
    for (const [args, env, why] of cases) {
      const run = await facilitySetup([...args, ...base], env);
      assert.equal(run.code, 1, why.source);
      assert.match(run.stderr, why);
      assert.ok(!run.stderr.includes(ADMIN.password));
    }
    // Nothing was made by those runs.
    assert.deepEqual(readdirSync(dir), []);
    assert.equal((await call(server, 'GET', `/${DATABASE}`)).status, 404);
  } finally {
    await server.stop();
    rmSync(dir, {recursive: true, force: true});
  }
});
