// kettavo-players.js: the players of a shared device (a care centre's
// tablet, a couple's computer) as the page keeps them: their list's rules
// and its JSON file form, the same as the desktop game's (a key of 16 hex
// digits that never changes and is never given again, tidy names of at most
// 20 characters, unique among the players offered, removing a player only
// hides them, eight colours spread over the players). Pure: text in, text
// out; kettavo-player-list.js stores it.
'use strict';

(function (root) {
  const FORMAT = 'kettavo-players 1';
  const FILE_NAME = 'vorlix_64_rhythm_memory_players.json';
  const LOG_NAME = 'vorlix_64_rhythm_memory_sessions.csv';
  const COLOUR_COUNT = 8;
  const NAME_MAX_CHARACTERS = 20;
  // Far more than a centre's residents on one device; keeps the file and the
  // choosing screen bounded whatever a file says.
  const MAX_ENTRIES = 500;
  const KEY = /^[0-9a-f]{16}$/;
  const TIME = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/;

  const isPlayerKey = (key) => typeof key === 'string' && KEY.test(key);
  // Where a player's session log is stored, beside the guest's.
  const logNameOf = (key) => (key ? 'players/' + key + '/' + LOG_NAME : LOG_NAME);

  // Surrounding spaces (ASCII and the ideographic space) trimmed, inner runs
  // of them made one space.
  function tidyName(name) {
    return String(name).split(/[ \t\u3000]+/).filter((part) => part !== '').join(' ');
  }

  // A character that cannot be shown: a control character, or half of a
  // surrogate pair that cannot be written as UTF-8.
  function hasBadCharacter(text) {
    for (const c of text) {
      const code = c.codePointAt(0);
      if (code < 0x20 || (code >= 0x7f && code < 0xa0) || (code >= 0xd800 && code < 0xe000)) {
        return true;
      }
    }
    return false;
  }

  const characterCount = (text) => [...text].length;

  // The first letter of a name as a person reads it (a syllable, not half of one).
  function initialOf(name) {
    const text = tidyName(name);
    if (typeof Intl !== 'undefined' && Intl.Segmenter) {
      for (const {segment} of new Intl.Segmenter('ko', {granularity: 'grapheme'}).segment(text)) {
        return segment;
      }
      return '';
    }
    return [...text][0] || '';
  }

  const pad = (n) => String(n).padStart(2, '0');
  // Local time, to the second, in the log's form.
  function nowText(date = new Date()) {
    return date.getFullYear() + '-' + pad(date.getMonth() + 1) + '-' + pad(date.getDate()) +
      'T' + pad(date.getHours()) + ':' + pad(date.getMinutes()) + ':' + pad(date.getSeconds());
  }

  // 64 bits from the system's random source, as hex.
  function randomKey() {
    const bytes = new Uint8Array(8);
    root.crypto.getRandomValues(bytes);
    return [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  }

  // A value as compact JSON with members in name order, as the desktop game
  // writes its documents, so both write a list byte for byte alike.
  function sortedJson(value) {
    if (Array.isArray(value)) return '[' + value.map(sortedJson).join(',') + ']';
    if (value && typeof value === 'object') {
      return '{' + Object.keys(value).sort()
        .map((name) => JSON.stringify(name) + ':' + sortedJson(value[name])).join(',') + '}';
    }
    return JSON.stringify(value);
  }

  class Roster {
    constructor() {
      this.entries = [];  // every player, hidden ones too, in the order added
      this.lastPlayerKey = '';
    }

    // The players offered for play, in the order they were added.
    visible() { return this.entries.filter((p) => !p.hidden); }
    find(key) { return this.entries.find((p) => p.key === key) || null; }
    get full() { return this.entries.length >= MAX_ENTRIES; }

    // What is wrong with `name` for a new or renamed player (`exceptKey`:
    // the one renamed), or '' when nothing is: 'empty', 'control_character',
    // 'too_long' or 'taken' (by another player offered now).
    checkName(name, exceptKey = '') {
      const tidy = tidyName(name);
      if (tidy === '') return 'empty';
      if (hasBadCharacter(tidy)) return 'control_character';
      if (characterCount(tidy) > NAME_MAX_CHARACTERS) return 'too_long';
      if (this.entries.some((p) => !p.hidden && p.key !== exceptKey && p.name === tidy)) return 'taken';
      return '';
    }

    leastUsedColour() {
      const used = new Array(COLOUR_COUNT).fill(0);
      for (const p of this.entries) {
        if (!p.hidden && Number.isInteger(p.colour) && p.colour >= 0 && p.colour < COLOUR_COUNT) used[p.colour]++;
      }
      return used.indexOf(Math.min(...used));
    }

    // Adds a player under a fresh key (`newKey` is asked again should it give
    // a key already used): the key, or null for a name with a problem or a
    // full list.
    add(name, newKey = randomKey, now = nowText()) {
      if (this.checkName(name) !== '' || this.full) return null;
      let key = '';
      for (let attempt = 0; attempt < 8 && (key === '' || this.find(key)); attempt++) key = newKey();
      if (!isPlayerKey(key) || this.find(key)) return null;
      this.entries.push({key, name: tidyName(name), colour: this.leastUsedColour(), hidden: false,
                         clear_colours: false, changed_at: now});
      return key;
    }

    rename(key, name, now = nowText()) {
      const p = this.find(key);
      if (!p || p.hidden || this.checkName(name, key) !== '') return false;
      p.name = tidyName(name);
      p.changed_at = now;
      return true;
    }

    // Hides the player: their records and their key stay.
    remove(key, now = nowText()) {
      const p = this.find(key);
      if (!p || p.hidden) return false;
      p.hidden = true;
      p.changed_at = now;
      if (this.lastPlayerKey === key) this.lastPlayerKey = '';
      return true;
    }

    setClearColours(key, on, now = nowText()) {
      const p = this.find(key);
      if (!p || p.hidden) return false;
      if (p.clear_colours !== on) {
        p.clear_colours = on;
        p.changed_at = now;
      }
      return true;
    }

    // Takes `incoming` (a tidy entry from another device, as fromJson reads
    // one) where it is new here or changed later than this device's entry,
    // as the desktop game's list does: true when anything changed. The times
    // are of one form, so text order is time order.
    merge(incoming) {
      if (!incoming || !isPlayerKey(incoming.key)) return false;
      const here = this.find(incoming.key);
      const copy = {key: incoming.key, name: incoming.name, colour: incoming.colour, hidden: incoming.hidden,
                    clear_colours: incoming.clear_colours, changed_at: incoming.changed_at};
      if (!here) {
        if (this.full) return false;
        this.entries.push(copy);
        return true;
      }
      if (incoming.changed_at <= here.changed_at || sortedJson(here) === sortedJson(copy)) return false;
      Object.assign(here, copy);
      return true;
    }

    // The player who played last on this device, if still offered.
    lastPlayer() {
      const p = this.find(this.lastPlayerKey);
      return p && !p.hidden ? p : null;
    }
    setLastPlayer(key) { this.lastPlayerKey = String(key); }

    toJson() {
      return sortedJson({format: FORMAT, players: this.entries, last_player: this.lastPlayerKey}) + '\n';
    }

    // The list a text gives, or null when it is not a players list at all;
    // entries that are damaged are left out.
    static fromJson(text) {
      let file;
      try {
        file = JSON.parse(text);
      } catch (e) {
        return null;
      }
      if (!file || typeof file !== 'object' || file.format !== FORMAT || !Array.isArray(file.players)) {
        return null;
      }
      const roster = new Roster();
      for (const entry of file.players) {
        if (roster.entries.length >= MAX_ENTRIES) break;
        if (!entry || typeof entry !== 'object') continue;
        const {key, name} = entry;
        if (!isPlayerKey(key) || roster.find(key) || typeof name !== 'string') continue;
        const tidy = tidyName(name);
        if (tidy === '') continue;
        const colour = entry.colour;
        const changed = typeof entry.changed_at === 'string' ? entry.changed_at : '';
        roster.entries.push({
          key,
          name: tidy,
          colour: Number.isInteger(colour) && colour >= 0 && colour < COLOUR_COUNT ? colour : 0,
          hidden: typeof entry.hidden === 'boolean' ? entry.hidden : false,
          clear_colours: typeof entry.clear_colours === 'boolean' ? entry.clear_colours : false,
          changed_at: TIME.test(changed) ? changed : '',
        });
      }
      roster.lastPlayerKey = typeof file.last_player === 'string' ? file.last_player : '';
      return roster;
    }
  }

  root.KettavoPlayers = Object.freeze({
    FILE_NAME, LOG_NAME, COLOUR_COUNT, NAME_MAX_CHARACTERS, MAX_ENTRIES,
    Roster, tidyName, initialOf, isPlayerKey, logNameOf, nowText, randomKey,
  });
})(globalThis);
