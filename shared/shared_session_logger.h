// shared_session_logger.h: the family's session log. Each finished play session
// appends one CSV row to <log_dir>/<game_key>_sessions.csv, durably and in one
// piece; when that folder fails the row goes to a per-user folder instead.
// While a session is open a journal of it beside the log stands in for its
// row, so a session cut off by a crash, a kill or a power cut still gets one
// (as "stopped" at its last change) the next time a game of the family starts.
// On a shared device each player's rows and journals are kept the same way
// in a folder of their own, players/<key>, beside the log (in_folder).
// The logger keeps the session's state; what it writes goes to a session
// store (files by default) through a writer, which the game runs on a thread
// of its own so that no frame waits for the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log_file.h"
#include "session_row.h"
#include "session_store.h"
#include "session_writer.h"

// Same contract as POSIX write(): bytes written, or -1 with errno set.
using SessionWriteFn = LogWriteFn;
// The local wall-clock time now, as a session's times are kept.
SessionLocalTime local_now();

struct SessionJournal;

struct SessionLoggerOptions {
  // Folder of the CSV files; default SessionLogger::default_log_dir().
  std::optional<std::filesystem::path> log_dir;
  // Folder used when log_dir fails; default <SDL pref path of fallback_org and
  // the game key>/session_logs, resolved only when needed.
  std::optional<std::filesystem::path> fallback_dir;
  std::string fallback_org = "cognitive-training";
  // Source of the current local time; default the system clock.
  std::function<SessionLocalTime()> clock;
  // Low-level append; default the system's write(). Lets tests simulate a full disk.
  SessionWriteFn write;
  // Called after each file operation of the journal, its recovery and the
  // row's append, with the operation's name ("open", "write", "fsync",
  // "rename", "fsync folder", "unlink", "lock"). Lets tests end the process
  // at each of those points as a crash would.
  std::function<void(std::string_view operation)> after_file_call;
  // Where rows and journals are kept; default files in log_dir (with the
  // fallback folder, write and after_file_call above).
  std::shared_ptr<SessionStore> store;
  // Hand the store's work to a thread of its own, so that no caller waits
  // for the disk; the logger's destruction and flush() wait for it. Off, the
  // work is done before each call returns.
  bool background_writes = false;
  // A writer to share with other loggers (each player's), so that all their
  // work runs in one order on one thread; default a writer of this logger's own.
  std::shared_ptr<SessionWriter> writer;
};

class SessionLogger {
 public:
  // An idle logger (not active, no start time, no counters). Touches no
  // folder, but for an installed copy's default folder.
  explicit SessionLogger(std::string game_key, SessionLoggerOptions options = {});
  // A logger with each field given, e.g. one carried over with its session
  // still open; finish() then writes that session's row. Without log_dir,
  // options.log_dir, else default_log_dir(). Touches no folder either, but
  // for an installed copy's default folder.
  SessionLogger(std::string game_key, std::optional<std::filesystem::path> log_dir,
                bool active = false, std::optional<SessionLocalTime> started_at = std::nullopt,
                SessionMetrics metrics = {}, SessionMetadata metadata = {},
                SessionLoggerOptions options = {});
  SessionLogger(SessionLogger&&) noexcept;
  SessionLogger& operator=(SessionLogger&&) noexcept;
  // An open session's journal is removed: like start() on an open session,
  // dropping the logger discards that session without a row.
  ~SessionLogger();

  // A portable copy's rows go to the family's shared folder,
  // <executable's folder>/../shared/session_logs, absolute and normalised; an
  // installed copy's to the per-user folder (the fallback's default), which
  // SDL makes as it is looked up.
  static std::filesystem::path default_log_dir(const std::string& game_key,
                                               const std::string& org = "cognitive-training");
  // The family's twelve columns, in file order.
  static const std::vector<std::string_view>& columns() { return session_columns(); }

  std::filesystem::path file_name() const;  // <game_key>_sessions.csv
  std::filesystem::path file_path() const;  // log_dir / file_name()

  // Opens a session (an open one is discarded without a row).
  void start(std::string_view language = "ko");
  // The next three do nothing unless a session is open.
  void increment(std::string_view key, std::int64_t amount = 1);
  void set_metric(std::string_view key, std::int64_t value);
  void set_metadata(std::string_view key, std::string_view value);
  // The session moved on with its counters unchanged: its journal's last
  // change becomes now.
  void note_progress();
  // Closes the open session and appends its row; never throws.
  void finish(std::string_view status) noexcept;
  // Turns the journal of every session in log_dir whose game is no longer
  // running (of any game of the family) into the row it would have had if
  // stopped at its last change, then removes it; a damaged journal is renamed
  // aside with one line on standard error. Runs by itself before this logger
  // first opens a session or writes a row; call it at start-up to have those
  // rows at once. Never throws.
  void recover_journals() noexcept;
  // Returns once everything handed to the store so far is written.
  void flush() noexcept;
  // The logger of one player of a shared device: the same game and clock,
  // its logs and journals in <log_dir>/<folder> (and the fallback folder's
  // <folder>), its work run by this logger's writer, in order with this one's.
  SessionLogger in_folder(const std::string& folder) const;
  // Called on the writer's thread after each row this logger, or any logger
  // made from it by in_folder (before or after this call), appends: the
  // rows' sending to a facility's server is nudged that way. Must not throw.
  void on_row_appended(std::function<void()> notify) noexcept;
  // Runs `work` on this logger's store after everything handed over before
  // it, on the writer's thread when there is one: reading a log for a view,
  // keeping a document beside the logs. `work` must not throw.
  void with_store(std::function<void(SessionStore& store)> work) noexcept;

  std::string game_key;
  std::filesystem::path log_dir;
  bool active = false;
  std::optional<SessionLocalTime> started_at;
  SessionMetrics metrics;
  SessionMetadata metadata;

 private:
  // What the store's work shares, touched only by that work (on the
  // writer's thread when there is one).
  struct StoreSide;
  // Hands the open session's journal, as it stands now, to the store.
  void journal_change() noexcept;
  // The open session as its journal says it, last changed now.
  SessionJournal session_journal() const;
  // Removes the open session's journal (after the work already handed over).
  void drop_journal() noexcept;
  void reset() noexcept;

  std::function<SessionLocalTime()> clock_;
  std::shared_ptr<StoreSide> side_;
  // Last: destroyed first, finishing its work unless another logger shares it.
  std::shared_ptr<SessionWriter> writer_;
};
