// hub_server.mjs: a facility's server for the tests and the benchmark:
// pouchdb-server (npm, scripts/install-hub-deps.sh), in memory on 127.0.0.1,
// given an admin and set up by scripts/facility-setup.py as a facility would
// set up its CouchDB; and session documents as the devices send them
// (docs/facility-hub.md), with their fixed _id.
import {execFile, spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {promisify} from 'node:util';

const root = new URL('../../', import.meta.url).pathname;
export const ADMIN = {name: 'admin', password: 'admin-secret-1'};
export const CAREGIVER = {name: 'caregiver', password: 'caregiver-secret-1'};
export const DATABASE = 'kettavo';

// The folder of the hub's npm packages (scripts/install-hub-deps.sh prints it last).
async function hubModules() {
  if (process.env.KETTAVO_HUB_MODULES) return process.env.KETTAVO_HUB_MODULES;
  const {stdout} = await promisify(execFile)(join(root, 'scripts/install-hub-deps.sh'));
  return stdout.trim().split('\n').pop();
}

const freePort = () => new Promise((resolve, reject) => {
  const probe = createServer();
  probe.on('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const {port} = probe.address();
    probe.close(() => resolve(port));
  });
});

// Starts pouchdb-server in memory; resolves to {url, stop()} once it answers
// (bounded: 20 s), its admin made. Its config and log stay in a folder of their own.
export async function startServer() {
  const modules = await hubModules();
  const dir = mkdtempSync(join(tmpdir(), 'kettavo-hub-server-'));
  const port = await freePort();
  const child = spawn(process.execPath, [join(modules, 'pouchdb-server/bin/pouchdb-server'),
    '--in-memory', '-p', String(port), '-o', '127.0.0.1', '-n', '-c', join(dir, 'config.json')],
  {cwd: dir, stdio: ['ignore', 'ignore', 'pipe']});
  let errors = '';
  child.stderr.on('data', (d) => { errors += d; });
  // A test process that ends early takes its server with it.
  const orphaned = () => child.kill('SIGTERM');
  process.once('exit', orphaned);
  const url = `http://127.0.0.1:${port}`;
  const stop = async () => {
    process.removeListener('exit', orphaned);
    if (child.exitCode === null) {
      child.kill('SIGTERM');
      await new Promise((done) => child.once('exit', done));
    }
    rmSync(dir, {recursive: true, force: true});
  };
  const deadline = Date.now() + 20000;
  for (;;) {
    try {
      if ((await fetch(url + '/')).ok) break;
    } catch (e) { /* not listening yet */ }
    if (child.exitCode !== null || Date.now() > deadline) {
      await stop();
      throw new Error('pouchdb-server did not start: ' + errors);
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  const made = await fetch(`${url}/_config/admins/${ADMIN.name}`,
                           {method: 'PUT', body: JSON.stringify(ADMIN.password)});
  if (!made.ok) throw new Error('no admin: ' + made.status);
  return {url, stop, port};
}

// Runs scripts/facility-setup.py; resolves to {code, stdout, stderr}.
export function facilitySetup(args, env = {}) {
  return new Promise((resolve) => {
    execFile('python3', [join(root, 'scripts/facility-setup.py'), ...args],
             {env: {PATH: process.env.PATH, HOME: process.env.HOME, ...env}, timeout: 60000},
             (error, stdout, stderr) => resolve({code: error ? (error.code ?? 1) : 0, stdout, stderr}));
  });
}

// Sets the server up for a site at `origin` with these device users; the
// settings files go to settingsDir.
export async function setUp(server, {origin, devices = ['device-01', 'device-02'], settingsDir}) {
  const run = await facilitySetup(
    ['--server', server.url, '--admin', ADMIN.name, '--origin', origin,
     '--device-names', devices.join(','), '--settings-dir', settingsDir],
    {KETTAVO_ADMIN_PASSWORD: ADMIN.password, KETTAVO_CAREGIVER_PASSWORD: CAREGIVER.password});
  if (run.code !== 0) throw new Error('facility-setup failed: ' + run.stderr);
  return run;
}

export const basic = ({name, password}) =>
  'Basic ' + Buffer.from(`${name}:${password}`).toString('base64');

// A request to the server as `user` (default: its admin), JSON both ways.
export async function call(server, method, path, body, user = ADMIN) {
  const answer = await fetch(server.url + path, {
    method, headers: {'Content-Type': 'application/json', Authorization: basic(user)},
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await answer.text();
  return {status: answer.status, body: text ? JSON.parse(text) : null};
}

// Stores documents in pages of 2,000, as a device's push would; every one must be taken.
export async function bulkLoad(server, docs, user = ADMIN) {
  for (let i = 0; i < docs.length; i += 2000) {
    const {status, body} = await call(server, 'POST', `/${DATABASE}/_bulk_docs`,
                                      {docs: docs.slice(i, i + 2000)}, user);
    const refused = Array.isArray(body) ? body.filter((r) => r.error) : [body];
    if (status !== 201 || refused.length) {
      throw new Error(`bulk load: ${status} ${JSON.stringify(refused.slice(0, 3))}`);
    }
  }
}

export const HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
                      'correct_actions,wrong_actions,hints_used,restarts,score';
export const COLUMNS = HEADER.split(',');
const NUMBERS = new Set(['duration_seconds', 'levels_cleared', 'correct_actions', 'wrong_actions',
                         'hints_used', 'restarts', 'score']);

// One CSV field as a device writes it (RFC 4180: quoted when it holds a
// comma, a quote or a line break).
export const csvField = (value) => {
  const text = String(value);
  return /[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
};
export const csvLine = (row) => COLUMNS.map((c) => csvField(row[c])).join(',');

function fnv1a(text) {
  let hash = 0x811c9dc5;
  for (const byte of new TextEncoder().encode(text)) {
    hash ^= byte;
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}

// The document a device sends for one row: row has the 12 columns (numbers
// as numbers), device {id, name, platform}, player {key, name} or null for a guest.
export function sessionDocument(row, device, player) {
  const who = player || {key: 'guest', name: '손님'};
  const doc = {_id: `session:${device.id}:${who.key}:${row.started_at}:${fnv1a(csvLine(row))}`,
               type: 'session'};
  for (const c of COLUMNS) doc[c] = NUMBERS.has(c) ? Number(row[c]) : String(row[c]);
  doc.player = {key: who.key, name: who.name};
  doc.device = {id: device.id, name: device.name, platform: device.platform};
  return doc;
}

export const playerDocument = (key, name, changedAt = '2026-12-01T09:00:00') => ({
  _id: `player:${key}`, type: 'player', key, name, colour: 0, hidden: false, clear_colours: false,
  changed_at: changedAt,
});

export const deviceDocument = (device, lastSync, waiting = 0) => ({
  _id: `device:${device.id}`, type: 'device', id: device.id, name: device.name,
  platform: device.platform, last_sync: lastSync, waiting,
});

// A local time as the CSV has it, from a Date read in UTC.
export const csvTime = (date) => date.toISOString().slice(0, 19);
