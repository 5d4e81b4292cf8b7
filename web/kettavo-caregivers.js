// kettavo-caregivers.js: the caregivers' area, where the players of a shared
// device are set up: added by name (a plain text field, so Korean typed with
// the system's input method works), renamed, removed from the list (their
// records stay; asked first) and given the clearer palette.
// It opens from the records view only by holding its button for two seconds
// (a bar fills meanwhile; from the keyboard, by holding Enter or Space), so
// a player's stray tap never lands here, and it says how to get back. Every
// change is made to the list as stored (kettavo-player-list.js).
'use strict';

(function () {
  const kit = window.__kettavoPageKit;
  const P = window.KettavoPlayers;
  const list = window.kettavoPlayerList;
  const $ = (id) => document.getElementById(id);
  const HOLD_MS = 2000;

  const area = $('caregivers');
  const frame = $('caregivers-frame');
  const rows = $('players-rows');
  const nameField = $('players-new-name');
  const addProblem = $('players-add-problem');
  const confirmBox = $('players-remove-confirm');
  let openedByKey = false;
  let renaming = '';     // the key of the player whose name is being changed
  let removing = null;   // the player asked about
  let renameProblem = '';

  const PROBLEM_TEXTS = {
    empty: 'players_name_empty',
    too_long: 'players_name_too_long',
    control_character: 'players_name_bad',
    taken: 'players_name_taken',
    full: 'players_full',
    unavailable: 'records_unavailable',
  };
  const problemText = (problem) => (problem ? kit.text(PROBLEM_TEXTS[problem]) : '');

  // ------------------------------------------------------------ holding to open
  const hold = $('caregiver-open');
  const bar = hold.querySelector('.hold-progress');
  let holdTimer = 0;
  let holdFrame = 0;
  let holdStart = 0;
  let holdBy = '';

  function showProgress() {
    const part = Math.min(1, (performance.now() - holdStart) / HOLD_MS);
    bar.style.transform = 'scaleX(' + part + ')';
    if (holdBy) holdFrame = requestAnimationFrame(showProgress);
  }

  function startHold(by) {
    if (holdBy) return;
    holdBy = by;
    holdStart = performance.now();
    hold.classList.add('holding');
    holdTimer = setTimeout(() => {
      const key = holdBy === 'key';
      stopHold();
      open(key);
    }, HOLD_MS);
    showProgress();
  }

  function stopHold() {
    holdBy = '';
    clearTimeout(holdTimer);
    cancelAnimationFrame(holdFrame);
    hold.classList.remove('holding');
    bar.style.transform = 'scaleX(0)';
  }

  hold.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    try {
      hold.setPointerCapture(event.pointerId);
    } catch (e) {
      // A pointer already gone: its up event ends the hold anyway.
    }
    startHold('pointer');
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    hold.addEventListener(type, () => { if (holdBy === 'pointer') stopHold(); });
  }
  hold.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    if (!event.repeat) startHold('key');
  });
  hold.addEventListener('keyup', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    if (holdBy === 'key') stopHold();
  });
  hold.addEventListener('blur', stopHold);
  // A long press on a touch screen would otherwise bring up the browser's
  // menu, and the finger's release would come as a click on whatever of the
  // area opened under it.
  hold.addEventListener('contextmenu', (event) => event.preventDefault());
  hold.addEventListener('touchend', (event) => event.preventDefault());

  // ------------------------------------------------------------ the area
  function open(byKey) {
    openedByKey = byKey;
    renaming = '';
    removing = null;
    confirmBox.hidden = true;
    frame.inert = false;
    nameField.value = '';
    setProblem(addProblem, '');
    kit.showLayer(area);
    kit.closeRecords();
    render();
    nameField.focus();
  }

  function close() {
    if (area.hidden) return;
    confirmBox.hidden = true;
    kit.hideLayer(area);
    if (openedByKey) $('menu-records').focus();
    else kit.focusCanvas();
  }

  function setProblem(el, problem) {
    el.textContent = problemText(problem);
    el.hidden = !problem;
  }

  function textButton(textName, className, act, key) {
    const el = document.createElement('button');
    el.type = 'button';
    el.className = className;
    el.dataset.act = act;
    el.dataset.key = key;
    el.textContent = kit.text(textName);
    return el;
  }

  function row(p) {
    const li = document.createElement('li');
    li.className = 'player-row';
    li.dataset.key = p.key;
    const mark = document.createElement('span');
    mark.className = 'player-mark colour-' + p.colour;
    mark.setAttribute('aria-hidden', 'true');
    mark.textContent = P.initialOf(p.name);
    li.appendChild(mark);
    const nameId = 'player-name-' + p.key;
    if (renaming === p.key) {
      const box = document.createElement('div');
      box.className = 'player-rename';
      const label = document.createElement('label');
      label.htmlFor = 'player-rename-' + p.key;
      label.textContent = kit.text('players_rename_label');
      const field = document.createElement('input');
      field.type = 'text';
      field.id = 'player-rename-' + p.key;
      field.className = 'player-rename-field';
      field.autocomplete = 'off';
      field.spellcheck = false;
      field.value = p.name;
      field.dataset.key = p.key;
      const problem = document.createElement('p');
      problem.className = 'players-problem';
      problem.id = 'player-rename-problem-' + p.key;
      problem.setAttribute('role', 'alert');
      setProblem(problem, renameProblem);
      field.setAttribute('aria-describedby', problem.id);
      box.append(label, field, textButton('players_rename_save', 'primary', 'rename-save', p.key),
                 textButton('players_cancel', 'secondary', 'rename-cancel', p.key), problem);
      li.appendChild(box);
      return li;
    }
    const name = document.createElement('span');
    name.className = 'player-row-name';
    name.id = nameId;
    name.textContent = p.name;
    const actions = document.createElement('div');
    actions.className = 'player-row-actions';
    const clear = textButton('players_clear_colours', 'secondary switch', 'clear', p.key);
    clear.setAttribute('aria-pressed', String(p.clear_colours));
    const state = document.createElement('span');
    state.className = 'switch-state';
    state.setAttribute('aria-hidden', 'true');
    state.textContent = kit.text(p.clear_colours ? 'players_clear_on' : 'players_clear_off');
    clear.append(' ', state);
    const buttons = [textButton('players_rename', 'secondary', 'rename', p.key), clear,
                     textButton('players_remove', 'danger', 'remove', p.key)];
    for (const b of buttons) b.setAttribute('aria-describedby', nameId);
    actions.append(...buttons);
    li.append(name, actions);
    return li;
  }

  // Draws the list as stored, the focus kept on the control that had it.
  function render() {
    const active = document.activeElement;
    const focused = active && rows.contains(active)
      ? {act: active.dataset.act, key: active.dataset.key, field: active.classList.contains('player-rename-field')}
      : null;
    const shown = list.roster.visible();
    if (renaming && !shown.some((p) => p.key === renaming)) renaming = '';
    rows.replaceChildren(...shown.map(row));
    $('players-none').hidden = shown.length > 0;
    if (focused) {
      const selector = focused.field ? '.player-rename-field'
        : '[data-act="' + focused.act + '"]';
      const again = [...rows.querySelectorAll(selector)].find((el) => el.dataset.key === focused.key);
      if (again) again.focus();
    }
  }

  // Applies `edit` to the stored list: the problem it reports ('' when none),
  // or 'unavailable' when the browser keeps nothing.
  async function change(edit) {
    let problem = '';
    try {
      await list.change((roster) => {
        problem = edit(roster) || '';
        return problem === '';
      });
    } catch (e) {
      console.warn('players list not changed: ' + e);
      problem = 'unavailable';
    }
    return problem;
  }

  async function add() {
    const name = nameField.value;
    const problem = await change((roster) => {
      const wrong = roster.checkName(name) || (roster.full ? 'full' : '');
      if (wrong) return wrong;
      return roster.add(name) ? '' : 'full';
    });
    setProblem(addProblem, problem);
    if (!problem) nameField.value = '';
    render();
    nameField.focus();
  }

  async function saveRename(key) {
    const field = rows.querySelector('.player-rename-field');
    const name = field ? field.value : '';
    const problem = await change((roster) => roster.checkName(name, key) ||
      (roster.rename(key, name) ? '' : 'empty'));
    renameProblem = problem;
    if (!problem) renaming = '';
    render();
    const back = problem ? rows.querySelector('.player-rename-field')
      : [...rows.querySelectorAll('[data-act="rename"]')].find((el) => el.dataset.key === key);
    if (back) back.focus();
  }

  function startRename(key) {
    renaming = key;
    renameProblem = '';
    render();
    const field = rows.querySelector('.player-rename-field');
    if (field) {
      field.focus();
      field.select();
    }
  }

  function cancelRename() {
    const key = renaming;
    renaming = '';
    renameProblem = '';
    render();
    const back = [...rows.querySelectorAll('[data-act="rename"]')].find((el) => el.dataset.key === key);
    if (back) back.focus();
  }

  function askRemove(key) {
    const player = list.roster.find(key);
    if (!player) return;
    removing = player;
    $('players-remove-title').textContent = kit.fill(kit.text('players_remove_title'), {name: player.name});
    confirmBox.hidden = false;
    frame.inert = true;
    $('players-remove-no').focus();
  }

  function closeConfirm() {
    const key = removing ? removing.key : '';
    removing = null;
    confirmBox.hidden = true;
    frame.inert = false;
    const back = [...rows.querySelectorAll('[data-act="remove"]')].find((el) => el.dataset.key === key);
    if (back) back.focus();
    else nameField.focus();
  }

  async function remove() {
    const key = removing ? removing.key : '';
    removing = null;
    confirmBox.hidden = true;
    frame.inert = false;
    const problem = await change((roster) => (roster.remove(key) ? '' : 'empty'));
    setProblem(addProblem, problem === 'unavailable' ? problem : '');
    render();
    nameField.focus();
  }

  async function toggleClear(key) {
    const player = list.roster.find(key);
    if (!player) return;
    const on = !player.clear_colours;
    const problem = await change((roster) => (roster.setClearColours(key, on) ? '' : 'empty'));
    setProblem(addProblem, problem === 'unavailable' ? problem : '');
    render();
  }

  // Enter in a text field adds or renames, but not while the input method
  // is still composing a syllable: that Enter only finishes it.
  const composing = (event) => event.isComposing || event.keyCode === 229;
  nameField.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !composing(event)) {
      event.preventDefault();
      add();
    }
  });
  $('players-add-button').addEventListener('click', add);
  rows.addEventListener('click', (event) => {
    const target = event.target.closest('button');
    if (!target) return;
    const key = target.dataset.key;
    const act = {
      rename: () => startRename(key),
      'rename-save': () => saveRename(key),
      'rename-cancel': cancelRename,
      clear: () => toggleClear(key),
      remove: () => askRemove(key),
    }[target.dataset.act];
    if (act) act();
  });
  rows.addEventListener('keydown', (event) => {
    if (!event.target.classList.contains('player-rename-field')) return;
    if (event.key === 'Enter' && !composing(event)) {
      event.preventDefault();
      saveRename(event.target.dataset.key);
    } else if (event.key === 'Escape' && !composing(event)) {
      event.preventDefault();
      event.stopPropagation();
      cancelRename();
    }
  });
  $('players-remove-yes').addEventListener('click', remove);
  $('players-remove-no').addEventListener('click', closeConfirm);
  $('caregivers-close').addEventListener('click', close);
  area.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || composing(event)) return;
    event.preventDefault();
    if (!confirmBox.hidden) closeConfirm();
    else close();
  });
  window.addEventListener('kettavo-players-changed', () => {
    if (!area.hidden) render();
  });
})();
