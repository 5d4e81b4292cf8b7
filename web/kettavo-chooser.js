// kettavo-chooser.js: who plays a game. On a shared device with players set
// up, a new game first asks who plays: one large button per player (their
// name and a coloured mark with its first letter), and one for a guest. The
// game asks through window.kettavoPlayerChoice.take() as a game is about to
// start (frontends/web/web_player_choice.cpp): the answer is who plays, or
// null to hold the start while this page asks; the pick then queues the
// start again. During the chosen player's game the top bar shows their name
// and, when they need it, the page takes the clearer palette; back at the
// menu both go. With no players the answer is always a guest, at once.
'use strict';

(function () {
  const kit = window.__kettavoPageKit;
  const P = window.KettavoPlayers;
  const list = window.kettavoPlayerList;
  const $ = (id) => document.getElementById(id);
  const chooser = $('chooser');
  const buttons = $('chooser-list');
  // A press that began before the buttons came up (the second tap of a
  // double tap on the menu) picks nobody.
  const PRESS_AFTER_OPEN_MS = 400;

  const GUEST = Object.freeze({key: null, name: '', clearColours: false});
  let picked = null;        // who plays the start queued after a pick
  let waitingList = false;  // a start came before the list was read
  let playing = null;       // who plays the game under way (a player; null for a guest)
  let openedAt = 0;
  let returnFocus = null;
  let spaceDown = false;    // Space went down on a button of the chooser

  const pickOf = (p) => ({key: p.key, name: p.name, clearColours: p.clear_colours === true});

  function mark(colour, initial) {
    const el = document.createElement('span');
    el.className = 'player-mark ' + (colour === null ? 'guest-mark' : 'colour-' + colour);
    el.setAttribute('aria-hidden', 'true');
    el.textContent = initial;
    return el;
  }

  function button(pick, colour, name) {
    const el = document.createElement('button');
    el.type = 'button';
    el.className = 'player-button';
    el.dataset.key = pick.key || '';
    const label = document.createElement('span');
    label.className = 'player-name';
    label.textContent = name;
    el.append(mark(colour, P.initialOf(name)), label);
    el.addEventListener('click', () => choose(pick));
    return el;
  }

  // The keys held down now. The chooser waits for the key that started the
  // game to come up on the canvas: a release that landed on a button
  // instead would leave the game thinking the key still held, and the
  // game's next press of it a repeat it ignores.
  const held = new Set();
  let openWhenReleased = false;
  window.addEventListener('keydown', (event) => held.add(event.code), true);
  window.addEventListener('keyup', (event) => {
    held.delete(event.code);
    if (held.size === 0 && openWhenReleased) open();
  }, true);
  window.addEventListener('blur', () => {
    held.clear();
    if (openWhenReleased) open();
  });

  function ask() {
    if (held.size > 0) openWhenReleased = true;
    else open();
  }

  function open() {
    openWhenReleased = false;
    if (!chooser.hidden) return;
    const roster = list.roster;
    const shown = roster.visible().map((p) => button(pickOf(p), p.colour, p.name));
    shown.push(button(GUEST, null, kit.text('players_guest')));
    buttons.replaceChildren(...shown);
    picked = null;
    spaceDown = false;
    openedAt = performance.now();
    pressedAt = -Infinity;
    const active = document.activeElement;
    returnFocus = active && active.closest && active.closest('#menu') ? active : null;
    kit.showLayer(chooser);
    const last = roster.lastPlayer();
    const first = (last && shown.find((b) => b.dataset.key === last.key)) || shown[0];
    buttons.scrollTop = 0;
    first.focus();
  }

  function close() {
    kit.hideLayer(chooser);
    buttons.replaceChildren();
  }

  // Back to the menu without a game.
  function back() {
    if (chooser.hidden) return;
    close();
    if (returnFocus && returnFocus.isConnected) returnFocus.focus();
    else kit.focusCanvas();
  }

  function choose(pick) {
    if (chooser.hidden) return;
    close();
    picked = pick;
    kit.queueAction('start');
    if (pick.key) {
      // Remembered for the next choice on this device; the game does not wait.
      list.change((roster) => {
        if (roster.lastPlayerKey === pick.key || !roster.find(pick.key)) return false;
        roster.setLastPlayer(pick.key);
        return true;
      }).catch((e) => console.warn('players list: the last player not kept: ' + e));
    }
  }

  // Once the stored list is read: ask, or start a guest's game when the
  // device has no players.
  function afterList() {
    if (!waitingList) return;
    waitingList = false;
    if (list.roster.visible().length) {
      ask();
    } else {
      picked = GUEST;
      kit.queueAction('start');
    }
  }

  window.kettavoPlayerChoice = {
    take() {
      if (picked) {
        const pick = picked;
        picked = null;
        playing = pick.key ? pick : null;
        return pick;
      }
      if (!chooser.hidden || openWhenReleased) return null;
      if (!list.known) {
        waitingList = true;
        list.loaded.then(afterList);
        return null;
      }
      if (!list.roster.visible().length) {
        playing = null;
        return GUEST;
      }
      ask();
      return null;
    },
  };

  // ------------------------------------------------------------ keys
  // The buttons in reading order; arrows move through them as laid out
  // (left and right by one, up and down by a row), Home and End to the ends.
  function move(from, key) {
    const all = [...buttons.children];
    const at = all.indexOf(from);
    if (at < 0) return null;
    const top = all[0].offsetTop;
    const perRow = Math.max(1, all.filter((b) => b.offsetTop === top).length);
    const to = {ArrowLeft: at - 1, ArrowRight: at + 1, ArrowUp: at - perRow, ArrowDown: at + perRow,
                Home: 0, End: all.length - 1}[key];
    if (to === undefined) return null;
    return all[Math.max(0, Math.min(all.length - 1, to))];
  }

  // The keys of the press that started the game (its repeats while held, or
  // its release on a button) pick nobody: Enter picks as it goes down, Space
  // as it comes up after going down here.
  chooser.addEventListener('keydown', (event) => {
    const target = event.target.closest ? event.target.closest('.player-button') : null;
    if (event.key === 'Escape') {
      event.preventDefault();
      back();
    } else if (event.key === 'Enter' || event.key === ' ') {
      if (!target) return;  // the back button keeps its own keys
      event.preventDefault();
      if (event.repeat) return;
      if (event.key === 'Enter') target.click();
      else spaceDown = true;
    } else if (target) {
      const next = move(target, event.key);
      if (next) {
        event.preventDefault();
        next.focus();
      }
    }
  });
  chooser.addEventListener('keyup', (event) => {
    if (event.key !== ' ') return;
    const target = event.target.closest ? event.target.closest('.player-button') : null;
    if (!target) return;
    event.preventDefault();
    if (spaceDown) target.click();
    spaceDown = false;
  });
  // A click by mouse, pen or finger counts when its press came down here,
  // a moment after the buttons came up.
  let pressedAt = -Infinity;
  chooser.addEventListener('pointerdown', () => { pressedAt = performance.now(); }, true);
  chooser.addEventListener('click', (event) => {
    if (event.detail > 0 && pressedAt - openedAt < PRESS_AFTER_OPEN_MS) {
      event.stopPropagation();
      event.preventDefault();
    }
  }, true);
  $('chooser-back').addEventListener('click', back);

  // ------------------------------------------------------------ while playing
  // The top bar names the player; with the clearer palette the page's own
  // colours go clearer too, for that game only.
  const hud = $('hud');
  const badge = $('hud-player');
  window.addEventListener('kettavo-state', (event) => {
    const state = event.detail;
    if (state.menuVisible) playing = null;
    const clear = playing !== null && playing.clearColours && !state.menuVisible;
    document.documentElement.classList.toggle('clear-colours', clear);
    const named = playing !== null && state.hudVisible;
    if (named) {
      const player = list.roster.find(playing.key);
      const colour = player ? player.colour : 0;
      badge.replaceChildren(mark(colour, P.initialOf(playing.name)), document.createTextNode(playing.name));
    }
    badge.hidden = !named;
    hud.classList.toggle('with-player', named);
  });
})();
