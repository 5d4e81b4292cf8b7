// hub_records.test.mjs: what the caregivers' page makes of the server's
// documents (web/hub-records.js), in Node without a browser: CSV fields
// quoted as a device's log quotes them, the rows of a player's file in the
// order of their starts across devices, the weeks the list shows (a year's
// end, a leap day, a change of clocks), the starts the view gives as numbers,
// and the weeks' shares. The whole files are compared byte for byte in
// hub_page.test.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {runInNewContext} from 'node:vm';

const source = readFileSync(new URL('../../web/hub-records.js', import.meta.url), 'utf8');
const context = {};
runInNewContext(source, context);
const R = context.KettavoHubRecords;
const fixture = JSON.parse(readFileSync(new URL('../fixtures/hub-documents.json', import.meta.url), 'utf8'));

test('fields are quoted only where the log quotes them, and a player\'s file is the device\'s form', () => {
  const cases = [['plain', 'plain'], ['a,b', '"a,b"'], ['say "hi"', '"say ""hi"""'], ['two\r\nlines', '"two\r\nlines"'],
                 ['line\n', '"line\n"'], [' spaced ', ' spaced '], [970, '970'], [0, '0'], ['', '']];
  for (const [value, written] of cases) assert.equal(R.csvField(value), written, JSON.stringify(value));
  // The fixture's rows from two devices, in the order of their starts and,
  // for the same second, of the devices' ids; each line as the device wrote it.
  const [pc, guest, tablet] = fixture.sessions;
  const csv = R.playerCsv([tablet.document, guest.document, pc.document]);
  assert.equal(csv, R.COLUMNS.join(',') + '\r\n' + pc.line + tablet.line + guest.line);
  assert.equal(R.playerFileName('김/영:희 '), '김영희_vorlix_64_rhythm_memory_sessions.csv');
  assert.equal(R.playerFileName('::'), 'vorlix_64_rhythm_memory_sessions.csv');
});

test('the weeks end with the one holding today, each from its Monday', () => {
  const weeks = (y, m, d, n) => [...R.weeksUpTo(new Date(y, m - 1, d, 12), n)];
  assert.deepEqual(weeks(2027, 1, 3, 3), ['2026-12-14', '2026-12-21', '2026-12-28']);  // a Sunday
  assert.deepEqual(weeks(2027, 1, 4, 2), ['2026-12-28', '2027-01-04']);  // a Monday
  assert.deepEqual(weeks(2024, 3, 1, 2), ['2024-02-19', '2024-02-26']);
  // Across a change of clocks (the zone the tests run in may have one).
  assert.equal(weeks(2026, 3, 30, 12).length, 12);
  assert.ok(weeks(2026, 11, 2, 12).every((w) => new Date(w + 'T12:00:00').getDay() === 1));
});

test('the view\'s numbers become starts, and rows become the weeks\' shares', () => {
  assert.equal(R.startOfNumber(20261215090005), '2026-12-15T09:00:05');
  for (const bad of [null, '20261215090005', 2026121509000.5, 9e15, 123]) assert.equal(R.startOfNumber(bad), null);
  const rows = [{key: ['2026-12-14', 'k'], value: [2, 150, 50]}, {key: ['2026-12-14', 'm'], value: [1, 1, 0]},
                {key: ['2026-12-28', 'k'], value: [1, 0, 0]}, {key: ['2027-01-04', 'k'], value: [5, 5, 5]}];
  const shares = R.weeklySharesByPlayer(rows, ['2026-12-14', '2026-12-21', '2026-12-28']);
  assert.deepEqual([...shares.keys()], ['k', 'm']);
  assert.deepEqual(JSON.parse(JSON.stringify(shares.get('k'))), [
    {week: '2026-12-14', sessions: 2, share: 75}, {week: '2026-12-21', sessions: 0, share: null},
    {week: '2026-12-28', sessions: 1, share: null}]);
  assert.deepEqual(JSON.parse(JSON.stringify(shares.get('m'))).map((w) => w.share), [100, null, null]);
});
