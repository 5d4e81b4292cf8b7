// Refuses what a facility's database must never hold: a write by a user who
// is neither a device (role kettavo-device) nor the database's admin, and a
// session, player or device document whose form differs from the one the
// game sends (docs/facility-hub.md). Written in ES5, which every CouchDB's
// JavaScript engine runs. Design documents and deletions are the admin's.
function (newDoc, oldDoc, userCtx, secObj) {
  var DEVICE_ROLE = 'kettavo-device';
  var roles = (userCtx && userCtx.roles) || [];
  var admins = (secObj && secObj.admins) || {};
  // The server's admins, and the database's own (its _security "admins").
  var isAdmin = roles.indexOf('_admin') !== -1 ||
                ((admins.names || []).indexOf(userCtx.name) !== -1 && userCtx.name !== null) ||
                roles.some(function (role) { return (admins.roles || []).indexOf(role) !== -1; });
  if (!isAdmin && roles.indexOf(DEVICE_ROLE) === -1) {
    throw {forbidden: 'Only a device user (role ' + DEVICE_ROLE + ') may write here.'};
  }
  var id = String(newDoc._id || '');
  if (id.indexOf('_design/') === 0 || newDoc._deleted === true) {
    if (!isAdmin) throw {forbidden: 'Only the database admin may change design documents or delete.'};
    return;
  }

  var HEX16 = /^[0-9a-f]{16}$/;
  var TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$/;
  function refuse(why) {
    throw {forbidden: 'Not a Kettavo ' + (newDoc.type || 'document') + ': ' + why};
  }
  function isObject(value) {
    return typeof value === 'object' && value !== null && !(value instanceof Array);
  }
  // Exactly these members (CouchDB's own, beginning with "_", aside), each
  // passing its check.
  function members(value, checks, where) {
    var name;
    for (name in value) {
      if (Object.prototype.hasOwnProperty.call(value, name) &&
          !(where === '' && name.charAt(0) === '_') &&
          !Object.prototype.hasOwnProperty.call(checks, name)) {
        refuse('unknown member ' + where + name);
      }
    }
    for (name in checks) {
      if (!Object.prototype.hasOwnProperty.call(value, name)) refuse('no ' + where + name);
      if (!checks[name](value[name])) refuse('wrong ' + where + name);
    }
  }
  function text(value) { return typeof value === 'string'; }
  function filled(value) { return typeof value === 'string' && value.length > 0 && value.length <= 100; }
  function time(value) { return typeof value === 'string' && TIME.test(value); }
  function count(value) {
    return typeof value === 'number' && value >= 0 && value <= 9007199254740991 &&
           Math.floor(value) === value;
  }
  function flag(value) { return value === true || value === false; }
  function hex16(value) { return typeof value === 'string' && HEX16.test(value); }
  function platform(value) { return value === 'linux' || value === 'windows' || value === 'web'; }
  function device(value) {
    return isObject(value) && (members(value, {id: hex16, name: text, platform: platform}, 'device.'), true);
  }
  function player(value) {
    return isObject(value) &&
           (members(value, {key: function (k) { return k === 'guest' || hex16(k); }, name: filled},
                    'player.'), true);
  }

  if (oldDoc && !oldDoc._deleted && oldDoc.type !== newDoc.type) refuse('its type cannot change');
  if (newDoc.type === 'session') {
    members(newDoc, {
      type: text, game: filled, status: function (s) { return s === 'completed' || s === 'stopped'; },
      started_at: time, ended_at: time, duration_seconds: count, language: filled,
      levels_cleared: count, correct_actions: count, wrong_actions: count, hints_used: count,
      restarts: count, score: count, player: player, device: device
    }, '');
    var expected = 'session:' + newDoc.device.id + ':' + newDoc.player.key + ':' + newDoc.started_at + ':';
    if (id.slice(0, expected.length) !== expected || !/^[0-9a-f]{8}$/.test(id.slice(expected.length))) {
      refuse('its _id is not session:<device id>:<player key>:<started_at>:<hash>');
    }
  } else if (newDoc.type === 'player') {
    members(newDoc, {
      type: text, key: hex16, name: filled, colour: count, hidden: flag, clear_colours: flag,
      changed_at: time
    }, '');
    if (id !== 'player:' + newDoc.key) refuse('its _id is not player:<key>');
  } else if (newDoc.type === 'device') {
    members(newDoc, {
      type: text, id: hex16, name: text, platform: platform, last_sync: time, waiting: count
    }, '');
    if (id !== 'device:' + newDoc.id) refuse('its _id is not device:<id>');
  } else {
    refuse('its type is not session, player or device');
  }
}
