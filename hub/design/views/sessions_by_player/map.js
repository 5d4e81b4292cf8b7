// Every session by player and start ([player key, started_at, device id]),
// the guests' under "guest". The value is the start as the number
// YYYYMMDDhhmmss, so that the _stats reduce grouped by player gives each
// player's count of sessions and, as its max, the start of the last one:
// the caregivers' list from the index in one request.
function (doc) {
  if (doc.type !== 'session') return;
  var t = doc.started_at;
  emit([doc.player.key, t, doc.device.id],
       Number(t.slice(0, 4) + t.slice(5, 7) + t.slice(8, 10) + t.slice(11, 13) + t.slice(14, 16) +
              t.slice(17, 19)));
}
