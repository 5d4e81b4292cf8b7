// hub_sync_server.mjs: a facility's server for the browser tests: pouchdb-server
// (npm, scripts/install-hub-deps.sh) in memory on this computer's loopback
// address, in a folder of its own, set up as a facility sets CouchDB up: an
// admin, the database with its members, a device user who may write and a
// caregiver who may only read (a validation function refuses the others'
// writes). The browser reaches it through a small relay that the tests can
// cut and restore, so the server is "down" without losing what it holds.
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer, connect} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

export const ADMIN = {user: 'admin', password: 'admin-secret'};
export const DEVICE = {user: 'device-01', password: 'device-secret'};
export const CAREGIVER = {user: 'caregiver', password: 'caregiver-secret'};
export const DATABASE = 'kettavo';

const HUB_MODULES = process.env.KETTAVO_HUB_MODULES;

const basic = ({user, password}) => 'Basic ' + Buffer.from(user + ':' + password).toString('base64');

const freePort = () => new Promise((resolve, reject) => {
  const probe = createServer();
  probe.once('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const {port} = probe.address();
    probe.close(() => resolve(port));
  });
});

// A relay from `port` to the server; cut() drops every connection and stops
// listening, restore() listens again on the same port, cutAfter(n) cuts once
// the browser has sent n bytes more (in the middle of a push).
async function relay(target) {
  const port = await freePort();
  const sockets = new Set();
  let server = null;
  let budget = Infinity;
  let cutDone = null;
  const cut = async () => {
    budget = Infinity;
    const closing = new Promise((resolve) => server.close(resolve));
    for (const s of sockets) s.destroy();
    await closing;
  };
  const listen = () => (server && server.listening ? Promise.resolve() : new Promise((resolve, reject) => {
    server = createServer((client) => {
      const upstream = connect(target, '127.0.0.1');
      client.on('data', (chunk) => {
        budget -= chunk.length;
        if (budget < 0 && cutDone === null) cutDone = cut();
      });
      for (const s of [client, upstream]) {
        sockets.add(s);
        s.on('close', () => sockets.delete(s));
        s.on('error', () => { client.destroy(); upstream.destroy(); });
      }
      client.pipe(upstream);
      upstream.pipe(client);
    });
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  }));
  await listen();
  return {
    port,
    cut,
    // Resolves once the cut has happened.
    cutAfter(bytes) {
      budget = bytes;
      cutDone = null;
      return new Promise((resolve) => {
        const wait = () => (cutDone ? cutDone.then(resolve) : setTimeout(wait, 20));
        wait();
      });
    },
    restore: listen,
    async close() {
      for (const s of sockets) s.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

export async function startHub() {
  if (!HUB_MODULES) throw new Error('KETTAVO_HUB_MODULES: the folder scripts/install-hub-deps.sh prints');
  const folder = mkdtempSync(join(tmpdir(), 'kettavo-hub-server-'));
  const port = await freePort();
  const child = spawn(process.execPath, [join(HUB_MODULES, 'pouchdb-server/bin/pouchdb-server'),
    '--in-memory', '-p', String(port), '-o', '127.0.0.1', '-n', '-c', join(folder, 'config.json')],
  {cwd: folder, stdio: ['ignore', 'ignore', 'pipe']});
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const direct = `http://127.0.0.1:${port}`;

  async function request(method, path, {body, as = ADMIN, base = direct} = {}) {
    const headers = {Accept: 'application/json'};
    if (as) headers.Authorization = basic(as);
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    const response = await fetch(base + path, {method, headers,
                                                body: body === undefined ? undefined : JSON.stringify(body)});
    const text = await response.text();
    let json = null;
    try {
      json = JSON.parse(text);
    } catch (e) {
      json = text;
    }
    return {status: response.status, json};
  }

  // Up within some 10 s, or the server's own words.
  for (let i = 0; ; i++) {
    try {
      if ((await request('GET', '/', {as: null})).status === 200) break;
    } catch (e) {
      if (i >= 100 || child.exitCode !== null) {
        child.kill();
        throw new Error('pouchdb-server did not start: ' + stderr);
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  const must = async (what, method, path, options) => {
    const r = await request(method, path, options);
    if (r.status >= 300) throw new Error(`${what}: ${r.status} ${JSON.stringify(r.json)}`);
    return r;
  };
  await must('admin', 'PUT', '/_config/admins/' + ADMIN.user, {body: ADMIN.password, as: null});
  await must('database', 'PUT', '/' + DATABASE);
  for (const [who, role] of [[DEVICE, 'kettavo-device'], [CAREGIVER, 'kettavo-caregiver']]) {
    await must('user', 'PUT', '/_users/org.couchdb.user:' + who.user,
               {body: {_id: 'org.couchdb.user:' + who.user, name: who.user, password: who.password,
                       roles: [role], type: 'user'}});
  }
  await must('members', 'PUT', `/${DATABASE}/_security`, {body: {
    admins: {names: [ADMIN.user], roles: []},
    members: {names: [], roles: ['kettavo-device', 'kettavo-caregiver']},
  }});
  // The design document the site ships (its validation refuses documents of
  // another form and writes by anyone but a device), so what the browser
  // sends is held to the facility's own rules.
  const design = JSON.parse(readFileSync(join(process.env.KETTAVO_SITE, 'hub-design.json'), 'utf8'));
  await must('design document', 'PUT', `/${DATABASE}/_design/kettavo`, {body: design});

  const front = await relay(port);
  const url = `http://127.0.0.1:${front.port}`;
  return {
    url,
    direct,
    request,
    // The settings a device of this server is given.
    settings: (extra = {}) => ({url, database: DATABASE, user: DEVICE.user, password: DEVICE.password, ...extra}),
    // Every document of a type on the server, by id.
    async documents(type) {
      const r = await must('all docs', 'GET', `/${DATABASE}/_all_docs?include_docs=true`);
      return r.json.rows.map((row) => row.doc).filter((doc) => doc && doc.type === type);
    },
    cut: () => front.cut(),
    cutAfter: (bytes) => front.cutAfter(bytes),
    restore: () => front.restore(),
    async stop() {
      await front.close().catch(() => {});
      child.kill();
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
      rmSync(folder, {recursive: true, force: true});
    },
  };
}
