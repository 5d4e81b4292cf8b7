// shared_session_logger.cpp: session counters, the CSV row (RFC 4180, CR LF,
// local ISO 8601 times to the second) and the durable append: one appending
// write per row, synced before returning, per-user folder as the fallback.
// The system calls themselves are the file layer's (log_file.h).
#include "shared_session_logger.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>

#include "log_file.h"
#include "resources.h"

namespace fs = std::filesystem;

namespace {

// The session counters, in the order start() creates them and the file lists them.
constexpr std::array<std::string_view, 6> kCounters = {
    "levels_cleared", "correct_actions", "wrong_actions", "hints_used", "restarts", "score"};

SessionLocalTime local_now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto secs = floor<seconds>(now);
  const std::optional<std::tm> local = local_calendar_time(system_clock::to_time_t(secs));
  if (!local) return SessionLocalTime{now.time_since_epoch()};
  const std::tm& tm = *local;
  const year_month_day date{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                            day{static_cast<unsigned>(tm.tm_mday)}};
  return local_days{date} + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec} +
         (now - secs);
}

// 2025-03-14T09:05:12: the fraction of the second is dropped, not rounded.
std::string format_time(SessionLocalTime t) {
  using namespace std::chrono;
  const auto secs = floor<seconds>(t);
  const auto date = floor<days>(secs);
  const year_month_day ymd{date};
  const hh_mm_ss hms{secs - date};
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return text;
}

// Fields are quoted only when they hold a comma, a double quote, CR or LF.
std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    const std::string& field = fields[i];
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
      line += field;
      continue;
    }
    line += '"';
    for (const char c : field) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  line += "\r\n";
  return line;
}

template <class Entries>
auto find_entry(Entries& entries, std::string_view key) {
  return std::find_if(entries.begin(), entries.end(),
                      [key](const auto& entry) { return entry.first == key; });
}

std::int64_t& metric_slot(SessionMetrics& metrics, std::string_view key) {
  auto it = find_entry(metrics, key);
  if (it != metrics.end()) return it->second;
  return metrics.emplace_back(std::string(key), 0).second;
}

// Cuts this append's bytes [first, end) off again, but only while nobody has
// appended after them, so a failed append leaves no half row behind.
void take_back(LogFile& file, std::int64_t first, std::int64_t end) {
  if (first < 0 || file.size() != end) return;
  if (!file.truncate(first)) {
    // Nothing more can be done; the caller reports the failed append.
  }
}

// Writes all of data to an appending file, retrying EINTR and short writes.
// Returns 0 or the errno of the failure.
int write_all(LogFile& file, std::string_view data, const SessionWriteFn& write) {
  std::size_t done = 0;
  std::int64_t first = -1;
  std::int64_t end = -1;
  bool contiguous = true;
  while (done < data.size()) {
    const std::size_t left = data.size() - done;
    const std::ptrdiff_t n = write(file.handle(), data.data() + done, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || static_cast<std::size_t>(n) > left) {
      const int err = n < 0 ? errno : EIO;
      if (done > 0 && contiguous) take_back(file, first, end);
      return err;
    }
    // Offsets are only needed once a row takes more than one write.
    if (done > 0 || static_cast<std::size_t>(n) < left) {
      const std::int64_t pos = file.offset();
      if (pos < 0) contiguous = false;
      if (done == 0) first = pos - n;
      if (done > 0 && pos - n != end) contiguous = false;
      end = pos;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Appends row to dir/name, preceded by header when this call creates the file,
// in one write, then syncs. Returns "" on success, else the reason.
std::string append_to_folder(const fs::path& dir, const fs::path& name, const std::string& header,
                             const std::string& row, const SessionWriteFn& write) {
  std::error_code ec;
  // Folders get mkdir's usual 0777 less the umask, like the file below.
  if (fs::create_directories(dir, ec)) sync_folder(dir.parent_path());
  const fs::path path = dir / name;
  // Made 0666 less the umask, as any program creates a file: the family's
  // folder is shared, and a umask of 002 lets the group append too.
  LogFile file = LogFile::open_append(path);
  if (!file.is_open()) return std::strerror(file.error());
  const bool created = file.created();

  int err = write_all(file, created ? header + row : row, write);
  // A failed sync may leave the row in this file as well; a duplicate in the
  // fallback file is better than a row lost on power failure.
  if (err == 0) err = file.sync();
  if (err != 0 && created) {
    // A new file left empty would later get no header: remove it.
    if (file.size() == 0) fs::remove(path, ec);
  }
  file.close();
  if (err != 0) return std::strerror(err);
  if (created) sync_folder(dir);
  return "";
}

// Standard error gets exactly one line per incident.
void report(std::string message) {
  std::replace_if(
      message.begin(), message.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  std::fprintf(stderr, "session log: %s\n", message.c_str());
}

}  // namespace

SessionLogger::SessionLogger(std::string game_key, SessionLoggerOptions options)
    : SessionLogger(std::move(game_key), std::nullopt, false, std::nullopt, {}, {},
                    std::move(options)) {}

SessionLogger::SessionLogger(std::string game_key, std::optional<fs::path> log_dir, bool active,
                             std::optional<SessionLocalTime> started_at, SessionMetrics metrics,
                             SessionMetadata metadata, SessionLoggerOptions options)
    : game_key(std::move(game_key)),
      log_dir(log_dir           ? std::move(*log_dir)
              : options.log_dir ? std::move(*options.log_dir)
                                : default_log_dir()),
      active(active),
      started_at(std::move(started_at)),
      metrics(std::move(metrics)),
      metadata(std::move(metadata)),
      fallback_dir_(std::move(options.fallback_dir)),
      fallback_org_(std::move(options.fallback_org)),
      clock_(options.clock ? std::move(options.clock) : local_now),
      write_(options.write ? std::move(options.write) : system_log_write()) {}

fs::path SessionLogger::default_log_dir() {
  std::error_code ec;
  fs::path dir = fs::path(executable_folder()) / ".." / "shared" / "session_logs";
  fs::path absolute = fs::absolute(dir, ec);
  if (!ec) dir = std::move(absolute);
  return dir.lexically_normal();
}

const std::vector<std::string_view>& SessionLogger::columns() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all = {"game",     "status",           "started_at",
                                         "ended_at", "duration_seconds", "language"};
    all.insert(all.end(), kCounters.begin(), kCounters.end());
    return all;
  }();
  return names;
}

fs::path SessionLogger::file_name() const { return fs::path(game_key + "_sessions.csv"); }

fs::path SessionLogger::file_path() const { return log_dir / file_name(); }

void SessionLogger::start(std::string_view language) {
  // A folder that cannot be made now is dealt with when the row is written.
  std::error_code ec;
  fs::create_directories(log_dir, ec);
  active = true;
  started_at = clock_();
  metrics.clear();
  for (const std::string_view name : kCounters) metrics.emplace_back(std::string(name), 0);
  metadata.assign({{"language", std::string(language)}});
}

void SessionLogger::increment(std::string_view key, std::int64_t amount) {
  if (!active) return;
  std::int64_t& slot = metric_slot(metrics, key);
  if (__builtin_add_overflow(slot, amount, &slot)) {
    slot = amount > 0 ? INT64_MAX : INT64_MIN;
  }
}

void SessionLogger::set_metric(std::string_view key, std::int64_t value) {
  if (active) metric_slot(metrics, key) = value;
}

void SessionLogger::set_metadata(std::string_view key, std::string_view value) {
  if (!active) return;
  auto it = find_entry(metadata, key);
  if (it != metadata.end()) {
    it->second = value;
  } else {
    metadata.emplace_back(std::string(key), std::string(value));
  }
}

void SessionLogger::finish(std::string_view status) noexcept {
  if (!active || !started_at) return;
  try {
    const SessionLocalTime ended_at = clock_();
    const auto duration =
        std::chrono::duration_cast<std::chrono::seconds>(ended_at - *started_at);  // toward zero
    const auto language = find_entry(metadata, "language");
    std::vector<std::string> fields = {game_key,
                                       std::string(status),
                                       format_time(*started_at),
                                       format_time(ended_at),
                                       std::to_string(duration.count()),
                                       language != metadata.end() ? language->second : "ko"};
    for (const std::string_view name : kCounters) {
      const auto counter = find_entry(metrics, name);
      fields.push_back(std::to_string(counter != metrics.end() ? counter->second : 0));
    }
    append_row(csv_line(std::vector<std::string>(columns().begin(), columns().end())),
               csv_line(fields));
  } catch (const std::exception& e) {
    report(std::string("session row dropped: ") + e.what());
  } catch (...) {
    report("session row dropped: unknown error");
  }
  reset();
}

void SessionLogger::append_row(const std::string& header, const std::string& row) {
  const std::string error = append_to_folder(log_dir, file_name(), header, row, write_);
  if (error.empty()) return;
  const std::string primary = "cannot write " + file_path().string() + " (" + error + ")";

  std::string fallback_error;
  if (const auto dir = resolve_fallback_dir(fallback_error)) {
    fallback_error = append_to_folder(*dir, file_name(), header, row, write_);
    if (fallback_error.empty()) {
      report(primary + "; row saved to " + (*dir / file_name()).string());
      return;
    }
    fallback_error = (*dir / file_name()).string() + " (" + fallback_error + ")";
  }
  report(primary + " or " + fallback_error + "; session row dropped");
}

std::optional<fs::path> SessionLogger::resolve_fallback_dir(std::string& error) const {
  if (fallback_dir_) return fallback_dir_;
  // SDL creates the per-user folder, so it is only asked once it is needed.
  char* pref = SDL_GetPrefPath(fallback_org_.c_str(), game_key.c_str());
  if (pref == nullptr) {
    error = std::string("the per-user folder (") + SDL_GetError() + ")";
    return std::nullopt;
  }
  fs::path dir = fs::path(pref) / "session_logs";
  SDL_free(pref);
  return dir;
}

void SessionLogger::reset() noexcept {
  active = false;
  started_at.reset();
  metrics.clear();
  metadata.clear();
}
