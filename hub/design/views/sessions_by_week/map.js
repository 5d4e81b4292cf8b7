// Every session by the Monday of its week and its player (["YYYY-MM-DD",
// player key]), valued [1, right answers, wrong answers], so that the _sum
// reduce grouped by both, over the range of the last weeks, gives every
// player's sessions and share of right answers in each of those weeks in
// one request: this week's count and the charts over time, from the index.
function (doc) {
  if (doc.type !== 'session') return;
  var t = doc.started_at;
  var day = new Date(Date.UTC(Number(t.slice(0, 4)), Number(t.slice(5, 7)) - 1, Number(t.slice(8, 10))));
  day.setUTCDate(day.getUTCDate() - (day.getUTCDay() + 6) % 7);
  var monday = day.toISOString().slice(0, 10);
  emit([monday, doc.player.key], [1, doc.correct_actions, doc.wrong_actions]);
}
