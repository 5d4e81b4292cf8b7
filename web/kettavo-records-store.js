// kettavo-records-store.js: keeps the session log (the CSV file and the
// journals of open sessions) in the browser's IndexedDB, so that rows survive
// a reload, a closed tab and a restarted browser, and offers them to the
// records view. Each player of a shared device has a log of their own
// (players/<key>/...), and the page keeps small documents here too (the
// players list), each change of one read and written in one transaction.
//
// The game hands each change of its log here (a row appended, a journal put or
// removed), and after the frame that made them they are written in one
// transaction while the game goes on; the writes run one after another.
// IndexedDB runs the read-write transactions of every tab one after another,
// and an append is a read and a write in the same transaction, so two tabs
// never lose or interleave rows.
//
// Each tab holds a Web Lock for as long as it lives; the browser lets go of it
// when the tab closes or crashes. A journal whose tab holds no lock belongs
// to a session cut off: the next tab to start claims it in the same
// transaction that reads it (so only one tab recovers it) and the game turns
// it into its row.
//
// No wait on the storage lasts: an open request that never answers (a
// browser extension, a locked profile, a hung disk), a read or a write that
// never completes would otherwise hold the game's input or its loop for ever.
// Past STORE_WAIT_MS the game plays on as when storage is refused: the notice
// once, its rows kept by the game for this visit. The storage is not
// given up, though. Every change keeps its place in one queue, and when the
// storage answers late the queue is written in order from there on. That is
// safe because of what the game writes: rows are appended to whatever the
// stored file holds by then (read and written in one transaction), and
// journals are this tab's own, under names of 64 random bits; a transaction
// either completes whole or leaves nothing, so a late one is never written
// twice. The journals of tabs cut off that a late start-up leaves unread
// stay stored (claimed by this tab at most, which then holds no session of
// theirs) for a later visit to recover; and stored rows are never in this
// visit's own rows, so none can be written again.
'use strict';

(function () {
  const DB_NAME = 'kettavo-records';
  const STORE = 'files';
  const LOG_NAME = 'vorlix_64_rhythm_memory_sessions.csv';
  const TAB_LOCK_PREFIX = 'kettavo-tab-';
  // The only names of the log's folder worth keeping: logs, journals (whole
  // or set aside as damaged) and documents such as the players list; never
  // temporary copies or lock files.
  const KEPT = /(\.csv|\.json|\.journal|\.journal\.damaged)$/;

  const tabId = (self.crypto && typeof crypto.randomUUID === 'function')
    ? crypto.randomUUID()
    : String(Date.now()) + '-' + String(Math.random()).slice(2);

  // How long the game waits on the storage at most, at start-up and after a
  // frame that changed the log: a healthy browser answers within a fraction
  // of this even on a slow tablet.
  const STORE_WAIT_MS = 4000;

  let db = null;
  let available = false;
  // The storage failed or was refused: changes are no longer queued.
  let refused = false;
  // A wait ran out before the storage answered: the game does not wait for
  // writes until the queue has been written.
  let late = false;
  // The start-up's wait ran out: the load, if it ever finishes, reads and
  // claims nothing.
  let gaveUp = false;
  let pending = [];
  let commitChain = Promise.resolve();
  let writesQueued = 0;
  let noticeShown = false;

  // The promise's value, or what `otherwise` returns (or throws) if it has
  // not settled after STORE_WAIT_MS; the promise itself runs on.
  function bounded(promise, otherwise) {
    let timer;
    const timeout = new Promise((resolve, reject) => {
      timer = setTimeout(() => {
        try {
          resolve(otherwise());
        } catch (e) {
          reject(e);
        }
      }, STORE_WAIT_MS);
    });
    return Promise.race([promise.finally(() => clearTimeout(timer)), timeout]);
  }

  function storageLate(what) {
    if (!late) console.warn('records: the storage has not answered ' + what + ' for ' + STORE_WAIT_MS + ' ms');
    late = true;
    showNotice();
  }

  function request(req) {
    return new Promise((resolve, reject) => {
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open(DB_NAME, 1);
      req.onupgradeneeded = () => req.result.createObjectStore(STORE, {keyPath: 'name'});
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
      req.onblocked = () => reject(new Error('storage blocked'));
    });
  }

  // Resolves once this tab holds its own lock (never released while it lives).
  function holdTabLock() {
    if (!navigator.locks) return Promise.resolve(false);
    return new Promise((resolve) => {
      navigator.locks.request(TAB_LOCK_PREFIX + tabId, () => {
        resolve(true);
        return new Promise(() => {});
      }).catch(() => resolve(false));
    });
  }

  // The ids of the tabs alive now, or null when the browser cannot tell.
  async function liveTabs() {
    if (!navigator.locks || typeof navigator.locks.query !== 'function') return null;
    const snapshot = await navigator.locks.query();
    const live = new Set();
    for (const lock of (snapshot.held || []).concat(snapshot.pending || [])) {
      if (lock.name && lock.name.startsWith(TAB_LOCK_PREFIX)) {
        live.add(lock.name.slice(TAB_LOCK_PREFIX.length));
      }
    }
    return live;
  }

  function showNotice() {
    if (noticeShown) return;
    noticeShown = true;
    const show = () => {
      const notice = document.getElementById('records-notice');
      const texts = window.KETTAVO_TEXTS || {};
      if (!notice) return;
      notice.textContent = texts.records_unavailable || '';
      notice.hidden = false;
      // Read once and gone: a tap or a while later, whichever comes first.
      const hide = () => { notice.hidden = true; };
      notice.addEventListener('click', hide, {once: true});
      setTimeout(hide, 15000);
    };
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', show, {once: true});
    } else {
      show();
    }
  }

  function unavailable() {
    available = false;
    refused = true;
    db = null;
    pending = [];
    showNotice();
  }

  function startsWith(bytes, prefix) {
    if (bytes.length < prefix.length) return false;
    for (let i = 0; i < prefix.length; i++) if (bytes[i] !== prefix[i]) return false;
    return true;
  }

  function concat(a, b) {
    const joined = new Uint8Array(a.length + b.length);
    joined.set(a, 0);
    joined.set(b, a.length);
    return joined;
  }

  // Opens the storage, takes this tab's lock, and reads what the game needs
  // to start with: every log, and the journals no live tab owns, which
  // this tab claims for itself in the same transaction.
  // Past the start-up's wait the game runs without what is stored, so a late
  // load only opens the storage for the writes to come.
  async function load() {
    db = await openDatabase();
    db.onversionchange = () => db && db.close();
    const locked = await holdTabLock();
    const since = Date.now();
    // Without locks nobody can tell a running tab's journal from one left
    // behind: those are then left alone rather than risk a second row.
    const live = locked && !gaveUp ? await liveTabs() : null;
    const files = gaveUp ? [] : await new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, 'readwrite');
      const store = tx.objectStore(STORE);
      const found = [];
      store.getAll().onsuccess = (event) => {
        if (gaveUp) return;  // the game no longer takes them: nothing claimed
        for (const record of event.target.result) {
          if (record.name.endsWith('.csv') || record.name.endsWith('.json')) {
            found.push(record);
          } else if (record.name.endsWith('.journal')) {
            const ownerAlive = record.owner === tabId || live === null || live.has(record.owner) ||
              (record.claimedAt || 0) >= since;
            if (ownerAlive) continue;
            record.owner = tabId;
            record.claimedAt = Date.now();
            store.put(record);
            found.push(record);
          }
        }
      };
      tx.oncomplete = () => resolve(found.map((r) => ({name: r.name, bytes: r.bytes})));
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('aborted'));
    });
    available = true;
    return files;
  }

  // Settles once the storage is open and read, or has failed: however late.
  const opened = (async () => {
    try {
      if (typeof indexedDB === 'undefined' || indexedDB === null) throw new Error('no IndexedDB');
      return await load();
    } catch (e) {
      console.warn('records not kept on this device: ' + (e && e.message ? e.message : e));
      unavailable();
      return [];
    }
  })();
  // What the game starts with: the stored files, or none once the wait ran out.
  const loaded = bounded(opened, () => {
    gaveUp = true;
    storageLate('at start-up');
    return [];
  });
  // Opened late with nothing yet to write: the next write is waited for again.
  opened.then(() => {
    if (writesQueued === 0) late = false;
  });

  // Writes the queued changes, in order, in one transaction.
  function writeBatch(ops) {
    return new Promise((resolve) => {
      let tx;
      try {
        tx = db.transaction(STORE, 'readwrite');
      } catch (e) {
        unavailable();
        resolve(false);
        return;
      }
      const store = tx.objectStore(STORE);
      const names = [...new Set(ops.map((op) => op.name))];
      const current = new Map();
      let left = names.length;
      const apply = () => {
        let appended = false;
        for (const op of ops) {
          const record = current.get(op.name);
          if (op.kind === 'delete') {
            current.set(op.name, null);
          } else if (op.kind === 'put') {
            current.set(op.name, {name: op.name, bytes: op.bytes, owner: tabId, claimedAt: Date.now()});
          } else if (op.kind === 'append') {
            let bytes = op.bytes;
            const stored = record ? record.bytes : new Uint8Array(0);
            // The header heads the stored file once, whichever tab's local
            // copy began with it: a tab that started before any row was
            // stored made its own file, header first.
            const hasHeader = op.header && op.header.length > 0 && startsWith(bytes, op.header);
            if (stored.length === 0 && op.header && !hasHeader) bytes = concat(op.header, bytes);
            if (stored.length > 0 && hasHeader) bytes = bytes.slice(op.header.length);
            current.set(op.name, {name: op.name, bytes: concat(stored, bytes)});
            appended = true;
          }
        }
        for (const [name, record] of current) {
          if (record) store.put(record); else store.delete(name);
        }
        tx.oncomplete = () => {
          if (appended) window.dispatchEvent(new Event('kettavo-records-changed'));
          resolve(true);
        };
      };
      for (const name of names) {
        store.get(name).onsuccess = (event) => {
          const record = event.target.result;
          current.set(name, record || null);
          if (--left === 0) apply();
        };
      }
      // Quota exhausted or storage taken away while playing: the game goes on.
      tx.onerror = () => { unavailable(); resolve(false); };
      tx.onabort = () => { unavailable(); resolve(false); };
    });
  }

  // A read or a delete for the records view, given up after the same wait.
  function viewRequest(what, run) {
    return bounded(loaded.then(run), () => {
      throw new Error('the storage has not answered ' + what);
    });
  }

  // The records the page may read and delete: logs by their names ("players/
  // <key>/" before a player's), documents such as the players list.
  const isLog = (name) => typeof name === 'string' && name.endsWith('.csv');
  const isDocument = (name) => typeof name === 'string' && name.endsWith('.json');

  function stored(name) {
    return viewRequest('a read', async () => {
      if (!db) return null;
      const record = await request(db.transaction(STORE).objectStore(STORE).get(name));
      return record ? record.bytes : null;
    });
  }

  // Other tabs of the game hear of a changed document (another tab's
  // players list must not stay stale in this one's chooser).
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(DB_NAME) : null;
  const documentChanged = (name) => {
    window.dispatchEvent(new CustomEvent('kettavo-document-changed', {detail: {name}}));
  };
  if (channel) {
    channel.onmessage = (event) => {
      if (event.data && isDocument(event.data.document)) documentChanged(event.data.document);
    };
  }

  // Reads a document and writes what `update` makes of it in one transaction,
  // so a change another tab made meanwhile is never lost: IndexedDB runs the
  // tabs' writing transactions one after another. `update` gets the stored
  // bytes (or null) and returns the bytes to store, or null to store nothing;
  // the stored bytes are the answer.
  function updateDocument(name, update) {
    return viewRequest('a write', () => new Promise((resolve, reject) => {
      if (!db) {
        reject(new Error('records are not kept on this device'));
        return;
      }
      const tx = db.transaction(STORE, 'readwrite');
      const store = tx.objectStore(STORE);
      let result = null;
      let changed = false;
      store.get(name).onsuccess = (event) => {
        const record = event.target.result;
        result = record ? record.bytes : null;
        let bytes;
        try {
          bytes = update(result);
        } catch (e) {
          tx.abort();
          reject(e);
          return;
        }
        if (bytes) {
          store.put({name, bytes});
          result = bytes;
          changed = true;
        }
      };
      tx.oncomplete = () => {
        if (changed) {
          documentChanged(name);
          if (channel) channel.postMessage({document: name});
        }
        resolve(result);
      };
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('aborted'));
    }));
  }

  window.kettavoRecords = {
    fileName: LOG_NAME,
    // Whether rows are kept, as far as known once the start-up is over.
    get ready() { return loaded.then(() => available); },
    get available() { return available; },

    // A log's bytes exactly as stored, or null: the guest's by default, a
    // player's by its name.
    readLog(name = LOG_NAME) {
      if (!isLog(name)) return Promise.reject(new Error('not a log: ' + name));
      return stored(name);
    },

    // The names of the logs stored, the guest's and the players'.
    logNames() {
      return viewRequest('a read', async () => {
        if (!db) return [];
        const names = await request(db.transaction(STORE).objectStore(STORE).getAllKeys());
        return names.filter(isLog);
      });
    },

    // Deletes every stored row of a log (the guest's by default); its next
    // row starts a new file with its header.
    clearLog(name = LOG_NAME) {
      if (!isLog(name)) return Promise.reject(new Error('not a log: ' + name));
      return viewRequest('a delete', async () => {
        if (!db) return;
        const tx = db.transaction(STORE, 'readwrite');
        tx.objectStore(STORE).delete(name);
        await new Promise((resolve, reject) => {
          tx.oncomplete = resolve;
          tx.onerror = () => reject(tx.error);
        });
        window.dispatchEvent(new Event('kettavo-records-changed'));
      });
    },

    // A document's bytes as stored (such as the players list), or null.
    readDocument(name) {
      if (!isDocument(name)) return Promise.reject(new Error('not a document: ' + name));
      return stored(name);
    },
    updateDocument(name, update) {
      if (!isDocument(name)) return Promise.reject(new Error('not a document: ' + name));
      return updateDocument(name, update);
    },

    // The game's side (storage/browser_session_store.cpp): its files at
    // start-up, the changes it queues, and their writing after each frame
    // that made some. The start-up's wait ends after STORE_WAIT_MS at most;
    // the game never waits for a write.
    _load: () => loaded,
    _queue(op) {
      if (!refused && KEPT.test(op.name)) pending.push(op);
    },
    _pending: () => pending.length > 0,
    _commit() {
      const ops = pending;
      pending = [];
      writesQueued++;
      // After the storage opened, however late; never beside another write.
      commitChain = commitChain.then(() => opened)
        .then(() => (ops.length && db ? writeBatch(ops) : true))
        .catch(() => false)
        .finally(() => {
          if (--writesQueued === 0) late = false;  // the storage has caught up
        });
      if (late) return Promise.resolve(false);
      return bounded(commitChain, () => {
        storageLate('a write');
        return false;
      });
    },
  };
})();
