// session_store.h: what the session log needs of its storage, whatever keeps
// it (files on a disk, the browser's IndexedDB, memory in tests): appending a
// row to a log, reading a log back, and keeping the journals of open sessions
// (put, drop, list and claim), and a few small documents beside the logs (the
// players list). A store may be opened on a folder inside its own (each
// player's logs and journals are kept apart that way). Each backend keeps its own durability rules;
// the logger and the recovery of left journals speak only this interface.
// Calls come from one thread at a time (the session writer's).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A backend's hold on one journal: while it lives no other copy of the game
// takes that journal for one left behind. What it holds (a lock file, a tab's
// lock, nothing in memory) is the backend's.
class JournalHold {
 public:
  virtual ~JournalHold() = default;
};

// One journal this copy owns: its own open session's, or one it claimed to
// recover. Letting go of it (destroying it) without drop_journal leaves the
// journal for a later recovery.
struct JournalSlot {
  std::string name;  // the journal's stem: <game key>_session.<id>
  std::unique_ptr<JournalHold> hold;
};

// A journal left by a copy that is gone, claimed for this copy, with its
// text, or nothing when it cannot be read.
struct ClaimedJournal {
  JournalSlot slot;
  std::optional<std::string> text;
};

struct AppendResult {
  bool ok = false;
  // Why it failed, for the one line on standard error, which the store has
  // not printed yet.
  std::string error;
};

class SessionStore {
 public:
  virtual ~SessionStore() = default;

  // Appends `row` to the log `log_name` (a file name such as
  // <game>_sessions.csv), in one piece: a log this call creates, or with
  // header_if_empty finds empty, gets `header` first. Durable when it
  // returns ok; a failed append leaves no part of the row behind. A store
  // with a second place for rows (a per-user folder) uses it when the first
  // fails, and reports that itself.
  virtual AppendResult append_row(const std::string& log_name, const std::string& header,
                                  const std::string& row, bool header_if_empty) = 0;
  // The log's size in bytes before the next append, or -1 when there is none.
  virtual std::int64_t log_size(const std::string& log_name) = 0;
  // Whether the log holds `line` as a whole line starting at or after byte
  // `offset`, or anywhere in another place this store puts rows.
  virtual bool holds_line(const std::string& log_name, std::int64_t offset,
                          const std::string& line) = 0;
  // The log's whole text, or nothing when there is none.
  virtual std::optional<std::string> read_log(const std::string& log_name) = 0;

  // A new journal named after `prefix` (<prefix>.<unique id>), held by this
  // copy; nothing when the store cannot hold one.
  virtual std::optional<JournalSlot> open_journal(const std::string& prefix) = 0;
  // Replaces the journal's text, atomically and durably: "" or the reason.
  virtual std::string put_journal(const JournalSlot& slot, std::string_view text) = 0;
  // Removes the journal and lets go of it.
  virtual void drop_journal(JournalSlot slot) = 0;
  // Every journal whose copy is gone, each claimed for this copy: another
  // copy recovering at the same time gets none of them.
  virtual std::vector<ClaimedJournal> claim_left_journals() = 0;
  // Keeps a journal that cannot be read aside under another name, for a
  // person to look at: "" or the reason. Lets go of it either way.
  virtual std::string set_aside(JournalSlot slot) = 0;
  // Where a journal is kept, for messages.
  virtual std::string journal_place(const JournalSlot& slot) const = 0;

  // The same kind of store for `folder` (a relative path such as
  // "players/<key>") inside this one's place: its logs and journals are its
  // own, and its claim_left_journals claims only those. Touches nothing yet.
  virtual std::shared_ptr<SessionStore> in_folder(const std::string& folder) const = 0;
  // The names of the folders directly inside `folder` that hold anything, sorted.
  virtual std::vector<std::string> folders_in(const std::string& folder) = 0;
  // A small document beside the logs (such as <game key>_players.json): its
  // text, or nothing when there is none or it cannot be read.
  virtual std::optional<std::string> read_document(const std::string& name) = 0;
  // Replaces the document atomically and durably: a crash leaves the old
  // text or the new, never a mix. "" or the reason.
  virtual std::string put_document(const std::string& name, std::string_view text) = 0;
};
