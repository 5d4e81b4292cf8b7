// hub-records.js: what the caregivers' page (hub.html) makes of the session
// documents a facility's server holds, with no page and no network: the CSV
// files (a player's exactly as a device writes its file; everyone's with the
// player and the device in front), the weeks it lists, and the starts the
// views give as numbers. window.KettavoHubRecords; Node's tests run it in a
// context of their own.
'use strict';

(function (global) {
  const COLUMNS = ['game', 'status', 'started_at', 'ended_at', 'duration_seconds', 'language',
                   'levels_cleared', 'correct_actions', 'wrong_actions', 'hints_used', 'restarts',
                   'score'];
  // In front of the twelve in the file of everyone's sessions.
  const EVERYONE_COLUMNS = ['player_key', 'player_name', 'device_id', 'device_name'];
  const LOG_NAME = 'vorlix_64_rhythm_memory_sessions.csv';
  const EVERYONE_NAME = 'vorlix_64_rhythm_memory_all_players_sessions.csv';
  const CRLF = '\r\n';

  // A field as the device's log writes it (RFC 4180): quoted, its quotes
  // doubled, when it holds a comma, a quote or a line break.
  function csvField(value) {
    const text = value === undefined || value === null ? '' : String(value);
    return /[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
  }
  const csvLine = (fields) => fields.map(csvField).join(',') + CRLF;
  const columnsOf = (doc) => COLUMNS.map((c) => doc[c]);

  // Sessions by start, then by device, as the view gives them: the order a
  // device's file has them in, for sessions from every device.
  function byStart(a, b) {
    if (a.started_at !== b.started_at) return a.started_at < b.started_at ? -1 : 1;
    const da = a.device.id, db = b.device.id;
    return da === db ? 0 : da < db ? -1 : 1;
  }

  // One player's sessions from every device: the device's header and its
  // twelve columns, CR LF after every line.
  function playerCsv(docs) {
    return csvLine(COLUMNS) + docs.slice().sort(byStart).map((d) => csvLine(columnsOf(d))).join('');
  }

  // Everyone's: the player's key and name and the device's id and name in
  // front. nameOf(key, doc) gives the player's name as the players list has it now.
  function everyoneCsv(docs, nameOf) {
    const lines = [csvLine(EVERYONE_COLUMNS.concat(COLUMNS))];
    for (const d of docs) {
      lines.push(csvLine([d.player.key, nameOf(d.player.key, d), d.device.id, d.device.name]
        .concat(columnsOf(d))));
    }
    return lines.join('');
  }

  // A player's file is named like a device's download of it: the name in
  // front, without characters no file system takes.
  function playerFileName(name) {
    const tidy = String(name || '').replace(/[\\/:*?"<>|\u0000-\u001f]/g, '').trim();
    return (tidy ? tidy + '_' : '') + LOG_NAME;
  }

  const pad = (n) => String(n).padStart(2, '0');
  const isoDay = (date) => date.getFullYear() + '-' + pad(date.getMonth() + 1) + '-' + pad(date.getDate());

  // The Mondays of the `count` weeks up to the one holding `today` (local
  // time, as the devices write their starts), the oldest first.
  function weeksUpTo(today, count) {
    const monday = new Date(today.getFullYear(), today.getMonth(), today.getDate());
    monday.setDate(monday.getDate() - ((monday.getDay() + 6) % 7));
    const weeks = [];
    for (let i = count - 1; i >= 0; i--) {
      const day = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() - 7 * i);
      weeks.push(isoDay(day));
    }
    return weeks;
  }

  // The start YYYYMMDDhhmmss that the sessions_by_player view gives as a
  // number, as the CSV writes it; null for anything else.
  function startOfNumber(value) {
    if (typeof value !== 'number' || !Number.isSafeInteger(value) || value < 10000101000000 ||
        value > 99991231235959) return null;
    const t = String(value);
    return `${t.slice(0, 4)}-${t.slice(4, 6)}-${t.slice(6, 8)}T${t.slice(8, 10)}:${t.slice(10, 12)}:${t.slice(12, 14)}`;
  }

  // The rows of sessions_by_week grouped by week and player (keys [Monday,
  // player key], values [sessions, right, wrong]) laid on `weeks`: for each
  // player, each week's sessions and share of right answers in percent
  // (null without an answer). A Map from player key.
  function weeklySharesByPlayer(rows, weeks) {
    const byPlayer = new Map();
    for (const row of rows) {
      if (!Array.isArray(row.key) || !Array.isArray(row.value)) continue;
      const [week, key] = row.key;
      if (!byPlayer.has(key)) byPlayer.set(key, new Map());
      byPlayer.get(key).set(week, row.value);
    }
    const shares = new Map();
    for (const [key, byWeek] of byPlayer) {
      shares.set(key, weeks.map((week) => {
        const [sessions, right, wrong] = byWeek.get(week) || [0, 0, 0];
        const answered = right + wrong;
        return {week, sessions, share: answered > 0 ? (100 * right) / answered : null};
      }));
    }
    return shares;
  }

  global.KettavoHubRecords = Object.freeze({
    COLUMNS, EVERYONE_COLUMNS, LOG_NAME, EVERYONE_NAME, csvField, playerCsv, everyoneCsv,
    playerFileName, weeksUpTo, startOfNumber, weeklySharesByPlayer,
  });
})(typeof window !== 'undefined' ? window : globalThis);
