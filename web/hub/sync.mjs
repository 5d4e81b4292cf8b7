// sync.mjs: a browser device's sending to the facility's server. Every row
// of every stored log (the guest's and each player's) becomes its session
// document in a local PouchDB, which live replication pushes to the server
// and retries until it gets there, after hours or days offline; the
// players list is pulled and merged (the entry changed later wins), the
// device's own changes pushed, and after each finished push the device's
// document says when and how many rows were still waiting.
//
// Nothing is lost or doubled: the logs stay the source of truth and are read
// again at every start, a row's document id is fixed by the row itself, so
// a row already there is a conflict that means "already there", and
// replication writes a document's revision, never a second document.
// Runs beside the game on the page's thread, in small awaited steps; the
// game's frames never wait for it.

const LOCAL_DB = 'kettavo-hub';
const FEED_EVERY_MS = 60000;      // other tabs' rows, which send this tab no event
const PLAYERS_SETTLE_MS = 300;    // changes of the list close together, sent once
const CHANGES_RETRY_MS = 15000;
const RETRY_FIRST_MS = 1000;
const RETRY_MOST_MS = 60000;

// The key of a player's log ("players/<key>/…"), or '' for the guest's.
function playerKeyOf(logName) {
  const m = /^players\/([0-9a-f]{16})\//.exec(logName);
  return m ? m[1] : '';
}

// The index just past the last CR LF of the bytes: where the next feed starts.
function afterLastLine(bytes) {
  for (let i = bytes.length - 1; i > 0; i--) {
    if (bytes[i] === 0x0a && bytes[i - 1] === 0x0d) return i + 1;
  }
  return 0;
}

export class HubSync {
  // env: PouchDB, documents (documents.mjs), and the page's parts:
  // records (kettavoRecords), playerList (kettavoPlayerList), players
  // (KettavoPlayers), link (kettavoHubLink), guestName.
  constructor(env) {
    this.env = env;
    this.running = false;
    this.status = {state: 'off', lastSync: '', waiting: 0, problem: ''};
    this.fed = new Map();  // log name -> the bytes already fed
    this.timers = new Set();
    this.onRecords = () => this.feed();
    this.onPlayers = () => this.playersSoon();
    this.onOnline = () => this.restartPush();
  }

  setStatus(change) {
    Object.assign(this.status, change);
    globalThis.dispatchEvent(new CustomEvent('kettavo-hub-status', {detail: {...this.status}}));
  }

  later(ms, run) {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      if (this.running) run();
    }, ms);
    this.timers.add(timer);
  }

  async start(settings, deviceId) {
    if (this.running) await this.stop();
    const {PouchDB, link} = this.env;
    this.running = true;
    this.device = {id: deviceId, name: settings.device_name || deviceId, platform: 'web'};
    this.local = new PouchDB(LOCAL_DB);
    this.remote = new PouchDB(settings.url + '/' + encodeURIComponent(settings.database), {
      skip_setup: true, auth: {username: settings.user, password: settings.password},
    });
    const state = await link.loadState().catch(() => ({}));
    // What was sent is counted in this local database's sequence; a local
    // database made anew (the site's data cleared) starts from nothing.
    this.localId = await this.local.id().catch(() => '');
    this.pushedSeq = Number.isInteger(state.pushed_seq) && state.local_id === this.localId ? state.pushed_seq : 0;
    this.setStatus({state: 'sending', lastSync: typeof state.last_sync === 'string' ? state.last_sync : '',
                    problem: ''});
    globalThis.addEventListener('kettavo-records-changed', this.onRecords);
    globalThis.addEventListener('kettavo-players-changed', this.onPlayers);
    globalThis.addEventListener('online', this.onOnline);
    await this.feed();
    this.startPush();
    this.watchPlayers();
    this.playersSoon();
    const feedAgain = () => this.later(FEED_EVERY_MS, () => this.feed().finally(feedAgain));
    feedAgain();
  }

  async stop() {
    this.running = false;
    globalThis.removeEventListener('kettavo-records-changed', this.onRecords);
    globalThis.removeEventListener('kettavo-players-changed', this.onPlayers);
    globalThis.removeEventListener('online', this.onOnline);
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    if (this.push) this.push.cancel();
    if (this.changes) this.changes.cancel();
    this.push = this.changes = null;
    const local = this.local;
    this.local = this.remote = null;
    this.fed.clear();
    if (local) await local.close().catch(() => {});
    this.setStatus({state: 'off', problem: ''});
  }

  // ------------------------------------------------------------ rows in
  // Reads the stored logs and puts each row not yet in the local database
  // there; one reading at a time, another asked for meanwhile runs after.
  async feed() {
    if (this.feeding) {
      this.feedWanted = true;
      return this.feeding;
    }
    this.feeding = (async () => {
      do {
        this.feedWanted = false;
        try {
          await this.feedOnce();
        } catch (e) {
          console.warn('kettavo-hub: the logs were not read for sending: ' + (e && e.message));
        }
      } while (this.feedWanted && this.running);
      // In the same step as the last look at feedWanted: no reading asked
      // for meanwhile is dropped.
      this.feeding = null;
    })();
    return this.feeding;
  }

  async feedOnce() {
    const {records, playerList, documents, guestName} = this.env;
    if (!records || !this.running) return;
    if (playerList && playerList.loaded) await playerList.loaded;
    const names = await records.logNames();
    for (const name of names) {
      if (!this.running) return;
      const bytes = await records.readLog(name);
      if (!bytes || !bytes.length) {
        this.fed.delete(name);
        continue;
      }
      let from = this.fed.get(name) || 0;
      if (from > bytes.length) from = 0;  // emptied and written again
      const key = playerKeyOf(name);
      const entry = key && playerList ? playerList.roster.find(key) : null;
      const player = key ? {key, name: entry ? entry.name : key} : null;
      const docs = documents.sessionDocuments(bytes.subarray(from), this.device, player, guestName);
      await this.putNew(docs);
      this.fed.set(name, from + afterLastLine(bytes.subarray(from)));
    }
    await this.countWaiting();
  }

  // Puts the documents the local database lacks; one already there is left
  // as it is (its row is the same row).
  async putNew(docs) {
    if (!docs.length || !this.local) return;
    const have = await this.local.allDocs({keys: docs.map((d) => d._id)});
    const missing = docs.filter((d, i) => have.rows[i].error === 'not_found');
    if (!missing.length) return;
    const results = await this.local.bulkDocs(missing);
    const failed = results.filter((r) => r.error && r.status !== 409);
    if (failed.length) throw new Error(failed.length + ' rows not stored for sending: ' + failed[0].message);
  }

  // How many rows the local database holds that the server has not had yet.
  async countWaiting() {
    if (!this.local) return;
    const changes = await this.local.changes({since: this.pushedSeq});
    const waiting = changes.results.filter((c) => !c.deleted && c.id.startsWith('session:')).length;
    if (waiting !== this.status.waiting) this.setStatus({waiting});
  }

  // ------------------------------------------------------------ rows out
  startPush() {
    const backOff = (delay) => (delay ? Math.min(delay * 2, RETRY_MOST_MS) : RETRY_FIRST_MS);
    const push = this.local.replicate.to(this.remote, {live: true, retry: true, back_off_function: backOff});
    this.push = push;
    push.on('active', () => this.setStatus({state: 'sending', problem: ''}));
    push.on('change', (info) => {
      if (Number.isInteger(info.last_seq)) this.pushedSeq = Math.max(this.pushedSeq, info.last_seq);
      this.countWaiting().catch(() => {});
    });
    push.on('paused', (err) => {
      if (this.push !== push) return;
      if (err) this.setStatus({state: 'retrying', problem: problemOf(err)});
      else this.caughtUp().catch((e) => this.setStatus({state: 'retrying', problem: problemOf(e)}));
    });
    // Retrying gives up on nothing it can retry; whatever ended it, it starts again.
    const ended = (err) => {
      if (this.push !== push || !this.running) return;
      this.setStatus({state: 'retrying', problem: problemOf(err)});
      this.later(RETRY_MOST_MS / 4, () => this.restartPush());
    };
    push.on('error', ended);
    push.on('complete', ended);
    push.on('denied', (err) => console.warn('kettavo-hub: the server refused a row: ' + (err && err.reason)));
  }

  restartPush() {
    if (!this.running) return;
    const old = this.push;
    this.push = null;
    if (old) old.cancel();
    this.startPush();
    this.playersSoon();
  }

  // Everything stored so far is on the server.
  async caughtUp() {
    const info = await this.local.info();
    if (Number.isInteger(info.update_seq)) this.pushedSeq = Math.max(this.pushedSeq, info.update_seq);
    await this.countWaiting();
    const lastSync = this.env.players.nowText();
    await this.putRemote(this.env.documents.deviceDocument(this.device, lastSync, this.status.waiting));
    this.setStatus({state: 'synced', lastSync, problem: ''});
    await this.env.link.saveState({pushed_seq: this.pushedSeq, local_id: this.localId, last_sync: lastSync})
      .catch(() => {});
  }

  // Writes a document of this device's own over the server's revision of it.
  async putRemote(doc) {
    for (let attempt = 0; ; attempt++) {
      let rev = null;
      try {
        rev = (await this.remote.get(doc._id))._rev;
      } catch (e) {
        if (e.status !== 404) throw e;
      }
      try {
        await this.remote.put(rev ? {...doc, _rev: rev} : doc);
        return;
      } catch (e) {
        if (e.status !== 409) throw e;
        // Written meanwhile by another tab of this device: what it wrote is as new.
        if (attempt >= 2) return;
      }
    }
  }

  // ------------------------------------------------------------ players
  playersSoon() {
    if (this.playersTimer) return;
    this.playersTimer = true;
    this.later(PLAYERS_SETTLE_MS, () => {
      this.playersTimer = false;
      this.syncPlayers().catch((e) => {
        console.warn('kettavo-hub: the players list was not matched with the server: ' + (e && e.message));
      });
    });
  }

  // Takes the server's players where they are new here or changed later,
  // and sends the server this device's where they are newer than its.
  async syncPlayers() {
    const {players: P, playerList, documents} = this.env;
    if (!playerList || !this.remote) return;
    await playerList.loaded;
    const found = await this.remote.allDocs({startkey: 'player:', endkey: 'player:\ufff0', include_docs: true});
    const theirs = new Map();
    for (const row of found.rows) {
      if (row.doc && row.doc.type === 'player' && typeof row.doc.key === 'string') theirs.set(row.doc.key, row.doc);
    }
    // Read as a list file is read, so a damaged document is left out.
    const read = P.Roster.fromJson(JSON.stringify({format: 'kettavo-players 1',
      players: [...theirs.values()].map(documents.playerEntry)}));
    const incoming = read ? read.entries : [];
    const probe = P.Roster.fromJson(playerList.roster.toJson());
    if (incoming.some((e) => probe.merge(e))) {
      await playerList.change((roster) => {
        let any = false;
        for (const e of incoming) any = roster.merge(e) || any;
        return any;
      });
    }
    const out = [];
    for (const entry of playerList.roster.entries) {
      const there = theirs.get(entry.key);
      if (there && !(entry.changed_at > there.changed_at)) continue;
      out.push(there ? {...documents.playerDocument(entry), _rev: there._rev} : documents.playerDocument(entry));
    }
    if (!out.length) return;
    const results = await this.remote.bulkDocs(out);
    // Another device wrote one meanwhile: read again, and the later change wins.
    if (results.some((r) => r.status === 409 || r.error === 'conflict')) this.playersSoon();
    const failed = results.find((r) => r.error && r.error !== 'conflict');
    if (failed) throw Object.assign(new Error(failed.reason || failed.error), {status: failed.status});
  }

  // The server's changes as they happen: a player's document sets the
  // list's matching off.
  watchPlayers() {
    const changes = this.remote.changes({since: 'now', live: true, heartbeat: 25000});
    this.changes = changes;
    changes.on('change', (change) => {
      if (change && typeof change.id === 'string' && change.id.startsWith('player:')) this.playersSoon();
    });
    changes.on('error', () => {
      if (this.changes !== changes) return;
      this.later(CHANGES_RETRY_MS, () => {
        this.watchPlayers();
        this.playersSoon();
      });
    });
  }
}

// What a failed request means for the person at the device: the name of a
// hub_error_* text.
export function problemOf(err) {
  if (!err) return '';
  const status = err.status || (err.result && err.result.status) || 0;
  if (status === 401) return 'password';
  if (status === 403) return 'forbidden';
  if (status === 404) return 'database';
  if (status >= 500) return 'server';
  return 'unreachable';
}
