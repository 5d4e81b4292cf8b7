// shared_session_logger.h: the family's session log. Each finished play session
// appends one CSV row to <log_dir>/<game_key>_sessions.csv, durably and in one
// write; when that folder fails the row goes to a per-user folder instead.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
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
};

class SessionLogger {
 public:
  // An idle logger (not active, no start time, no counters). Touches no folder.
  explicit SessionLogger(std::string game_key, SessionLoggerOptions options = {});
  // A logger with each field given, e.g. one carried over with its session
  // still open; finish() then writes that session's row. Without log_dir,
  // options.log_dir, else default_log_dir(). Touches no folder either.
  SessionLogger(std::string game_key, std::optional<std::filesystem::path> log_dir,
                bool active = false, std::optional<SessionLocalTime> started_at = std::nullopt,
                SessionMetrics metrics = {}, SessionMetadata metadata = {},
                SessionLoggerOptions options = {});

  // <executable's folder>/../shared/session_logs, absolute and normalised.
  static std::filesystem::path default_log_dir();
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
  // Closes the open session and appends its row; never throws.
  void finish(std::string_view status) noexcept;

  std::string game_key;
  std::filesystem::path log_dir;
  bool active = false;
  std::optional<SessionLocalTime> started_at;
  SessionMetrics metrics;
  SessionMetadata metadata;

 private:
  void append_row(const std::string& header, const std::string& row);
  std::optional<std::filesystem::path> resolve_fallback_dir(std::string& error) const;
  void reset() noexcept;

  std::optional<std::filesystem::path> fallback_dir_;
  std::string fallback_org_;
  std::function<SessionLocalTime()> clock_;
  SessionWriteFn write_;
};
