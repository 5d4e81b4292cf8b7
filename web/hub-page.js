// hub-page.js: the caregivers' page of a facility's server (hub.html). It
// logs in to the server with CouchDB's session (hub-server.js), lists every
// player with their last session, this week's sessions and their share of
// right answers week by week, shows a player's sessions from every device
// as a chart and a table, and downloads the CSV files (hub-records.js).
// Everything it reads comes from the design document's views, a few rows
// per player, never a scan of every document. Texts come from
// kettavo-texts.js and always enter the page as text, never as HTML.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const Records = window.KettavoHubRecords;
  const {Server, HubError} = window.KettavoHubServer;
  const Chart = window.KettavoHubChart;
  const TREND_WEEKS = 12;
  const CHART_SESSIONS = 30;
  // Requests at once: what a browser opens to one server over HTTP/1.1.
  const PARALLEL = 6;
  // Rows per request when every session is read for the file of everyone's.
  const PAGE_ROWS = 5000;
  const GUEST = 'guest';
  const REMEMBERED = 'kettavo-hub-page-server';
  // Names in Korean dictionary order; one collator, not one per comparison.
  const KOREAN_ORDER = new Intl.Collator('ko');

  const TEXTS = window.KETTAVO_TEXTS || {};
  function text(name) {
    if (typeof TEXTS[name] === 'string') return TEXTS[name];
    console.error('kettavo-texts.js has no text "' + name + '"');
    return '';
  }
  const fill = (template, values) =>
    template.replace(/\{(\w+)\}/g, (all, name) => (name in values ? String(values[name]) : all));
  for (const el of document.querySelectorAll('[data-text]')) el.textContent = text(el.dataset.text);

  // ------------------------------------------------------------ the #hub= link
  // The link that sets up a device carries the server and the database (and
  // a device's password, which this page never takes). It is read once and
  // taken out of the address. One function, so the browser build's reader
  // can take its place.
  function takeHubLink() {
    const match = /^#hub=([A-Za-z0-9_-]+={0,2})$/.exec(location.hash);
    if (!match) return null;
    history.replaceState(null, '', location.pathname + location.search);
    try {
      const base64 = match[1].replace(/-/g, '+').replace(/_/g, '/');
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const settings = JSON.parse(new TextDecoder('utf-8', {fatal: true}).decode(bytes));
      return settings && typeof settings === 'object' ? settings : null;
    } catch (e) {
      return null;
    }
  }

  // -------------------------------------------------------------- formatting
  function formatWhen(time) {
    const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(time || '');
    if (!m) return text('hub_page_never');
    return fill(text('records_date'), {year: m[1], month: Number(m[2]), day: Number(m[3]), hour: m[4], minute: m[5]});
  }
  function formatDuration(seconds) {
    const hours = Math.floor(seconds / 3600), minutes = Math.floor((seconds % 3600) / 60);
    if (hours > 0) return fill(text('records_duration_hours'), {hours, minutes});
    if (minutes > 0) return fill(text('records_duration_minutes'), {minutes, seconds: seconds % 60});
    return fill(text('records_duration_seconds'), {seconds});
  }
  const STATUS_TEXTS = {completed: 'records_status_completed', stopped: 'records_status_stopped'};
  const statusText = (status) => (STATUS_TEXTS[status] ? text(STATUS_TEXTS[status]) : status);

  const ERROR_TEXTS = {
    address: 'hub_error_address', https: 'hub_error_https', unreachable: 'hub_error_unreachable',
    password: 'hub_error_password', database: 'hub_error_database', read: 'hub_page_error_read',
    design: 'hub_page_error_design', session: 'hub_page_session_over', server: 'hub_error_server',
  };
  const errorText = (e) => text(ERROR_TEXTS[e instanceof HubError ? e.kind : 'server']);

  // ------------------------------------------------------------------ state
  let server = null;
  // Every player listed: {key, name, hidden, last, week, trend}.
  let listed = [];
  let shownPlayer = null;
  let shownSessions = [];
  let loads = 0;

  function show(section) {
    for (const id of ['login', 'players', 'player']) $(id).hidden = id !== section;
    $('hub-logout').hidden = section === 'login';
  }

  // Runs each job with at most PARALLEL of them waiting at once.
  async function inTurn(items, job) {
    const results = new Array(items.length);
    let next = 0;
    const worker = async () => {
      while (next < items.length) {
        const i = next++;
        results[i] = await job(items[i]);
      }
    };
    await Promise.all(Array.from({length: Math.min(PARALLEL, items.length)}, worker));
    return results;
  }

  // ------------------------------------------------------------------ login
  function failLogin(e) {
    $('login-message').textContent = errorText(e);
    $('login-button').disabled = false;
    if (e instanceof HubError && e.kind === 'password') $('login-password').focus();
  }

  async function login(event) {
    event.preventDefault();
    const fields = [['login-url', 'hub_url_label'], ['login-database', 'hub_database_label'],
                    ['login-user', 'hub_page_user_label'], ['login-password', 'hub_password_label']];
    const empty = fields.find(([id]) => !$(id).value.trim());
    if (empty) {
      $('login-message').textContent = fill(text('hub_error_missing'), {name: text(empty[1])});
      $(empty[0]).focus();
      return;
    }
    $('login-button').disabled = true;
    $('login-message').textContent = text('hub_page_logging_in');
    let candidate;
    try {
      candidate = new Server($('login-url').value, $('login-database').value);
      await candidate.login($('login-user').value.trim(), $('login-password').value);
    } catch (e) {
      failLogin(e);
      return;
    }
    $('login-password').value = '';
    $('login-button').disabled = false;
    $('login-message').textContent = '';
    server = candidate;
    try {
      localStorage.setItem(REMEMBERED, JSON.stringify({url: $('login-url').value.trim(),
                                                       database: server.database}));
    } catch (e) {
      // Remembering the address is a convenience only.
    }
    show('players');
    $('players-title').focus();
    await loadPlayers();
  }

  async function logout() {
    const was = server;
    server = null;
    loads++;
    listed = [];
    $('players-rows').replaceChildren();
    $('player-rows').replaceChildren();
    show('login');
    $('login-message').textContent = text('hub_page_logged_out');
    $('login-user').focus();
    if (was) await was.logout();
  }

  // A failure after logging in: the session's end sends back to the login.
  function failRead(e, message) {
    if (e instanceof HubError && (e.kind === 'session' || e.kind === 'unreachable')) {
      server = null;
      show('login');
      $('login-message').textContent = errorText(e);
      $('login-password').focus();
      return;
    }
    message.textContent = errorText(e);
  }

  // ------------------------------------------------------------ the players
  // The list from three kinds of small reads: the players list; every
  // player's weeks since TREND_WEEKS ago in one grouped range of
  // sessions_by_week (this week's sessions and the shares by week), and per
  // player the one last row of sessions_by_player (the last start).
  async function lastStartOf(key) {
    const answer = await server.view('sessions_by_player', {reduce: false, descending: true, limit: 1,
                                                            startkey: [key, {}], endkey: [key]});
    return answer.rows.length ? Records.startOfNumber(answer.rows[0].value) : null;
  }

  async function loadPlayers() {
    const load = ++loads;
    const message = $('players-message');
    message.textContent = text('records_loading');
    $('players-table').hidden = true;
    $('players-table').removeAttribute('data-ready');
    try {
      const weeks = Records.weeksUpTo(new Date(), TREND_WEEKS);
      const byWeek = server.view('sessions_by_week', {group_level: 2, startkey: [weeks[0]], endkey: [{}]});
      byWeek.catch(() => {});
      const answer = await server.view('players', {});
      const players = answer.rows.map((r) => ({key: r.key, name: r.value.name, hidden: r.value.hidden === true}));
      players.push({key: GUEST, name: text('hub_page_guests'), hidden: false});
      const lasts = await inTurn(players, (p) => lastStartOf(p.key));
      const trends = Records.weeklySharesByPlayer((await byWeek).rows, weeks);
      if (load !== loads) return;
      const summaries = players.map((p, i) => {
        const trend = trends.get(p.key) || weeks.map((week) => ({week, sessions: 0, share: null}));
        return {...p, last: lasts[i], week: trend[trend.length - 1].sessions, trend};
      });
      // A player taken off the list shows while they have sessions; guests
      // show once there are any.
      listed = summaries.filter((p) => (p.hidden || p.key === GUEST ? p.last !== null : true));
      const order = (p) => (p.key === GUEST ? 2 : p.hidden ? 1 : 0);
      listed.sort((a, b) => order(a) - order(b) || KOREAN_ORDER.compare(a.name, b.name));
      drawPlayers();
    } catch (e) {
      if (load === loads) failRead(e, message);
    }
  }

  const shownName = (p) => (p.hidden ? fill(text('records_removed_player'), {name: p.name}) : p.name);

  function trendLabel(trend) {
    const values = trend.filter((w) => w.share !== null).map((w) => fill(text('hub_page_trend_week'), {
      month: Number(w.week.slice(5, 7)), day: Number(w.week.slice(8, 10)), percent: Math.round(w.share)}));
    return values.length ? fill(text('hub_page_trend_label'), {values: values.join(', ')})
      : text('hub_page_trend_none');
  }

  // The player's small chart by week and, beside it, the last week's share.
  function trendCell(p) {
    const cell = document.createElement('div');
    cell.className = 'trend-cell';
    const latest = [...p.trend].reverse().find((w) => w.share !== null);
    const figure = document.createElement('span');
    figure.className = 'trend-figure';
    figure.setAttribute('aria-hidden', 'true');
    figure.textContent = latest ? Math.round(latest.share) + '%' : '';
    cell.append(Chart.trend(p.trend, trendLabel(p.trend)), figure);
    return cell;
  }

  function drawPlayers() {
    const rows = listed.map((p) => {
      const tr = document.createElement('tr');
      tr.dataset.key = p.key;
      const name = document.createElement('th');
      name.scope = 'row';
      const open = document.createElement('button');
      open.type = 'button';
      open.className = 'player-open';
      open.textContent = shownName(p);
      open.setAttribute('aria-label', fill(text('hub_page_open'), {name: shownName(p)}));
      open.addEventListener('click', () => openPlayer(p));
      name.appendChild(open);
      const cell = (label, value, className) => {
        const td = document.createElement('td');
        td.dataset.label = text(label);
        if (className) td.className = className;
        if (typeof value === 'string') td.textContent = value;
        else td.appendChild(value);
        return td;
      };
      tr.append(name, cell('hub_page_col_last', formatWhen(p.last), 'last'),
                cell('hub_page_col_week', fill(text('hub_page_times'), {count: p.week}), 'week'),
                cell('hub_page_col_trend', trendCell(p), 'trend'));
      return tr;
    });
    $('players-rows').replaceChildren(...rows);
    const people = listed.filter((p) => p.key !== GUEST).length;
    $('players-message').textContent = listed.length ? fill(text('hub_page_count'), {count: people})
      : text('hub_page_none');
    $('players-table').hidden = listed.length === 0;
    $('download-all').hidden = listed.length === 0;
    $('players-table').dataset.ready = 'true';
  }

  // ------------------------------------------------------------- one player
  // Every session of the player from every device, by start.
  async function sessionsOf(key) {
    const answer = await server.view('sessions_by_player', {reduce: false, include_docs: true,
                                                            startkey: [key], endkey: [key, {}]});
    return answer.rows.map((r) => r.doc).filter((d) => d && d.type === 'session');
  }

  async function openPlayer(player) {
    const load = ++loads;
    shownPlayer = player;
    shownSessions = [];
    show('player');
    $('player-title').textContent = player.key === GUEST ? player.name
      : fill(text('records_title_of'), {name: shownName(player)});
    $('player-table-caption').textContent = $('player-title').textContent;
    $('player-message').textContent = text('records_loading');
    $('player-chart').hidden = true;
    $('player-table').hidden = true;
    $('download-player').hidden = true;
    $('player-rows').replaceChildren();
    $('player-title').focus();
    try {
      const sessions = await sessionsOf(player.key);
      if (load !== loads) return;
      shownSessions = sessions;
      drawPlayer();
    } catch (e) {
      if (load === loads) failRead(e, $('player-message'));
    }
  }

  function drawPlayer() {
    const sessions = shownSessions;
    const any = sessions.length > 0;
    $('player-message').textContent = any ? fill(text('records_count'), {count: sessions.length})
      : text('records_empty');
    $('download-player').hidden = !any;
    $('player-chart').hidden = !any;
    $('player-table').hidden = !any;
    const newest = sessions.slice().reverse();
    const rows = newest.map((s) => {
      const tr = document.createElement('tr');
      tr.className = s.status === 'completed' ? 'session-completed' : 'session-stopped';
      const values = [formatWhen(s.started_at), s.device.name, statusText(s.status),
                      formatDuration(s.duration_seconds), String(s.correct_actions),
                      String(s.wrong_actions), String(s.score), String(s.levels_cleared)];
      const labels = ['records_col_when', 'hub_page_col_device', 'records_col_status',
                      'records_col_duration', 'records_col_correct', 'records_col_wrong',
                      'records_col_score', 'records_col_levels'];
      values.forEach((value, i) => {
        const cell = document.createElement(i === 0 ? 'th' : 'td');
        if (i === 0) cell.scope = 'row';
        cell.dataset.label = text(labels[i]);
        cell.textContent = value;
        tr.appendChild(cell);
      });
      return tr;
    });
    $('player-rows').replaceChildren(...rows);
    if (any) drawPlayerChart();
  }

  function drawPlayerChart() {
    const shown = shownSessions.slice(-CHART_SESSIONS).map((s) => ({
      correct: s.correct_actions, wrong: s.wrong_actions, when: formatWhen(s.started_at)}));
    $('player-chart-title').textContent = fill(text('records_chart_title'), {count: shown.length});
    Chart.sessions($('player-chart-box'), shown, {
      share: text('records_chart_share'), answers: text('records_chart_answers'),
      order: text('records_chart_order'), correct: text('records_col_correct'),
      wrong: text('records_col_wrong'),
    }, 'player-chart-title', 'player-chart-note');
  }

  function backToPlayers() {
    loads++;
    show('players');
    const button = shownPlayer &&
      document.querySelector(`#players-rows tr[data-key="${CSS.escape(shownPlayer.key)}"] button`);
    if (button) button.focus();
    else $('players-title').focus();
  }

  // -------------------------------------------------------------- downloads
  function save(textValue, fileName) {
    const url = URL.createObjectURL(new Blob([textValue], {type: 'text/csv'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function downloadPlayer() {
    if (!shownPlayer || !shownSessions.length) return;
    const name = shownPlayer.key === GUEST ? text('players_guest') : shownPlayer.name;
    save(Records.playerCsv(shownSessions), Records.playerFileName(name));
  }

  // Every session, a page of the view at a time, by player, start and device.
  async function downloadAll() {
    const button = $('download-all');
    const message = $('players-message');
    const before = message.textContent;
    button.disabled = true;
    message.textContent = text('hub_page_downloading');
    try {
      const docs = [];
      let from = null;
      for (;;) {
        const query = {reduce: false, include_docs: true, limit: PAGE_ROWS};
        if (from) Object.assign(query, {startkey: from.key, startkey_docid: from.id, skip: 1});
        const answer = await server.view('sessions_by_player', query);
        for (const row of answer.rows) if (row.doc && row.doc.type === 'session') docs.push(row.doc);
        if (answer.rows.length < PAGE_ROWS) break;
        from = answer.rows[answer.rows.length - 1];
      }
      const names = new Map(listed.map((p) => [p.key, p.name]));
      names.set(GUEST, text('players_guest'));
      save(Records.everyoneCsv(docs, (key, doc) => names.get(key) || doc.player.name), Records.EVERYONE_NAME);
      message.textContent = before;
    } catch (e) {
      failRead(e, message);
    } finally {
      button.disabled = false;
    }
  }

  // ------------------------------------------------------------------ start
  $('login-form').addEventListener('submit', login);
  $('hub-logout').addEventListener('click', logout);
  $('player-back').addEventListener('click', backToPlayers);
  $('download-player').addEventListener('click', downloadPlayer);
  $('download-all').addEventListener('click', downloadAll);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !$('player').hidden) {
      event.preventDefault();
      backToPlayers();
    }
  });
  let chartWidth = 0;
  new ResizeObserver(() => {
    const width = Math.floor($('player-chart-box').clientWidth);
    if (width === chartWidth || $('player-chart').hidden) return;
    chartWidth = width;
    drawPlayerChart();
  }).observe($('player-chart-box'));

  let remembered = null;
  try {
    remembered = JSON.parse(localStorage.getItem(REMEMBERED) || 'null');
  } catch (e) {
    remembered = null;
  }
  const link = takeHubLink();
  const start = link && typeof link.url === 'string' ? link : remembered;
  if (start && typeof start.url === 'string') $('login-url').value = start.url;
  if (start && typeof start.database === 'string') $('login-database').value = start.database;
  show('login');
  $(start && start.url ? 'login-user' : 'login-url').focus();
})();
