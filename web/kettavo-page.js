// kettavo-page.js: the host page of Kettavo's browser build. The game draws
// the board into the canvas; this page draws the menu, the top bar, the
// feedback toast, the dialogs and the text blocks over it from the state
// record the game sends (setState), and hands the game the actions of its
// buttons (consumeAction). It also keeps __mivraCanvasMetrics current so the
// game can map touches onto its surface. Its own texts (menu, title) come
// from kettavo-texts.js, written from the game's text catalogue. Texts always
// enter the page as text (textContent), never as HTML.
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

  function focusCanvas() {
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
    if (firstStateAt === null) firstStateAt = performance.now();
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
  }

  // ---------------------------------------------------------------- buttons
  const isControl = (target) => target instanceof Element && target.closest('button, a') !== null;
  $('menu-start').addEventListener('click', () => queueAction('start'));
  $('menu-guide').addEventListener('click', () => queueAction('guide'));
  // The menu says "tap the screen to start": a tap anywhere on it but its
  // other controls does.
  $('menu').addEventListener('click', (event) => {
    if (!isControl(event.target)) queueAction('start');
  });
  // Keys reach the game only while the canvas has the focus. A press on the
  // top bar, the toast, the margins or a dialog's card would take it away and
  // leave Space and Esc dead; any press off the page's controls gives it back.
  // The browser's own move of the focus on such a press is stopped, so it
  // cannot land after ours.
  document.addEventListener('mousedown', (event) => {
    if (isControl(event.target)) return;
    event.preventDefault();
    focusCanvas();
  }, true);
  document.addEventListener('pointerdown', (event) => {
    if (!isControl(event.target)) focusCanvas();
  }, true);
  for (const id of ['dialog-primary', 'dialog-secondary']) {
    $(id).addEventListener('click', (event) => {
      const action = event.currentTarget.dataset.action;
      if (action) queueAction(action);
    });
  }
  // Presses on the canvas area while the page blocks the pointer land here.
  shield.addEventListener('pointerdown', (event) => event.preventDefault());

  window.__mivraGameUi = {
    focusCanvas: focusCanvas,
    consumeAction: () => (actions.length ? actions.shift() : null),
    setState: setState,
  };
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
