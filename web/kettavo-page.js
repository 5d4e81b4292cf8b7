// kettavo-page.js: the host page of Kettavo's browser build. The game draws
// the board into the canvas; this page draws the menu, the top bar, the
// feedback toast, the dialogs and the text blocks over it from the state
// record the game sends (setState), and hands the game the actions of its
// buttons (consumeAction). It also keeps __mivraCanvasMetrics current so the
// game can map touches onto its surface. Its own texts (menu, title) come
// from kettavo-texts.js, written from the game's text catalogue. Texts always
// enter the page as text (textContent), never as HTML. The page alone, with
// no word to the game, shows caregivers the stored session records
// (kettavo-records-store.js) and registers the service worker that keeps the
// site offline (kettavo-sw.js). On a shared device the records view offers
// each player's records; who plays a game is asked by kettavo-chooser.js and
// players are set up in kettavo-caregivers.js, both through the small kit
// this page lends them (window.__kettavoPageKit).
'use strict';

(function () {
  const GAME_WIDTH = 1440;
  const GAME_HEIGHT = 900;
  const STATE_LOG_LIMIT = 20000;
  // Every record received is kept only when a test asks for it before the
  // page loads: on a low-end tablet it would grow to tens of megabytes.
  const RECORD_STATES = window.__kettavoRecordStates === true;
  // Smallest text size, in CSS pixels, that a block is shown at: on a small
  // phone the canvas shrinks far, and text must stay readable even if it then
  // runs past its rectangle.
  const MIN_BLOCK_FONT_PX = 15;

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const stage = $('stage');
  const stageArea = $('stage-area');
  const blocksLayer = $('blocks');
  const shield = $('pointer-shield');

  // ---------------------------------------------------------------- texts
  // Every text of the page's own comes from the game's text catalogue through
  // kettavo-texts.js (written by the build); the HTML names them and holds
  // none. A missing text is left empty and reported, never made up here.
  const TEXTS = window.KETTAVO_TEXTS || {};
  function pageText(name) {
    if (typeof TEXTS[name] === 'string') return TEXTS[name];
    console.error('kettavo-texts.js has no text "' + name + '"');
    return '';
  }
  for (const el of document.querySelectorAll('[data-text]')) {
    el.textContent = pageText(el.dataset.text);
  }
  for (const el of document.querySelectorAll('[data-text-label]')) {
    el.setAttribute('aria-label', pageText(el.dataset.textLabel));
  }
  for (const el of document.querySelectorAll('[data-text-content]')) {
    el.setAttribute('content', pageText(el.dataset.textContent));
  }

  // ---------------------------------------------------------------- held menu
  // The menu card shows as soon as its texts are in, long before the game has
  // downloaded on a slow connection, with its buttons held: disabled, the card
  // busy and saying the game is being prepared, until the game's first state
  // record shows it can take them.
  const menuButtons = document.querySelectorAll('#menu-buttons button');
  let menuHeld = false;
  function holdMenu(held) {
    const menu = $('menu');
    menuHeld = held;
    menu.classList.toggle('held', held);
    menu.setAttribute('aria-busy', held ? 'true' : 'false');
    for (const button of menuButtons) button.disabled = held;
    if (held) {
      menu.hidden = false;
      $('loading').hidden = true;
    }
  }
  holdMenu(true);

  // ---------------------------------------------------------------- metrics
  const metrics = {
    left: 0, top: 0, width: 0, height: 0,
    clientX: undefined, clientY: undefined,
    viewportWidth: window.innerWidth, viewportHeight: window.innerHeight,
  };
  window.__mivraCanvasMetrics = metrics;

  function measureCanvas() {
    const r = canvas.getBoundingClientRect();
    metrics.left = r.left;
    metrics.top = r.top;
    metrics.width = r.width;
    metrics.height = r.height;
    metrics.viewportWidth = window.innerWidth;
    metrics.viewportHeight = window.innerHeight;
  }

  // Capturing listeners run before the canvas's own handlers, so the game
  // reads the position of the very press it is handling. Only presses count:
  // a finger or palm resting elsewhere on a tablet moves and touches too, and
  // must not take the place of the finger that just came down. Of a touch
  // event that is the changed touch, never the first finger still down.
  function trackPress(event) {
    const changed = event.changedTouches;
    const point = changed && changed.length ? changed[changed.length - 1] : event;
    if (typeof point.clientX === 'number' && typeof point.clientY === 'number') {
      metrics.clientX = point.clientX;
      metrics.clientY = point.clientY;
    }
  }
  for (const type of ['pointerdown', 'mousedown', 'touchstart']) {
    window.addEventListener(type, trackPress, {capture: true, passive: true});
  }

  // ---------------------------------------------------------------- layout
  let blockScale = 1;
  const stateLog = [];
  let lastState = null;
  // When the first state record arrived, in ms since navigation start: how
  // long the page took to show the game's first screen.
  let firstStateAt = null;
  let lastStateAt = 0;
  function fitStage() {
    const area = stageArea.getBoundingClientRect();
    const scale = Math.max(0.05, Math.min(area.width / GAME_WIDTH, area.height / GAME_HEIGHT));
    const w = Math.floor(GAME_WIDTH * scale);
    const h = Math.floor(GAME_HEIGHT * scale);
    stage.style.width = w + 'px';
    stage.style.height = h + 'px';
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    const changed = blockScale !== w / GAME_WIDTH;
    blockScale = w / GAME_WIDTH;
    blocksLayer.style.transform = 'scale(' + blockScale + ')';
    measureCanvas();
    // The readable minimum of block text depends on the scale.
    if (changed && lastState) drawBlocks(lastState.contentBlocks);
  }
  window.addEventListener('resize', fitStage);
  window.addEventListener('scroll', measureCanvas, {passive: true});
  if (window.ResizeObserver) new ResizeObserver(fitStage).observe(stageArea);

  // ---------------------------------------------------------------- actions
  const actions = [];
  function queueAction(name) {
    actions.push(name);
    // A game resting on a still screen takes actions only once woken.
    try {
      if (window.Module && typeof window.Module._kettavo_wake_loop === 'function') {
        window.Module._kettavo_wake_loop();
      }
    } catch (e) {
      // Not started yet: its first frames read the queue anyway.
    }
  }

  // The page's own layers over the game (the records view, the choice of
  // who plays, the caregivers' area): while one is open everything behind it
  // is inert, and neither a key nor a press reaches the game.
  const openLayers = new Set();
  const behindLayers = ['hud', 'stage-area', 'menu', 'dialog', 'toast'].map($);
  const layerOpen = () => openLayers.size > 0;
  function showLayer(layer) {
    openLayers.add(layer);
    layer.hidden = false;
    for (const el of behindLayers) el.inert = true;
  }
  function hideLayer(layer) {
    layer.hidden = true;
    openLayers.delete(layer);
    if (!layerOpen()) for (const el of behindLayers) el.inert = false;
  }

  // The game asks for this after every page action it applied; a layer
  // opened meanwhile (who plays?) keeps the focus.
  function focusCanvas() {
    if (layerOpen()) return;
    try {
      canvas.focus({preventScroll: true});
    } catch (e) {
      canvas.focus();
    }
  }

  // ---------------------------------------------------------------- drawing

  function setText(el, value) {
    el.textContent = typeof value === 'string' ? value : '';
  }

  function lines(container, values, className) {
    container.replaceChildren();
    for (const value of Array.isArray(values) ? values : []) {
      const line = document.createElement('div');
      line.className = className;
      line.textContent = String(value);
      container.appendChild(line);
    }
  }

  function drawBlocks(blocks) {
    blocksLayer.replaceChildren();
    for (const b of Array.isArray(blocks) ? blocks : []) {
      if (!b || typeof b !== 'object') continue;  // one odd entry spoils no other
      const el = document.createElement('div');
      el.className = 'block';
      el.textContent = typeof b.text === 'string' ? b.text : '';
      const s = el.style;
      s.left = (+b.x || 0) + 'px';
      s.top = (+b.y || 0) + 'px';
      s.width = Math.max(0, +b.w || 0) + 'px';
      s.height = Math.max(0, +b.h || 0) + 'px';
      const minimum = MIN_BLOCK_FONT_PX / (blockScale || 1);
      s.fontSize = Math.max(1, +b.fontSize || 16, minimum) + 'px';
      s.fontWeight = String(+b.fontWeight || 400);
      s.padding = (+b.paddingY || 0) + 'px ' + (+b.paddingX || 0) + 'px';
      s.lineHeight = String(+b.lineHeight || 1.2);
      if (typeof b.color === 'string') s.color = b.color;
      if (typeof b.bgColor === 'string') s.backgroundColor = b.bgColor;
      if (typeof b.borderColor === 'string') s.border = '2px solid ' + b.borderColor;
      blocksLayer.appendChild(el);
    }
  }

  // The guide's lines, which its record leaves out (its dialog is named by
  // its kicker and title): shown from the catalogue's guide text.
  function guideLines(state) {
    if (state.modalKicker !== TEXTS.guide_kicker || state.modalTitle !== TEXTS.guide_title) {
      return null;
    }
    const all = String(TEXTS.guide_lines || '').split('\n');
    if (all.length && all[all.length - 1] === '') all.pop();
    return all;
  }

  // Says a text to screen readers once, when it newly appears.
  const announced = {center: '', toast: ''};
  function announce(kind, text) {
    const value = typeof text === 'string' ? text : '';
    if (value === announced[kind]) return;
    announced[kind] = value;
    if (value) setText($('announce'), value);
  }

  function render(state) {
    $('loading').hidden = true;
    if (menuHeld) holdMenu(false);
    const menu = $('menu');
    const dialog = $('dialog');
    const wasMenu = !menu.hidden;
    const wasDialog = !dialog.hidden;

    menu.hidden = !state.menuVisible;
    $('hud').hidden = !state.hudVisible;
    lines($('hud-left'), state.leftLines, 'hud-line');
    lines($('hud-right'), state.rightLines, 'hud-line');
    setText($('hud-center'), state.centerLine);

    const toast = $('toast');
    setText(toast, state.toastText);
    toast.hidden = !state.toastText;

    dialog.hidden = !state.modalVisible;
    setText($('dialog-kicker'), state.modalKicker);
    setText($('dialog-title'), state.modalTitle);
    setText($('dialog-body'), state.modalBody);
    const guide = state.modalVisible ? guideLines(state) : null;
    if (guide) {
      lines($('dialog-lines'), guide, 'dialog-line guide-line');
    } else {
      lines($('dialog-lines'), state.modalLines, 'dialog-line');
    }
    const primary = $('dialog-primary');
    const secondary = $('dialog-secondary');
    setText(primary, state.primaryLabel);
    primary.dataset.action = state.primaryAction || '';
    primary.hidden = !state.primaryAction;
    setText(secondary, state.secondaryLabel);
    secondary.dataset.action = state.secondaryAction || '';
    secondary.hidden = !state.secondaryAction;

    shield.hidden = !state.blockPointer;
    announce('center', state.hudVisible ? state.centerLine : '');
    announce('toast', state.toastText);
    // The header may have appeared or gone: the stage's room changed.
    fitStage();
    drawBlocks(state.contentBlocks);
    // Keys go to the game while nothing of the page asks for them.
    if ((wasMenu && menu.hidden) || (wasDialog && dialog.hidden)) focusCanvas();
  }

  function setState(text) {
    lastStateAt = performance.now();
    if (firstStateAt === null) firstStateAt = lastStateAt;
    if (RECORD_STATES && stateLog.length < STATE_LOG_LIMIT) stateLog.push(text);
    let state;
    try {
      state = JSON.parse(text);
    } catch (e) {
      return;
    }
    if (!state || typeof state !== 'object') return;
    lastState = state;
    render(state);
    // For the page's other scripts: the players' top bar and palette.
    window.dispatchEvent(new CustomEvent('kettavo-state', {detail: state}));
    registerWorker();
    applyUpdate();
  }

  // ---------------------------------------------------------------- buttons
  const isControl = (target) => target instanceof Element &&
    target.closest('button, a, input, select, label') !== null;
  $('menu-start').addEventListener('click', () => queueAction('start'));
  $('menu-guide').addEventListener('click', () => queueAction('guide'));
  // The menu says "tap the screen to start": a tap anywhere on it but its
  // other controls does.
  $('menu').addEventListener('click', (event) => {
    if (!isControl(event.target) && !menuHeld) queueAction('start');
  });
  // Keys reach the game only while the canvas has the focus. A press on the
  // top bar, the toast, the margins or a dialog's card would take it away and
  // leave Space and Esc dead; any press off the page's controls gives it back.
  // The browser's own move of the focus on such a press is stopped, so it
  // cannot land after ours.
  // The page's layers keep their presses: their text may be selected, and
  // the game underneath must not get the keys while one is open.
  document.addEventListener('mousedown', (event) => {
    if (isControl(event.target) || layerOpen()) return;
    event.preventDefault();
    focusCanvas();
  }, true);
  document.addEventListener('pointerdown', (event) => {
    if (!isControl(event.target) && !layerOpen()) focusCanvas();
  }, true);
  for (const id of ['dialog-primary', 'dialog-secondary']) {
    $(id).addEventListener('click', (event) => {
      const action = event.currentTarget.dataset.action;
      if (action) queueAction(action);
    });
  }
  // Presses on the canvas area while the page blocks the pointer land here.
  shield.addEventListener('pointerdown', (event) => event.preventDefault());

  // ---------------------------------------------------------------- records
  // The caregivers' view of the session logs that kettavo-records-store.js
  // keeps (window.kettavoRecords): a chart of the last sessions and a table of
  // them all, newest first, the CSV file to download and a way to delete it.
  // On a shared device it shows one log at a time, a player's or the
  // guests', chosen at its top. While it is open the game rests at its menu.
  const CHART_SESSIONS = 30;
  const SVG_NS = 'http://www.w3.org/2000/svg';
  const recordsView = $('records');
  const recordsFrame = $('records-frame');
  const confirmBox = $('records-confirm');
  const COLUMNS = ['records_col_when', 'records_col_status', 'records_col_duration',
                   'records_col_correct', 'records_col_wrong', 'records_col_score',
                   'records_col_levels'];
  let recordsOpenedByKey = false;
  let recordsShown = [];
  // Whose records are shown: a player's key, or '' for the guests' log.
  let recordsOf = '';
  // Each load is numbered: a slow one that ends after a newer one is dropped.
  let recordsLoads = 0;

  const recordStore = () => window.kettavoRecords || null;
  const players = window.KettavoPlayers;
  const playerList = () => window.kettavoPlayerList || null;
  const recordsFile = () => players.logNameOf(recordsOf);
  const fill = (template, values) =>
    template.replace(/\{(\w+)\}/g, (all, name) => (name in values ? String(values[name]) : all));

  // The log's CSV (RFC 4180): a quoted field may hold commas, doubled quotes
  // and line breaks. Lines end in CR LF; a bare LF or CR is read as one too.
  function parseCsv(text) {
    const rows = [];
    let row = [];
    let field = '';
    let quoted = false;
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      if (quoted) {
        if (c !== '"') {
          field += c;
        } else if (text[i + 1] === '"') {
          field += '"';
          i++;
        } else {
          quoted = false;
        }
      } else if (c === '"') {
        quoted = true;
      } else if (c === ',') {
        row.push(field);
        field = '';
      } else if (c === '\r' || c === '\n') {
        if (c === '\r' && text[i + 1] === '\n') i++;
        row.push(field);
        rows.push(row);
        row = [];
        field = '';
      } else {
        field += c;
      }
    }
    if (field !== '' || row.length) {
      row.push(field);
      rows.push(row);
    }
    return rows;
  }

  // The sessions of the log's bytes, newest first. Columns are found by the
  // header's names, so a reordered or longer header still reads right; lines
  // before any header and empty lines are skipped.
  function sessionsFromLog(bytes) {
    if (!bytes || !bytes.length) return [];
    const sessions = [];
    let columns = null;
    for (const fields of parseCsv(new TextDecoder('utf-8').decode(bytes))) {
      if (fields.length === 1 && fields[0] === '') continue;
      if (fields.includes('status') && fields.includes('started_at')) {
        columns = new Map(fields.map((name, i) => [name, i]));
        continue;
      }
      if (!columns) continue;
      const get = (name) => (columns.has(name) ? fields[columns.get(name)] || '' : '');
      const count = (name) => (/^\d+$/.test(get(name)) ? Number(get(name)) : null);
      sessions.push({
        order: sessions.length,
        status: get('status'),
        startedAt: get('started_at'),
        duration: count('duration_seconds'),
        correct: count('correct_actions'),
        wrong: count('wrong_actions'),
        score: count('score'),
        levels: count('levels_cleared'),
      });
    }
    // By start, the later first; rows of the same second by their place in the file.
    return sessions.sort((a, b) => (a.startedAt === b.startedAt ? b.order - a.order
      : a.startedAt < b.startedAt ? 1 : -1));
  }

  function formatWhen(time) {
    const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(time);
    if (!m) return time;
    return fill(pageText('records_date'),
                {year: m[1], month: Number(m[2]), day: Number(m[3]), hour: m[4], minute: m[5]});
  }

  function formatDuration(seconds) {
    if (seconds === null) return '\u2013';
    const hours = Math.floor(seconds / 3600);
    const minutes = Math.floor((seconds % 3600) / 60);
    if (hours > 0) return fill(pageText('records_duration_hours'), {hours, minutes});
    if (minutes > 0) {
      return fill(pageText('records_duration_minutes'), {minutes, seconds: seconds % 60});
    }
    return fill(pageText('records_duration_seconds'), {seconds});
  }

  const STATUS_TEXTS = {completed: 'records_status_completed', stopped: 'records_status_stopped'};
  const statusText = (status) => (STATUS_TEXTS[status] ? pageText(STATUS_TEXTS[status]) : status);
  const countText = (n) => (n === null ? '\u2013' : String(n));
  // The share of right answers in percent, or null for a session without an answer.
  const sharePercent = (s) => (s.correct !== null && s.wrong !== null && s.correct + s.wrong > 0
    ? (100 * s.correct) / (s.correct + s.wrong) : null);

  function drawTable(sessions) {
    const rows = sessions.map((s) => {
      const tr = document.createElement('tr');
      tr.className = s.status === 'completed' ? 'session-completed' : 'session-stopped';
      const values = [formatWhen(s.startedAt), statusText(s.status), formatDuration(s.duration),
                      countText(s.correct), countText(s.wrong), countText(s.score),
                      countText(s.levels)];
      values.forEach((value, i) => {
        // The time names its row; on a phone each cell shows its column's name.
        const cell = document.createElement(i === 0 ? 'th' : 'td');
        if (i === 0) cell.scope = 'row';
        cell.dataset.label = pageText(COLUMNS[i]);
        cell.textContent = value;
        tr.appendChild(cell);
      });
      return tr;
    });
    $('records-rows').replaceChildren(...rows);
  }

  function svg(name, attributes, text) {
    const el = document.createElementNS(SVG_NS, name);
    for (const [key, value] of Object.entries(attributes)) el.setAttribute(key, String(value));
    if (text !== undefined) el.textContent = text;
    return el;
  }

  // The tick step of the count axis: four steps from zero, each a round
  // number (1, 2, 5 times a power of ten, or 25 times one) that reaches `most`.
  function countStep(most) {
    const wanted = Math.max(1, most / 4);
    for (let power = 1; ; power *= 10) {
      for (const f of [1, 2, 2.5, 5]) {
        const step = f * power;
        if (Number.isInteger(step) && step >= wanted) return step;
      }
    }
  }

  // The last sessions, oldest on the left: the share of right answers as a
  // line of points on the left axis, and what the row counts, the right and
  // the wrong answers, as one bar per session on the right axis, the right
  // ones at its foot; the bar's height is the number of questions answered.
  // Drawn at the box's own width in CSS pixels, so its type keeps its size on
  // a phone instead of shrinking with a scaled picture; the page's CSP
  // allows no style attribute, so sizes and colours are SVG attributes and
  // classes.
  function drawChart(sessions) {
    const box = $('records-chart-box');
    const shown = sessions.slice(0, CHART_SESSIONS).reverse();
    const width = Math.max(260, Math.floor(box.clientWidth));
    const font = width < 640 ? 20 : 22;
    const height = width < 640 ? 320 : 400;
    const left = font * 3.2;
    const right = width - font * 2.4;
    const top = font * 2.4;
    const bottom = height - font * 3.4;
    const slot = (right - left) / shown.length;
    const xOf = (i) => left + slot * (i + 0.5);
    const shareY = (percent) => bottom - ((bottom - top) * percent) / 100;
    const answered = (s) => (s.correct || 0) + (s.wrong || 0);
    const step = countStep(Math.max(0, ...shown.map(answered)));
    const countY = (n) => bottom - ((bottom - top) * n) / (step * 4);

    const chart = svg('svg', {
      width, height, viewBox: `0 0 ${width} ${height}`, role: 'img', 'font-size': font,
      'aria-labelledby': 'records-chart-title', 'aria-describedby': 'records-chart-note',
    });
    for (let q = 0; q <= 4; q++) {
      const y = shareY(q * 25);
      chart.appendChild(svg('line', {x1: left, x2: right, y1: y, y2: y,
                                     class: q === 0 ? 'chart-axis' : 'chart-grid'}));
      chart.appendChild(svg('text', {x: left - 8, y, 'text-anchor': 'end',
                                     'dominant-baseline': 'middle', class: 'chart-tick'},
                            q * 25 + '%'));
      chart.appendChild(svg('text', {x: right + 8, y, 'dominant-baseline': 'middle',
                                     class: 'chart-tick count-tick'}, String(step * q)));
    }
    chart.appendChild(svg('text', {x: 0, y: font, class: 'chart-title-text'},
                          pageText('records_chart_share')));
    chart.appendChild(svg('text', {x: width, y: font, 'text-anchor': 'end',
                                   class: 'chart-title-text'}, pageText('records_chart_answers')));
    chart.appendChild(svg('text', {x: (left + right) / 2, y: height - font * 0.4,
                                   'text-anchor': 'middle', class: 'chart-title-text'},
                          pageText('records_chart_order')));

    // Numbered from the oldest shown; as many numbers as fit side by side,
    // the newest always among them.
    const every = Math.max(1, Math.ceil(shown.length / Math.max(1, Math.floor((right - left) / (font * 2)))));
    // A few sessions would make slabs of their bars: they stay bars.
    const barWidth = Math.max(2, Math.min(slot * 0.6, font * 2.5));
    shown.forEach((s, i) => {
      const last = i === shown.length - 1;
      if (last || (i % every === 0 && shown.length - 1 - i >= every)) {
        chart.appendChild(svg('text', {x: xOf(i), y: bottom + font * 1.3, 'text-anchor': 'middle',
                                       class: 'chart-tick'}, String(i + 1)));
      }
      if (!answered(s)) return;
      const bar = svg('g', {class: 'answers-bar'});
      bar.appendChild(svg('title', {}, formatWhen(s.startedAt) + ': ' +
                          pageText('records_col_correct') + ' ' + countText(s.correct) + ', ' +
                          pageText('records_col_wrong') + ' ' + countText(s.wrong)));
      const rightTop = countY(s.correct || 0);
      const wrongTop = countY(answered(s));
      if (s.correct) {
        bar.appendChild(svg('rect', {x: xOf(i) - barWidth / 2, y: rightTop, width: barWidth,
                                     height: bottom - rightTop, class: 'right-bar',
                                     'data-count': s.correct}));
      }
      if (s.wrong) {
        bar.appendChild(svg('rect', {x: xOf(i) - barWidth / 2, y: wrongTop, width: barWidth,
                                     height: rightTop - wrongTop, class: 'wrong-bar',
                                     'data-count': s.wrong}));
      }
      chart.appendChild(bar);
    });
    const points = [];
    shown.forEach((s, i) => {
      const percent = sharePercent(s);
      if (percent !== null) points.push({x: xOf(i), y: shareY(percent), percent, s});
    });
    if (points.length > 1) {
      chart.appendChild(svg('polyline', {points: points.map((p) => p.x + ',' + p.y).join(' '),
                                         class: 'share-line'}));
    }
    for (const p of points) {
      const dot = svg('circle', {cx: p.x, cy: p.y, r: Math.min(font * 0.35, slot * 0.45),
                                 class: 'share-point', 'data-percent': Math.round(p.percent)});
      dot.appendChild(svg('title', {}, formatWhen(p.s.startedAt) + ': ' + Math.round(p.percent) + '%'));
      chart.appendChild(dot);
    }
    box.replaceChildren(chart);
  }

  function showRecords(available, sessions) {
    recordsShown = sessions;
    const any = sessions.length > 0;
    let message = any ? fill(pageText('records_count'), {count: sessions.length})
      : pageText('records_empty');
    if (!available) message = pageText('records_unavailable') + (any ? ' ' + message : '');
    setText($('records-message'), message);
    $('records-actions').hidden = !any;
    $('records-chart').hidden = !any;
    $('records-table').hidden = !any;
    if (any) {
      setText($('records-chart-title'), fill(pageText('records_chart_title'),
                                              {count: Math.min(CHART_SESSIONS, sessions.length)}));
      drawTable(sessions);
      drawChart(sessions);
    } else {
      $('records-rows').replaceChildren();
      $('records-chart-box').replaceChildren();
    }
    // The button that had the focus may have gone with the rows.
    if (!recordsView.hidden && document.activeElement && document.activeElement.closest &&
        document.activeElement.closest('[hidden]')) {
      $('records-close').focus();
    }
  }

  async function loadRecords() {
    const load = ++recordsLoads;
    const store = recordStore();
    let available = false;
    let bytes = null;
    if (store) {
      try {
        available = (await store.ready) === true;
      } catch (e) {
        available = false;
      }
      try {
        bytes = await store.readLog(recordsFile());
      } catch (e) {
        // Failed or unanswered: what is stored is not known, not absent.
        available = false;
        bytes = null;
      }
    }
    if (load === recordsLoads) showRecords(available, sessionsFromLog(bytes));
  }

  // The player choice: the guests' log and each player's, those removed from
  // the list included while their records are kept. Shown only once the
  // device has players; a choice that is gone falls back to the guests'.
  async function fillPlayerChoice() {
    const list = playerList();
    const roster = list ? list.roster : new players.Roster();
    const row = $('records-player-row');
    const select = $('records-player');
    let stored = [];
    const store = recordStore();
    if (roster.entries.some((p) => p.hidden) && store && typeof store.logNames === 'function') {
      try {
        stored = await store.logNames();
      } catch (e) {
        stored = [];
      }
    }
    const offered = roster.entries.filter((p) => !p.hidden || stored.includes(players.logNameOf(p.key)));
    const option = (value, text) => {
      const el = document.createElement('option');
      el.value = value;
      el.textContent = text;
      return el;
    };
    select.replaceChildren(option('', pageText('records_guest')), ...offered.map((p) =>
      option(p.key, p.hidden ? fill(pageText('records_removed_player'), {name: p.name}) : p.name)));
    if (!offered.some((p) => p.key === recordsOf)) recordsOf = '';
    select.value = recordsOf;
    row.hidden = roster.entries.length === 0;
    showRecordsTitle(roster);
  }

  function showRecordsTitle(roster) {
    const player = recordsOf ? roster.find(recordsOf) : null;
    setText($('records-title'), player ? fill(pageText('records_title_of'), {name: player.name})
      : pageText('records_title'));
  }

  function choosePlayerRecords() {
    recordsOf = $('records-player').value;
    const list = playerList();
    showRecordsTitle(list ? list.roster : new players.Roster());
    return loadRecords();
  }

  async function openRecords(byKey) {
    recordsOpenedByKey = byKey;
    confirmBox.hidden = true;
    recordsFrame.inert = false;
    // Opened, it shows the records of the player who played last here.
    const list = playerList();
    const last = list ? list.roster.lastPlayer() : null;
    recordsOf = last ? last.key : '';
    showLayer(recordsView);
    $('records-close').focus();
    await fillPlayerChoice();
    return loadRecords();
  }

  // Back at the menu, keys work as they did before the view was opened: from
  // a keyboard, the focus is back on the view's button; after a press or a
  // tap the game has the keys again (Space starts, I opens the guide).
  function closeRecords() {
    if (recordsView.hidden) return;
    confirmBox.hidden = true;
    hideLayer(recordsView);
    if (recordsOpenedByKey) $('menu-records').focus();
    else focusCanvas();
    applyUpdate();
  }

  function openConfirm() {
    confirmBox.hidden = false;
    recordsFrame.inert = true;
    $('records-confirm-no').focus();
  }

  function closeConfirm() {
    confirmBox.hidden = true;
    recordsFrame.inert = false;
    $('records-delete').focus();
  }

  async function deleteRecords() {
    confirmBox.hidden = true;
    recordsFrame.inert = false;
    const store = recordStore();
    try {
      if (store) await store.clearLog(recordsFile());
    } catch (e) {
      console.warn('kettavo-records: clearing the log failed: ' + e);
    }
    await loadRecords();
    $('records-close').focus();
  }

  // The stored bytes as they are, read again at the press: what the table
  // shows may be a moment older.
  async function downloadLog() {
    const store = recordStore();
    let bytes = null;
    const file = recordsFile();
    try {
      bytes = store ? await store.readLog(file) : null;
    } catch (e) {
      bytes = null;
    }
    if (!bytes || !bytes.length) {
      loadRecords();
      return;
    }
    const url = URL.createObjectURL(new Blob([bytes], {type: 'text/csv'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = downloadName(file, store.fileName);
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    // Some browsers read the file only after the click returns.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // A player's file downloads under their name, so a caregiver's downloads
  // tell whose each is; characters no file system takes are left out.
  function downloadName(file, guestName) {
    const list = playerList();
    const player = recordsOf && list ? list.roster.find(recordsOf) : null;
    if (file === players.LOG_NAME || !player) return guestName;
    const name = player.name.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '').trim();
    return (name ? name + '_' : '') + players.LOG_NAME;
  }

  // A click from Enter or Space carries no press count.
  $('menu-records').addEventListener('click', (event) => openRecords(event.detail === 0));
  $('records-player').addEventListener('change', choosePlayerRecords);
  window.addEventListener('kettavo-players-changed', () => {
    if (!recordsView.hidden) fillPlayerChoice();
  });
  $('records-close').addEventListener('click', closeRecords);
  $('records-download').addEventListener('click', downloadLog);
  $('records-delete').addEventListener('click', openConfirm);
  $('records-confirm-no').addEventListener('click', closeConfirm);
  $('records-confirm-yes').addEventListener('click', deleteRecords);
  document.addEventListener('keydown', (event) => {
    if (recordsView.hidden || event.key !== 'Escape') return;
    event.preventDefault();
    if (confirmBox.hidden) closeRecords();
    else closeConfirm();
  });
  window.addEventListener('kettavo-records-changed', () => {
    if (!recordsView.hidden) loadRecords();
  });
  if (window.ResizeObserver) {
    let chartWidth = 0;
    new ResizeObserver(() => {
      const width = Math.floor($('records-chart-box').clientWidth);
      if (width === chartWidth) return;
      chartWidth = width;
      if (!recordsView.hidden && recordsShown.length) drawChart(recordsShown);
    }).observe($('records-chart-box'));
  }

  // ---------------------------------------------------------------- offline
  // kettavo-sw.js keeps the site for play without a network. It is
  // registered once the page has loaded and the game has shown its first
  // screen, so its downloads never delay that screen. When a newer build is
  // served, its worker installs in the background; the page lets it take over
  // only while the game rests at its menu with nothing of the page open, and
  // then reloads once into the new build, so an old page never runs beside
  // new files and a game in progress is never cut short. Another tab of the
  // game that was taken over mid-game reloads when it next rests at its menu.
  // Resting means unchanged for a while: the row of a session that just
  // ended is being stored as the menu appears, and a reload must not cut
  // that write off.
  const REST_BEFORE_UPDATE_MS = 2000;
  let pageLoaded = document.readyState === 'complete';
  let workerRegistered = false;
  let waitingWorker = null;
  let reloadWanted = false;
  let reloading = false;
  let updateTimer = null;
  const controlledAtStart = !!(navigator.serviceWorker && navigator.serviceWorker.controller);

  function applyUpdate() {
    if ((!reloadWanted && !waitingWorker) || reloading) return;
    if (lastState === null || lastState.menuVisible !== true || lastState.modalVisible ||
        layerOpen()) {
      return;
    }
    const rested = performance.now() - lastStateAt;
    if (rested < REST_BEFORE_UPDATE_MS) {
      clearTimeout(updateTimer);
      updateTimer = setTimeout(applyUpdate, REST_BEFORE_UPDATE_MS - rested + 20);
      return;
    }
    if (reloadWanted) {
      reloading = true;
      location.reload();
    } else {
      waitingWorker.postMessage('activate');
      waitingWorker = null;
    }
  }

  function registerWorker() {
    if (workerRegistered || !pageLoaded || firstStateAt === null) return;
    workerRegistered = true;
    if (!navigator.serviceWorker) return;
    const workers = navigator.serviceWorker;
    workers.addEventListener('controllerchange', () => {
      // On a first visit the page was served by the network; nothing to reload.
      if (!controlledAtStart) return;
      reloadWanted = true;
      applyUpdate();
    });
    const waitFor = (worker) => {
      if (!worker || !controlledAtStart) return;
      const installed = () => {
        waitingWorker = worker;
        applyUpdate();
      };
      if (worker.state === 'installed') installed();
      else worker.addEventListener('statechange', () => {
        if (worker.state === 'installed') installed();
      });
    };
    workers.register('kettavo-sw.js', {updateViaCache: 'none'}).then((registration) => {
      waitFor(registration.waiting || registration.installing);
      registration.addEventListener('updatefound', () => waitFor(registration.installing));
      return registration.update();
    }).catch((e) => console.warn('kettavo-sw.js: ' + e));
  }
  window.addEventListener('load', () => {
    pageLoaded = true;
    registerWorker();
  });

  window.__mivraGameUi = {
    focusCanvas: focusCanvas,
    consumeAction: () => (actions.length ? actions.shift() : null),
    setState: setState,
  };
  // What the page lends its other scripts (kettavo-chooser.js,
  // kettavo-caregivers.js); not part of the contract with the game.
  window.__kettavoPageKit = Object.freeze({
    text: pageText,
    fill,
    queueAction,
    focusCanvas,
    showLayer,
    hideLayer,
    layerOpen,
    closeRecords,
    get lastState() { return lastState; },
  });

  // For tests and for curious caregivers: what the page last received.
  window.__kettavoPage = {
    stateLog: stateLog,
    get lastState() { return lastState; },
    get firstStateAt() { return firstStateAt; },
    get pendingActions() { return actions.slice(); },
  };

  // ---------------------------------------------------------------- runtime
  window.Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => {
      fitStage();
      focusCanvas();
    },
    // The module kettavo-wasm.js began compiling while it downloaded; the
    // runtime's own download and compile when that is missing or failed.
    instantiateWasm: (imports, receive) => {
      const compiled = window.__kettavoWasm;
      const ready = compiled
        ? compiled.then((module) => WebAssembly.instantiate(module, imports)
          .then((instance) => ({instance, module})))
        : Promise.reject(new Error('not compiled ahead'));
      ready.catch(() => WebAssembly.instantiateStreaming(fetch('kettavo.wasm'), imports))
        .then((result) => receive(result.instance, result.module),
              (e) => console.error('kettavo.wasm: ' + e));
      return {};
    },
  };

  fitStage();
})();
