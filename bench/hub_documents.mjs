// hub_documents.mjs: a large facility's database for the caregivers' page
// benchmark, made the same on every run: DEVICES devices, each with
// SESSIONS sessions over the year before `end`, played by 120 residents
// (each on a few devices, the guests' too), with the players list and the
// devices' own documents.
import {csvTime, deviceDocument, playerDocument, sessionDocument} from '../tests/web/hub_server.mjs';

// A small, fixed pseudo-random sequence (mulberry32), so every run loads the same documents.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const hex16 = (next) => Array.from({length: 16}, () => Math.floor(next() * 16).toString(16)).join('');
const FAMILY = ['김', '이', '박', '최', '정', '강', '조', '윤', '장', '임'];
const GIVEN = ['영희', '철수', '순자', '영수', '정숙', '민수', '옥순', '상철', '말순', '광수', '복순'];

export function facilityDocuments({devices = 50, sessions = 2000, players = 120, end = new Date()} = {}) {
  const next = random(31);
  const people = Array.from({length: players}, (_, i) => ({
    key: hex16(next), name: FAMILY[i % 10] + GIVEN[Math.floor(i / 10) % 11] + (i >= 110 ? String(i) : ''),
  }));
  const docs = people.map((p) => playerDocument(p.key, p.name));
  const year = 365 * 86400 * 1000;
  for (let d = 0; d < devices; d++) {
    const device = {id: hex16(next), name: `태블릿 ${d + 1}`, platform: d % 5 === 0 ? 'windows' : 'web'};
    // Each device's residents: a dozen of them, and its guests.
    const local = Array.from({length: 12}, () => people[Math.floor(next() * players)]);
    for (let s = 0; s < sessions; s++) {
      const start = new Date(end.getTime() - year + (year * (s + next())) / sessions);
      const stopped = next() < 0.2;
      const correct = stopped ? Math.floor(next() * 30) : 60 + Math.floor(next() * 40);
      const wrong = stopped ? Math.floor(next() * 10) : 100 - correct;
      const duration = 120 + Math.floor(next() * 900);
      const row = {game: 'vorlix_64_rhythm_memory', status: stopped ? 'stopped' : 'completed',
                   started_at: csvTime(start), ended_at: csvTime(new Date(start.getTime() + duration * 1000)),
                   duration_seconds: duration, language: 'ko', levels_cleared: 0,
                   correct_actions: correct, wrong_actions: wrong, hints_used: 0, restarts: 0, score: correct};
      const who = next() < 0.1 ? null : local[Math.floor(next() * local.length)];
      docs.push(sessionDocument(row, device, who));
    }
    docs.push(deviceDocument(device, csvTime(end)));
  }
  return docs;
}
