// kettavo-player-list.js: this device's players list as the page's store
// keeps it (vorlix_64_rhythm_memory_players.json beside the logs): read once
// the store is open, read again when another tab changed it, and changed
// only by reading and writing it in one transaction, so two tabs never lose
// each other's changes. window.kettavoPlayerList; the window event
// kettavo-players-changed follows every new reading.
'use strict';

(function () {
  const P = window.KettavoPlayers;
  const store = () => window.kettavoRecords || null;
  const encode = (text) => new TextEncoder().encode(text);

  // The list that stored bytes hold. Bytes that are no players list (a
  // damaged record) read as an empty list, which the next change replaces:
  // the players' logs stay under their keys whatever happens to the list.
  function rosterOf(bytes) {
    if (!bytes || !bytes.length) return new P.Roster();
    let text;
    try {
      text = new TextDecoder('utf-8', {fatal: true}).decode(bytes);
    } catch (e) {
      return new P.Roster();
    }
    return P.Roster.fromJson(text) || new P.Roster();
  }

  let roster = new P.Roster();
  let known = false;
  let reads = 0;

  function changed() {
    window.dispatchEvent(new Event('kettavo-players-changed'));
  }

  // Reads the stored list; a storage that fails or is missing gives none.
  async function read() {
    const read = ++reads;
    let next = new P.Roster();
    const s = store();
    if (s && typeof s.readDocument === 'function') {
      try {
        next = rosterOf(await s.readDocument(P.FILE_NAME));
      } catch (e) {
        next = new P.Roster();
      }
    }
    if (read !== reads) return;  // a newer read is under way
    roster = next;
    known = true;
    changed();
  }

  const loaded = read();
  window.addEventListener('kettavo-document-changed', (event) => {
    if (event.detail && event.detail.name === P.FILE_NAME) read();
  });

  window.kettavoPlayerList = {
    // The list as last read; empty until then.
    get roster() { return roster; },
    // Whether the stored list has been read (or found missing or unreadable).
    get known() { return known; },
    loaded,
    // Applies `edit` to the list as stored now and stores the result when
    // `edit` returns something true; that result is the answer. Fails when
    // the browser keeps nothing.
    async change(edit) {
      const s = store();
      if (!s || typeof s.updateDocument !== 'function') throw new Error('records are not kept here');
      let outcome = null;
      const bytes = await s.updateDocument(P.FILE_NAME, (stored) => {
        const current = rosterOf(stored);
        outcome = edit(current);
        return outcome ? encode(current.toJson()) : null;
      });
      ++reads;  // a read begun before this change would bring the old list back
      roster = rosterOf(bytes);
      known = true;
      changed();
      return outcome;
    },
  };
})();
