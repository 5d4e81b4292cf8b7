// shared_session_logger.h: the family's session log. Each finished play session
// appends one CSV row to <log_dir>/<game_key>_sessions.csv, durably and in one
// write; when that folder fails the row goes to a per-user folder instead.
// While a session is open a journal of it beside the log stands in for its
// row, so a session cut off by a crash, a kill or a power cut still gets one
// (as "stopped" at its last change) the next time a game of the family starts.
#pragma once

#include <chrono>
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

// Local wall-clock date and time, no zone, at full clock precision.
using SessionLocalTime = std::chrono::local_time<std::chrono::system_clock::duration>;
// Counters and metadata keep their insertion order.
using SessionMetrics = std::vector<std::pair<std::string, std::int64_t>>;
using SessionMetadata = std::vector<std::pair<std::string, std::string>>;
// Same contract as POSIX write(): bytes written, or -1 with errno set.
using SessionWriteFn = LogWriteFn;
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
  static const std::vector<std::string_view>& columns();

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

  std::string game_key;
  std::filesystem::path log_dir;
  bool active = false;
  std::optional<SessionLocalTime> started_at;
  SessionMetrics metrics;
  SessionMetadata metadata;

 private:
  // Appends row to the log file `name`, in the fallback folder when log_dir
  // fails; with header_if_empty an empty file gets the header first. False
  // when both fail; the line on standard error then names kept_in, the
  // journal that still holds the row, if any.
  bool append_row(const std::filesystem::path& name, const std::string& row, bool header_if_empty,
                  const std::optional<std::filesystem::path>& kept_in);
  std::optional<std::filesystem::path> resolve_fallback_dir(std::string& error) const;
  void reset() noexcept;
  // The open session's journal, replaced after every change; one is opened
  // (with its lock) on the first. Failures only cost the crash protection
  // and are not reported.
  void journal_change() noexcept;
  // Writes journal in place of <stem>.journal, atomically and durably: ""
  // or the reason it failed.
  std::string store_journal(const std::filesystem::path& stem, const SessionJournal& journal);
  // The open session as its journal says it, last changed now.
  SessionJournal session_journal() const;
  // Removes the open session's journal, its lock file and lock.
  void drop_journal() noexcept;
  void recover_journal(const std::filesystem::path& stem);
  void after_file_call(std::string_view operation) const;

  struct Journal;
  std::unique_ptr<Journal> journal_;  // none while no session's journal is kept
  bool recovered_ = false;

  std::optional<std::filesystem::path> fallback_dir_;
  std::string fallback_org_;
  std::function<SessionLocalTime()> clock_;
  SessionWriteFn write_;
  std::function<void(std::string_view)> after_file_call_;
};
