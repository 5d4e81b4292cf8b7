// The players list, by key: one row per player document.
function (doc) {
  if (doc.type === 'player') {
    emit(doc.key, {name: doc.name, hidden: doc.hidden, changed_at: doc.changed_at});
  }
}
