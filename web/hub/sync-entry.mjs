// sync-entry.mjs: what the build bundles into kettavo-hub-sync.js with
// PouchDB, the file the page loads only on a device with a facility server
// set (kettavo-hub.js). Makes window.kettavoHubSync over the page's store,
// players list and settings.
import PouchDB from 'pouchdb-browser';
import * as documents from './documents.mjs';
import {HubSync} from './sync.mjs';

const texts = globalThis.KETTAVO_TEXTS || {};
globalThis.kettavoHubSync = new HubSync({
  PouchDB,
  documents,
  records: globalThis.kettavoRecords,
  playerList: globalThis.kettavoPlayerList,
  players: globalThis.KettavoPlayers,
  link: globalThis.kettavoHubLink,
  guestName: texts.players_guest || '',
});
