// Every session by player and the Monday of its week ([player key,
// "YYYY-MM-DD"]), valued [1, right answers, wrong answers], so that the _sum
// reduce grouped by both gives each week's sessions and share of right
// answers: this week's count and the chart over time, from the index.
function (doc) {
  if (doc.type !== 'session') return;
  var t = doc.started_at;
  var day = new Date(Date.UTC(Number(t.slice(0, 4)), Number(t.slice(5, 7)) - 1, Number(t.slice(8, 10))));
  day.setUTCDate(day.getUTCDate() - (day.getUTCDay() + 6) % 7);
  var monday = day.toISOString().slice(0, 10);
  emit([doc.player.key, monday], [1, doc.correct_actions, doc.wrong_actions]);
}
