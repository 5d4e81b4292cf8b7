// kettavo-hub-link.js: a device's settings for the facility's server as the
// browser keeps them, and the link that sets a tablet up
// (…/#hub=<the settings' JSON, base64url>). The link is read the moment
// this script runs and taken out of the address at once (history.replaceState),
// so the password in it stays in no address bar, history entry or bookmark;
// the settings and the device's id are kept in the records' IndexedDB store,
// beside the logs, under names the game never reads. Both the game's page and
// the caregivers' page (hub.html) load it: window.kettavoHubLink.
'use strict';

(function (root) {
  const DB_NAME = 'kettavo-records';
  const STORE = 'files';
  const SETTINGS_RECORD = 'kettavo-hub.settings';
  const DEVICE_RECORD = 'kettavo-hub.device';
  const STATE_RECORD = 'kettavo-hub.state';
  const REQUIRED = ['url', 'database', 'user', 'password'];
  const OPTIONAL = ['fingerprint', 'device_name'];
  const LOCAL_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

  function toBase64url(text) {
    let binary = '';
    for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The text, or null when it is no base64url of UTF-8.
  function fromBase64url(text) {
    try {
      const binary = atob(String(text).replace(/-/g, '+').replace(/_/g, '/'));
      const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
      return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
    } catch (e) {
      return null;
    }
  }

  const isLocalHost = (hostname) => LOCAL_HOSTS.has(hostname);

  // What is wrong with settings, or null: {problem: 'missing', field} for a
  // needed field left empty, 'address' for an address that is none, 'https'
  // for one in clear to another computer.
  function problemOf(settings) {
    for (const field of REQUIRED) {
      if (!settings || typeof settings[field] !== 'string' || settings[field].trim() === '') {
        return {problem: 'missing', field};
      }
    }
    let address;
    try {
      address = new URL(settings.url.trim());
    } catch (e) {
      return {problem: 'address'};
    }
    if (address.username || address.password || address.search || address.hash) return {problem: 'address'};
    if (address.protocol === 'https:') return null;
    if (address.protocol === 'http:') return isLocalHost(address.hostname) ? null : {problem: 'https'};
    return {problem: 'address'};
  }

  // The settings as kept: the known members only, texts trimmed (never the
  // password), the address without a closing slash; null when they have a problem.
  function tidy(settings) {
    if (problemOf(settings)) return null;
    const kept = {
      url: settings.url.trim().replace(/\/+$/, ''),
      database: settings.database.trim(),
      user: settings.user.trim(),
      password: settings.password,
    };
    for (const field of OPTIONAL) {
      if (typeof settings[field] === 'string' && settings[field].trim() !== '') kept[field] = settings[field].trim();
    }
    return kept;
  }

  // The link that sets the next tablet up as this one: the same server and
  // device user, but no device name (each tablet has its own).
  function linkOf(settings, page = root.location.href) {
    const kept = tidy(settings);
    if (!kept) return '';
    delete kept.device_name;
    const base = new URL(page);
    base.hash = '';
    return base.href + '#hub=' + toBase64url(JSON.stringify(kept));
  }

  // The known members of a #hub= fragment's JSON, as texts, whatever is
  // missing (the caregivers' page may take the address alone), or null; the
  // fragment is taken out of the address.
  function readFragment() {
    const hash = root.location.hash;
    const match = /^#(?:.*&)?hub=([A-Za-z0-9_-]*)/.exec(hash);
    if (!match) return null;
    try {
      root.history.replaceState(root.history.state, '', root.location.pathname + root.location.search);
    } catch (e) {
      root.location.hash = '';
    }
    const text = fromBase64url(match[1]);
    let settings = null;
    try {
      settings = text === null ? null : JSON.parse(text);
    } catch (e) {
      settings = null;
    }
    if (!settings || typeof settings !== 'object') {
      console.warn('kettavo-hub-link: the #hub= link holds no settings');
      return null;
    }
    const given = {};
    for (const field of REQUIRED.concat(OPTIONAL)) {
      if (typeof settings[field] === 'string') given[field] = settings[field];
    }
    return given;
  }

  // ------------------------------------------------------------ the store
  let opening = null;
  function database() {
    if (!opening) {
      opening = new Promise((resolve, reject) => {
        if (typeof indexedDB === 'undefined' || indexedDB === null) throw new Error('no IndexedDB');
        const req = indexedDB.open(DB_NAME, 1);
        req.onupgradeneeded = () => req.result.createObjectStore(STORE, {keyPath: 'name'});
        req.onsuccess = () => {
          req.result.onversionchange = () => req.result.close();
          resolve(req.result);
        };
        req.onerror = () => reject(req.error);
        req.onblocked = () => reject(new Error('storage blocked'));
      });
      opening.catch(() => { opening = null; });
    }
    return opening;
  }

  // Runs `work(store)` in one transaction; its value once the transaction is done.
  async function inStore(mode, work) {
    const db = await database();
    return new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      let value;
      Promise.resolve(work(tx.objectStore(STORE))).then((v) => { value = v; }, (e) => {
        tx.abort();
        reject(e);
      });
      tx.oncomplete = () => resolve(value);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('aborted'));
    });
  }

  const get = (store, name) => new Promise((resolve, reject) => {
    const req = store.get(name);
    req.onsuccess = () => resolve(req.result || null);
    req.onerror = () => reject(req.error);
  });

  const changed = () => root.dispatchEvent(new Event('kettavo-hub-settings-changed'));

  async function loadSettings() {
    const record = await inStore('readonly', (store) => get(store, SETTINGS_RECORD));
    return record && record.settings ? tidy(record.settings) : null;
  }

  async function saveSettings(settings) {
    const kept = tidy(settings);
    if (!kept) throw new Error('settings with a problem are not kept');
    await inStore('readwrite', (store) => store.put({name: SETTINGS_RECORD, settings: kept}));
    changed();
    return kept;
  }

  async function clearSettings() {
    await inStore('readwrite', (store) => {
      store.delete(SETTINGS_RECORD);
      store.delete(STATE_RECORD);
    });
    changed();
  }

  // This browser profile's device id: 64 random bits as 16 lower-case hex
  // digits, made the first time it is asked for and kept from then on (made
  // and stored in one transaction, so two tabs never make two).
  function deviceId() {
    return inStore('readwrite', async (store) => {
      const record = await get(store, DEVICE_RECORD);
      if (record && /^[0-9a-f]{16}$/.test(record.id)) return record.id;
      const bytes = new Uint8Array(8);
      root.crypto.getRandomValues(bytes);
      const id = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
      store.put({name: DEVICE_RECORD, id});
      return id;
    });
  }

  // What the sending last said (when it finished, what it had sent), for the
  // records view before the sending has started on this visit.
  async function loadState() {
    const record = await inStore('readonly', (store) => get(store, STATE_RECORD));
    return record && record.state ? record.state : {};
  }
  const saveState = (state) => inStore('readwrite', (store) => store.put({name: STATE_RECORD, state}));

  const given = readFragment();
  // A device's settings from the link, or null (with nothing in the console
  // of what the link held).
  const linked = given ? tidy(given) : null;
  if (given && !linked) console.warn('kettavo-hub-link: the #hub= link holds no usable device settings');

  root.kettavoHubLink = Object.freeze({
    // The settings this page's address brought (already out of the
    // address), or null; `keep()` stores them as this device's. `given`:
    // the link's members as they were, for a page that needs only some.
    linked,
    given: given ? Object.freeze(given) : null,
    keep: () => (linked ? saveSettings(linked) : Promise.resolve(null)),
    problemOf, tidy, linkOf, isLocalHost, toBase64url, fromBase64url,
    loadSettings, saveSettings, clearSettings, deviceId, loadState, saveState,
  });
})(globalThis);
