// documents.mjs: the documents a browser device sends a facility's server,
// made from its session logs and its players list exactly as the desktop
// game makes them (docs/facility-hub.md): one per session row, with an id
// fixed by the row itself so that sending it again never makes a second
// document, one per player, and one for the device. Pure: bytes and values
// in, plain objects out.

export const GAME_COLUMNS = ['game', 'status', 'started_at', 'ended_at', 'duration_seconds', 'language',
  'levels_cleared', 'correct_actions', 'wrong_actions', 'hints_used', 'restarts', 'score'];
const NUMBER_COLUMNS = new Set(['duration_seconds', 'levels_cleared', 'correct_actions', 'wrong_actions',
  'hints_used', 'restarts', 'score']);
export const GUEST_KEY = 'guest';

// The 32-bit FNV-1a hash of the bytes, as eight lower-case hex digits.
export function fnv1a32(bytes) {
  let hash = 0x811c9dc5;
  for (const byte of bytes) {
    hash ^= byte;
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}

// The fields of one CSV line (RFC 4180 quoting), or null when a quote is left open.
function csvFields(text) {
  const fields = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c !== '"') field += c;
      else if (text[i + 1] === '"') {
        field += '"';
        i++;
      } else quoted = false;
    } else if (c === '"') quoted = true;
    else if (c === ',') {
      fields.push(field);
      field = '';
    } else field += c;
  }
  if (quoted) return null;
  fields.push(field);
  return fields;
}

const decoder = new TextDecoder('utf-8', {fatal: true});
const encoder = new TextEncoder();

// The session document of one row: `line` is the row's bytes (or its text)
// without the closing CR LF; `player` {key, name} or null for a guest's row
// (named `guestName`). Null for a line that is not a row of twelve columns
// with whole numbers where the log has them (a header, a damaged line).
export function sessionDocument(line, device, player, guestName) {
  const bytes = typeof line === 'string' ? encoder.encode(line) : line;
  let text;
  try {
    text = decoder.decode(bytes);
  } catch (e) {
    return null;
  }
  const fields = csvFields(text);
  if (!fields || fields.length !== GAME_COLUMNS.length || fields[0] === 'game') return null;
  const doc = {_id: '', type: 'session'};
  for (let i = 0; i < GAME_COLUMNS.length; i++) {
    const name = GAME_COLUMNS[i];
    if (NUMBER_COLUMNS.has(name)) {
      if (!/^\d{1,15}$/.test(fields[i])) return null;
      doc[name] = Number(fields[i]);
    } else {
      doc[name] = fields[i];
    }
  }
  const who = player ? {key: player.key, name: player.name} : {key: GUEST_KEY, name: guestName};
  doc.player = who;
  doc.device = {id: device.id, name: device.name, platform: device.platform};
  doc._id = ['session', device.id, who.key, doc.started_at, fnv1a32(bytes)].join(':');
  return doc;
}

// The session documents of a whole log's bytes, in the log's order: every
// line ended by CR LF (a last line without one is a row still being written
// and waits), the header and damaged lines left out.
export function sessionDocuments(logBytes, device, player, guestName) {
  const docs = [];
  if (!logBytes) return docs;
  let start = 0;
  for (let i = 0; i + 1 < logBytes.length; i++) {
    if (logBytes[i] !== 0x0d || logBytes[i + 1] !== 0x0a) continue;
    const doc = sessionDocument(logBytes.subarray(start, i), device, player, guestName);
    if (doc) docs.push(doc);
    start = i + 2;
    i++;
  }
  return docs;
}

// A player's document: the players list's entry as it is on the device.
export function playerDocument(entry) {
  return {_id: 'player:' + entry.key, type: 'player', key: entry.key, name: entry.name,
          colour: entry.colour, hidden: entry.hidden, clear_colours: entry.clear_colours,
          changed_at: entry.changed_at};
}

// The players list's entry a player document holds (the list's own reading
// tidies and checks it further).
export function playerEntry(doc) {
  return {key: doc.key, name: doc.name, colour: doc.colour, hidden: doc.hidden,
          clear_colours: doc.clear_colours, changed_at: doc.changed_at};
}

// The device's own document: when it last finished sending and how many
// rows were still waiting then.
export function deviceDocument(device, lastSync, waiting) {
  return {_id: 'device:' + device.id, type: 'device', id: device.id, name: device.name,
          platform: device.platform, last_sync: lastSync, waiting};
}
