// kettavo-hub.js: the browser build's side of a facility's server, as the
// page shows it. It keeps a #hub= link's settings (kettavo-hub-link.js took
// the link out of the address), loads the sending (kettavo-hub-sync.js,
// PouchDB inside) only on a device with a server set, and only once the page
// has loaded, shows in the records view when this device last sent its
// records and how many rows wait, and puts the server's form in the
// caregivers' area: address, database, device user and password, this
// device's name; its check (hub_check) says in plain words what is wrong, and the
// link for the next tablet is shown as a QR code (kettavo-hub-qr.js, loaded
// when the form is opened). A browser trusts certificates through the
// system, so the desktop's certificate fingerprint has no field here.
'use strict';

(function () {
  const kit = window.__kettavoPageKit;
  const link = window.kettavoHubLink;
  const P = window.KettavoPlayers;
  const $ = (id) => document.getElementById(id);
  if (!kit || !link) return;

  const PROBLEM_TEXTS = {
    missing: 'hub_error_missing', address: 'hub_error_address', https: 'hub_error_https',
    unreachable: 'hub_error_unreachable', password: 'hub_error_password', database: 'hub_error_database',
    forbidden: 'hub_error_forbidden', server: 'hub_error_server',
  };
  const FIELDS = [
    {name: 'url', label: 'hub_url_label', type: 'url', inputmode: 'url'},
    {name: 'database', label: 'hub_database_label', type: 'text'},
    {name: 'user', label: 'hub_user_label', type: 'text', autocomplete: 'username'},
    {name: 'password', label: 'hub_password_label', type: 'password', autocomplete: 'current-password'},
    {name: 'device_name', label: 'hub_device_label', type: 'text'},
  ];

  let settings = null;   // this device's settings as stored, or null
  let status = {state: 'off', lastSync: '', waiting: null, problem: ''};
  let syncLoading = null;

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => {
        script.remove();
        reject(new Error(src + ' did not load'));
      };
      document.head.appendChild(script);
    });
  }

  // ------------------------------------------------------------ the sending
  async function startSync() {
    if (!settings) return;
    if (!window.kettavoHubSync) {
      // Offline at start-up the file may not come (it is no file the worker
      // keeps): it is asked for again when the network is back, or a minute
      // later, whichever comes first.
      syncLoading = syncLoading || loadScript('kettavo-hub-sync.js');
      try {
        await syncLoading;
      } catch (e) {
        syncLoading = null;
        setStatus({state: 'retrying', problem: 'unreachable'});
        const again = () => {
          window.removeEventListener('online', again);
          clearTimeout(timer);
          startSync().catch((err) => console.warn('kettavo-hub: ' + err));
        };
        const timer = setTimeout(again, 60000);
        window.addEventListener('online', again);
        return;
      }
    }
    if (!settings) return;
    await window.kettavoHubSync.start(settings, await link.deviceId());
  }

  async function stopSync() {
    if (window.kettavoHubSync) await window.kettavoHubSync.stop();
    setStatus({state: 'off', lastSync: '', waiting: null, problem: ''});
  }

  // ------------------------------------------------------------ the status line
  const statusLine = document.createElement('p');
  statusLine.id = 'hub-status';
  statusLine.setAttribute('role', 'status');
  const message = $('records-message');
  if (message) message.after(statusLine);

  function whenText(time) {
    const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(time);
    if (!m) return time;
    return kit.fill(kit.text('records_date'),
                    {year: m[1], month: Number(m[2]), day: Number(m[3]), hour: m[4], minute: m[5]});
  }

  function statusText() {
    if (!settings) return kit.text('hub_status_off');
    const parts = [status.lastSync ? kit.fill(kit.text('hub_status_last'), {when: whenText(status.lastSync)})
      : kit.text('hub_status_never')];
    if (Number.isInteger(status.waiting) && status.waiting > 0) {
      parts.push(kit.fill(kit.text('hub_status_waiting'), {count: status.waiting}));
    } else if (status.state === 'synced') {
      parts.push(kit.text('hub_status_all_sent'));
    }
    // What the person at the device can put right is said as such; the rest
    // (no network, a server down) sorts itself out by retrying.
    const settable = ['password', 'forbidden', 'database'].includes(status.problem);
    if (status.state === 'retrying') {
      parts.push(kit.text(settable ? PROBLEM_TEXTS[status.problem] : 'hub_status_retrying'));
    }
    // A sentence ends with its full stop; the last sync's time does not, so a
    // middle dot parts it from what follows, as on the desktop.
    return parts.reduce((line, part) => (line ? line + (line.endsWith('.') ? ' ' : ' · ') : '') + part, '');
  }

  function setStatus(change) {
    Object.assign(status, change);
    statusLine.textContent = statusText();
    statusLine.dataset.state = settings ? status.state : 'off';
  }
  window.addEventListener('kettavo-hub-status', (event) => setStatus(event.detail || {}));

  // ------------------------------------------------------------ the form
  const body = $('caregivers-body');
  const section = document.createElement('section');
  section.id = 'hub-section';
  section.setAttribute('aria-labelledby', 'hub-heading');
  const heading = document.createElement('h3');
  heading.id = 'hub-heading';
  const toggle = document.createElement('button');
  toggle.type = 'button';
  toggle.id = 'hub-open';
  toggle.className = 'secondary';
  toggle.setAttribute('aria-expanded', 'false');
  toggle.setAttribute('aria-controls', 'hub-form');
  toggle.textContent = kit.text('hub_button');
  heading.appendChild(toggle);
  const form = document.createElement('form');
  form.id = 'hub-form';
  form.hidden = true;
  form.noValidate = true;
  form.setAttribute('aria-label', kit.text('hub_title'));
  const intro = document.createElement('p');
  intro.id = 'hub-intro';
  intro.textContent = kit.text('hub_intro');
  form.appendChild(intro);
  const inputs = {};
  for (const field of FIELDS) {
    const row = document.createElement('div');
    row.className = 'hub-field';
    const label = document.createElement('label');
    label.htmlFor = 'hub-' + field.name;
    label.textContent = kit.text(field.label);
    const input = document.createElement('input');
    input.id = 'hub-' + field.name;
    input.name = field.name;
    input.type = field.type;
    input.autocomplete = field.autocomplete || 'off';
    input.spellcheck = false;
    input.setAttribute('autocapitalize', 'off');
    if (field.inputmode) input.inputMode = field.inputmode;
    input.setAttribute('aria-describedby', 'hub-message');
    row.append(label, input);
    form.appendChild(row);
    inputs[field.name] = input;
  }
  const buttons = document.createElement('div');
  buttons.id = 'hub-buttons';
  const button = (id, text, className, type = 'button') => {
    const el = document.createElement('button');
    el.type = type;
    el.id = id;
    el.className = className;
    el.textContent = kit.text(text);
    buttons.appendChild(el);
    return el;
  };
  const checkButton = button('hub-check', 'hub_check', 'primary', 'submit');
  const saveButton = button('hub-save', 'hub_save', 'primary');
  const disconnectButton = button('hub-disconnect', 'hub_disconnect', 'danger');
  form.appendChild(buttons);
  const said = document.createElement('p');
  said.id = 'hub-message';
  said.setAttribute('role', 'status');
  said.hidden = true;
  form.appendChild(said);
  const qrBox = document.createElement('figure');
  qrBox.id = 'hub-link';
  qrBox.hidden = true;
  const qrTitle = document.createElement('figcaption');
  qrTitle.id = 'hub-link-title';
  qrTitle.textContent = kit.text('hub_link_title');
  const qr = document.createElement('div');
  qr.id = 'hub-qr';
  qr.setAttribute('role', 'img');
  qr.setAttribute('aria-labelledby', 'hub-link-title');
  const qrHint = document.createElement('p');
  qrHint.id = 'hub-link-hint';
  qrHint.textContent = kit.text('hub_link_hint');
  qrBox.append(qrTitle, qr, qrHint);
  form.appendChild(qrBox);
  section.append(heading, form);
  if (body) body.appendChild(section);

  function say(textName, values = {}, problem = false) {
    said.textContent = textName ? kit.fill(kit.text(textName), values) : '';
    said.hidden = !textName;
    said.classList.toggle('hub-problem', problem);
    if (textName) said.scrollIntoView({block: 'nearest'});
  }

  function sayProblem(found) {
    const values = {};
    if (found.problem === 'missing') {
      const field = FIELDS.find((f) => f.name === found.field);
      values.name = field ? kit.text(field.label) : found.field;
    }
    say(PROBLEM_TEXTS[found.problem] || 'hub_error_server', values, true);
    // The field to fill in has the focus, the words saying so stay in view.
    if (inputs[found.field]) inputs[found.field].focus({preventScroll: true});
  }

  // The form's settings; the fingerprint the desktop's file may carry is kept.
  function formSettings() {
    const typed = {};
    for (const [name, input] of Object.entries(inputs)) typed[name] = input.value;
    if (settings && settings.fingerprint) typed.fingerprint = settings.fingerprint;
    return typed;
  }

  function fillForm() {
    for (const [name, input] of Object.entries(inputs)) input.value = settings && settings[name] ? settings[name] : '';
    disconnectButton.hidden = !settings;
  }

  async function showQr() {
    if (!settings || form.hidden) {
      qrBox.hidden = true;
      return;
    }
    try {
      if (!window.kettavoHubQr) await loadScript('kettavo-hub-qr.js');
      qr.replaceChildren(window.kettavoHubQr(link.linkOf(settings)));
      qrBox.hidden = false;
    } catch (e) {
      qrBox.hidden = true;
    }
  }

  function openForm(open) {
    form.hidden = !open;
    toggle.setAttribute('aria-expanded', String(open));
    if (!open) return;
    fillForm();
    say('');
    showQr();
  }

  // A request to the server, its HTTP status, or 0 when it never answered.
  async function ask(url, options) {
    try {
      const response = await fetch(url, {cache: 'no-store', credentials: 'omit', ...options});
      let body = null;
      try {
        body = await response.json();
      } catch (e) {
        body = null;
      }
      return {status: response.status, body};
    } catch (e) {
      return {status: 0, body: null};
    }
  }

  const problemOfStatus = (code) => ({0: 'unreachable', 401: 'password', 403: 'forbidden', 404: 'database'}[code] ||
    (code >= 400 ? 'server' : ''));

  // Rows stored on this device, before any has been sent.
  async function rowsStored() {
    const store = window.kettavoRecords;
    let rows = 0;
    try {
      for (const name of await store.logNames()) {
        const bytes = await store.readLog(name);
        const text = bytes ? new TextDecoder().decode(bytes) : '';
        rows += text.split('\r\n').filter((line) => line && !line.startsWith('game,')).length;
      }
    } catch (e) {
      rows = 0;
    }
    return rows;
  }

  // Whether these settings reach a database this device may write to: the
  // server answers, knows the user and the database, and takes the device's
  // own document (written as it is, or made with what this device knows).
  // '' or the problem's name.
  async function check(typed) {
    const found = link.problemOf(typed);
    if (found) return found;
    const kept = link.tidy(typed);
    const credentials = new TextEncoder().encode(kept.user + ':' + kept.password);
    const headers = {Accept: 'application/json',
                     Authorization: 'Basic ' + btoa(String.fromCharCode(...credentials))};
    const database = kept.url + '/' + encodeURIComponent(kept.database);
    const opened = await ask(database, {headers});
    if (opened.status !== 200) return {problem: problemOfStatus(opened.status) || 'server'};
    const id = await link.deviceId();
    const address = database + '/' + encodeURIComponent('device:' + id);
    const before = await ask(address, {headers});
    if (before.status !== 200 && before.status !== 404) return {problem: problemOfStatus(before.status)};
    const known = before.status === 200 && before.body ? before.body : null;
    const waiting = Number.isInteger(status.waiting) ? status.waiting : await rowsStored();
    const doc = {_id: 'device:' + id, type: 'device', id, name: kept.device_name || id, platform: 'web',
                 last_sync: known && typeof known.last_sync === 'string' ? known.last_sync : P.nowText(),
                 waiting: known && Number.isInteger(known.waiting) ? known.waiting : waiting};
    if (known) doc._rev = known._rev;
    const written = await ask(address, {method: 'PUT', body: JSON.stringify(doc),
                                        headers: {...headers, 'Content-Type': 'application/json'}});
    // 409: written by this device's sending meanwhile, so writing works.
    if (written.status === 201 || written.status === 202 || written.status === 409) return null;
    return {problem: problemOfStatus(written.status) || 'server'};
  }

  let checking = 0;
  async function runCheck() {
    const run = ++checking;
    say('hub_checking');
    const found = await check(formSettings());
    if (run !== checking) return;
    if (found) sayProblem(found);
    else say('hub_ok');
  }

  async function save() {
    const typed = formSettings();
    const found = link.problemOf(typed);
    if (found) {
      sayProblem(found);
      return;
    }
    try {
      settings = await link.saveSettings(typed);
    } catch (e) {
      say('records_unavailable', {}, true);
      return;
    }
    fillForm();
    say('hub_saved');
    setStatus({state: 'sending', lastSync: '', waiting: null, problem: ''});
    showQr();
    startSync().catch((e) => console.warn('kettavo-hub: ' + e));
  }

  async function disconnect() {
    settings = null;
    try {
      await link.clearSettings();
    } catch (e) {
      // Kept nothing to begin with.
    }
    await stopSync();
    fillForm();
    qrBox.hidden = true;
    say('hub_disconnected');
    saveButton.focus();
  }

  toggle.addEventListener('click', () => openForm(form.hidden));
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    runCheck();
  });
  saveButton.addEventListener('click', save);
  disconnectButton.addEventListener('click', disconnect);

  // ------------------------------------------------------------ start
  async function begin() {
    try {
      settings = link.linked ? await link.keep() : await link.loadSettings();
      const state = settings ? await link.loadState() : {};
      setStatus({lastSync: typeof state.last_sync === 'string' ? state.last_sync : ''});
    } catch (e) {
      settings = link.linked || null;  // kept for this visit at least
      setStatus({});
    }
    if (settings) await startSync();
  }
  setStatus({});
  // The sending waits for the page's load, so a device with a server starts
  // its game as fast as one without.
  const started = new Promise((resolve) => {
    const go = () => setTimeout(() => begin().finally(resolve), 0);
    if (document.readyState === 'complete') go();
    else window.addEventListener('load', go, {once: true});
  });
  window.kettavoHub = {
    get settings() { return settings; },
    get status() { return {...status}; },
    started,
  };
})();
