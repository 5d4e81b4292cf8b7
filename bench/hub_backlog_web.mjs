// hub_backlog_web.mjs: how long a browser device's backlog takes to reach
// the facility's server: 2,000 rows stored while no server is set, then the
// server set by its link, timed from the page's load to the last row on the
// server (pouchdb-server in memory on loopback, as in the tests). Prints one
// JSON object: {"rows": 2000, "seconds": …}.
//   node bench/hub_backlog_web.mjs SITE_URL
// (NODE_PATH: the browser tests' packages; KETTAVO_HUB_MODULES: the hub's.)
import {openGame, newProfile} from '../tests/web/browser.mjs';
import {startHub} from '../tests/web/hub_sync_server.mjs';
import {rmSync} from 'node:fs';

const ROWS = 2000;
const site = process.argv[2] || process.env.KETTAVO_URL;
const HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
               'correct_actions,wrong_actions,hints_used,restarts,score\r\n';

const hub = await startHub();
const profile = newProfile();
try {
  // The backlog, stored as the game stores rows, before any server is set.
  let g = await openGame({url: site, profile, recordStates: false});
  await g.page.evaluate(async ({rows, header}) => {
    const enc = new TextEncoder();
    let text = '';
    for (let i = 0; i < rows; i++) {
      const day = new Date(Date.UTC(2026, 0, 1) + i * 3600000).toISOString().slice(0, 19);
      text += `vorlix_64_rhythm_memory,completed,${day},${day},300,ko,0,${i % 100},3,0,0,${i % 100}\r\n`;
    }
    window.kettavoRecords._queue({kind: 'append', name: window.kettavoRecords.fileName,
                                  bytes: enc.encode(text), header: enc.encode(header)});
    await window.kettavoRecords._commit();
  }, {rows: ROWS, header: HEADER});
  await g.close();

  const link = site + '#hub=' + Buffer.from(JSON.stringify(hub.settings())).toString('base64url');
  const start = Date.now();
  g = await openGame({url: link, profile, recordStates: false});
  let count = 0;
  while (count < ROWS && Date.now() - start < 120000) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    const r = await hub.request('GET', '/kettavo/_all_docs?startkey=%22session%3A%22&endkey=%22session%3A%EF%BF%B0%22');
    count = r.json.rows.length;
  }
  const seconds = (Date.now() - start) / 1000;
  await g.close();
  console.log(JSON.stringify({rows: count, seconds}));
} finally {
  await hub.stop();
  rmSync(profile, {recursive: true, force: true});
}
