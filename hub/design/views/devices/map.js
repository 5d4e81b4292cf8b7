// The devices by id, with their names and when each last finished sending.
function (doc) {
  if (doc.type === 'device') {
    emit(doc.id, {name: doc.name, platform: doc.platform, last_sync: doc.last_sync, waiting: doc.waiting});
  }
}
