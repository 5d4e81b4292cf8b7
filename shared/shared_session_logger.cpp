// shared_session_logger.cpp: session counters, the CSV row (RFC 4180, CR LF,
// local ISO 8601 times to the second) and the durable append: one appending
// write per row, synced before returning, per-user folder as the fallback.
// Also the open session's journal and the recovery of journals left behind.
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
#include <fstream>
#include <iterator>
#include <random>

#include "log_file.h"
#include "resources.h"
#include "session_journal.h"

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

// The names of a journal's files: <stem>.journal, and beside it its
// temporary copy and the lock file its session holds while it runs.
constexpr std::string_view kJournal = ".journal";
constexpr std::string_view kJournalTemp = ".journal.tmp";
constexpr std::string_view kJournalLock = ".journal.lock";
constexpr std::string_view kJournalDamaged = ".journal.damaged";

fs::path with_suffix(const fs::path& stem, std::string_view suffix) {
  return fs::path(stem.string() + std::string(suffix));
}

// A name no other session, of this copy or another, is likely to have; the
// lock settles the rare clash.
std::string unique_journal_name(const std::string& game_key) {
  static std::mt19937_64 random{
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  char id[40];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(random()));
  return game_key + "_session." + id;
}

std::optional<std::string> read_whole(const fs::path& path, std::int64_t from = 0) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(from);
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

// Writes all of data to a file, retrying EINTR and short writes.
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

// Appends row to dir/name, preceded by header when this call creates the file
// (or, with header_if_empty, finds it empty), in one write, then syncs.
// Returns "" on success, else the reason.
std::string append_to_folder(const fs::path& dir, const fs::path& name, const std::string& header,
                             const std::string& row, bool header_if_empty,
                             const SessionWriteFn& write,
                             const std::function<void(std::string_view)>& after) {
  std::error_code ec;
  // Folders get mkdir's usual 0777 less the umask, like the file below.
  if (fs::create_directories(dir, ec)) sync_folder(dir.parent_path());
  const fs::path path = dir / name;
  // Made 0666 less the umask, as any program creates a file: the family's
  // folder is shared, and a umask of 002 lets the group append too.
  LogFile file = LogFile::open_append(path);
  after("open");
  if (!file.is_open()) return std::strerror(file.error());
  const bool created = file.created();
  const bool with_header = created || (header_if_empty && file.size() == 0);

  int err = write_all(file, with_header ? header + row : row, write);
  after("write");
  // A failed sync may leave the row in this file as well; a duplicate in the
  // fallback file is better than a row lost on power failure.
  if (err == 0) {
    err = file.sync();
    after("fsync");
  }
  if (err != 0 && created) {
    // A new file left empty would later get no header: remove it.
    if (file.size() == 0) fs::remove(path, ec);
  }
  file.close();
  if (err != 0) return std::strerror(err);
  if (created) {
    sync_folder(dir);
    after("fsync folder");
  }
  return "";
}

// The row's line: the twelve columns, counters missing from metrics as 0.
std::string row_line(const std::string& game_key, std::string_view status,
                     SessionLocalTime started_at, SessionLocalTime ended_at,
                     const std::string& language, const SessionMetrics& metrics) {
  const auto duration =
      std::chrono::duration_cast<std::chrono::seconds>(ended_at - started_at);  // toward zero
  std::vector<std::string> fields = {game_key,
                                     std::string(status),
                                     format_time(started_at),
                                     format_time(ended_at),
                                     std::to_string(duration.count()),
                                     language};
  for (const std::string_view name : kCounters) {
    const auto counter = find_entry(metrics, name);
    fields.push_back(std::to_string(counter != metrics.end() ? counter->second : 0));
  }
  return csv_line(fields);
}

std::string row_line(const SessionJournal& journal) {
  return row_line(journal.game_key, journal.closing->status, journal.started_at,
                  journal.closing->ended_at, journal.language, journal.counters);
}

// Whether the log file holds line as a whole line at or after offset.
bool holds_line_after(const fs::path& log, std::int64_t offset, const std::string& line) {
  // One byte before the offset tells whether the line starts a line there.
  const std::int64_t from = offset > 0 ? offset - 1 : 0;
  const std::optional<std::string> tail = read_whole(log, from);
  if (!tail) return false;
  for (std::size_t at = tail->find(line); at != std::string::npos; at = tail->find(line, at + 1)) {
    const bool line_start =
        from + static_cast<std::int64_t>(at) == 0 || (at > 0 && (*tail)[at - 1] == '\n');
    if (line_start && from + static_cast<std::int64_t>(at) >= offset) return true;
  }
  return false;
}

// The file's size, or -1 when there is no such file.
std::int64_t size_if_any(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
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
                                : default_log_dir(this->game_key, options.fallback_org)),
      active(active),
      started_at(std::move(started_at)),
      metrics(std::move(metrics)),
      metadata(std::move(metadata)),
      fallback_dir_(std::move(options.fallback_dir)),
      fallback_org_(std::move(options.fallback_org)),
      clock_(options.clock ? std::move(options.clock) : local_now),
      write_(options.write ? std::move(options.write) : system_log_write()),
      after_file_call_(std::move(options.after_file_call)) {}

struct SessionLogger::Journal {
  fs::path stem;  // the journal is <stem>.journal
  LogLock lock;   // held while the session runs: the journal is not to be recovered
};

SessionLogger::SessionLogger(SessionLogger&&) noexcept = default;

SessionLogger& SessionLogger::operator=(SessionLogger&& other) noexcept {
  if (this != &other) {
    drop_journal();
    game_key = std::move(other.game_key);
    log_dir = std::move(other.log_dir);
    active = other.active;
    started_at = std::move(other.started_at);
    metrics = std::move(other.metrics);
    metadata = std::move(other.metadata);
    fallback_dir_ = std::move(other.fallback_dir_);
    fallback_org_ = std::move(other.fallback_org_);
    clock_ = std::move(other.clock_);
    write_ = std::move(other.write_);
    after_file_call_ = std::move(other.after_file_call_);
    journal_ = std::move(other.journal_);
    recovered_ = other.recovered_;
  }
  return *this;
}

SessionLogger::~SessionLogger() { drop_journal(); }

namespace {

// SDL's per-user data folder of the game (XDG_DATA_HOME, else ~/.local/share,
// then <org>/<game key>/), made if missing.
std::optional<fs::path> per_user_log_dir(const std::string& org, const std::string& game_key,
                                         std::string& error) {
  char* pref = SDL_GetPrefPath(org.c_str(), game_key.c_str());
  if (pref == nullptr) {
    error = std::string("the per-user folder (") + SDL_GetError() + ")";
    return std::nullopt;
  }
  fs::path dir = fs::path(pref) / "session_logs";
  SDL_free(pref);
  return dir;
}

}  // namespace

fs::path SessionLogger::default_log_dir(const std::string& game_key, const std::string& org) {
  if (resource_layout().copy == GameCopy::installed) {
    // Without a home folder there is nowhere the user can write: the shared
    // rule below then fails as the fallback would, and says so.
    std::string error;
    if (auto dir = per_user_log_dir(org, game_key, error)) return std::move(*dir);
  }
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
  if (!recovered_) recover_journals();
  // A session begun afresh leaves no row, so its journal goes too.
  drop_journal();
  active = true;
  started_at = clock_();
  metrics.clear();
  for (const std::string_view name : kCounters) metrics.emplace_back(std::string(name), 0);
  metadata.assign({{"language", std::string(language)}});
  journal_change();
}

void SessionLogger::increment(std::string_view key, std::int64_t amount) {
  if (!active) return;
  std::int64_t& slot = metric_slot(metrics, key);
  const std::int64_t before = slot;
  if (__builtin_add_overflow(slot, amount, &slot)) {
    slot = amount > 0 ? INT64_MAX : INT64_MIN;
  }
  if (slot != before) journal_change();
}

void SessionLogger::set_metric(std::string_view key, std::int64_t value) {
  if (!active) return;
  std::int64_t& slot = metric_slot(metrics, key);
  if (slot == value) return;
  slot = value;
  journal_change();
}

void SessionLogger::set_metadata(std::string_view key, std::string_view value) {
  if (!active) return;
  auto it = find_entry(metadata, key);
  if (it != metadata.end()) {
    if (it->second == value) return;
    it->second = value;
  } else {
    metadata.emplace_back(std::string(key), std::string(value));
  }
  journal_change();
}

void SessionLogger::note_progress() {
  if (active) journal_change();
}

void SessionLogger::finish(std::string_view status) noexcept {
  if (!active || !started_at) return;
  try {
    if (!recovered_) recover_journals();
    const SessionLocalTime ended_at = clock_();
    SessionJournal journal = session_journal();
    const std::string row =
        row_line(game_key, status, *started_at, ended_at, journal.language, metrics);
    // The journal says where the row goes before it is written: a crash
    // between the append and the journal's removal must not give a second row.
    std::optional<fs::path> kept;
    if (journal_ && journal_->lock.held()) {
      journal.closing =
          SessionJournal::Closing{std::string(status), ended_at, size_if_any(file_path())};
      if (store_journal(journal_->stem, journal).empty())
        kept = with_suffix(journal_->stem, kJournal);
    }
    if (!append_row(file_name(), row, false, kept) && kept) {
      // Left for the next recovery, in this copy or another, to append.
      journal_.reset();
      recovered_ = false;
    }
  } catch (const std::exception& e) {
    report(std::string("session row dropped: ") + e.what());
  } catch (...) {
    report("session row dropped: unknown error");
  }
  drop_journal();
  reset();
}

bool SessionLogger::append_row(const fs::path& name, const std::string& row, bool header_if_empty,
                               const std::optional<fs::path>& kept_in) {
  const std::string header = csv_line(std::vector<std::string>(columns().begin(), columns().end()));
  const auto after = [this](std::string_view operation) { after_file_call(operation); };
  const std::string error =
      append_to_folder(log_dir, name, header, row, header_if_empty, write_, after);
  if (error.empty()) return true;
  const std::string primary = "cannot write " + (log_dir / name).string() + " (" + error + ")";

  std::string fallback_error;
  const auto dir = resolve_fallback_dir(fallback_error);
  // An installed copy already writes to the per-user folder: a second try
  // there would only fail the same way.
  const bool same_folder = dir && dir->lexically_normal() == log_dir.lexically_normal();
  if (dir && !same_folder) {
    fallback_error = append_to_folder(*dir, name, header, row, header_if_empty, write_, after);
    if (fallback_error.empty()) {
      report(primary + "; row saved to " + (*dir / name).string());
      return true;
    }
    fallback_error = (*dir / name).string() + " (" + fallback_error + ")";
  }
  report(primary + (same_folder ? "" : " or " + fallback_error) +
         (kept_in ? "; row kept in " + kept_in->string() + " for the next start"
                  : std::string("; session row dropped")));
  return false;
}

void SessionLogger::after_file_call(std::string_view operation) const {
  if (after_file_call_) after_file_call_(operation);
}

SessionJournal SessionLogger::session_journal() const {
  SessionJournal journal;
  journal.game_key = game_key;
  const auto language = find_entry(metadata, "language");
  journal.language = language != metadata.end() ? language->second : "ko";
  journal.started_at = started_at.value_or(SessionLocalTime{});
  journal.changed_at = clock_();
  for (const std::string_view name : kCounters) {
    const auto counter = find_entry(metrics, name);
    journal.counters.emplace_back(std::string(name),
                                  counter != metrics.end() ? counter->second : 0);
  }
  return journal;
}

std::string SessionLogger::store_journal(const fs::path& stem, const SessionJournal& journal) {
  const fs::path temp = with_suffix(stem, kJournalTemp);
  LogFile file = LogFile::open_empty(temp);
  after_file_call("open");
  if (!file.is_open()) return std::strerror(file.error());
  int err = write_all(file, encode_session_journal(journal), system_log_write());
  after_file_call("write");
  if (err == 0) {
    err = file.sync();
    after_file_call("fsync");
  }
  file.close();
  if (err == 0) {
    err = replace_file(temp, with_suffix(stem, kJournal));
    after_file_call("rename");
  }
  if (err != 0) {
    remove_file(temp);
    return std::strerror(err);
  }
  sync_folder(stem.parent_path());
  after_file_call("fsync folder");
  return "";
}

void SessionLogger::journal_change() noexcept {
  if (!active || !started_at) return;
  try {
    if (!journal_) {
      // The lock comes first: from then on no other copy takes this journal
      // for one left behind.
      auto journal = std::make_unique<Journal>();
      for (int attempt = 0; attempt < 3 && !journal->lock.held(); ++attempt) {
        journal->stem = log_dir / unique_journal_name(game_key);
        journal->lock = LogLock::try_acquire(with_suffix(journal->stem, kJournalLock));
        after_file_call("lock");
      }
      journal_ = std::move(journal);
    }
    // Never a journal without its lock: another copy would take it for one left behind.
    const std::string error = journal_->lock.held()
                                  ? store_journal(journal_->stem, session_journal())
                                  : "its lock file cannot be made";
    // Not reported: the journal only protects against a crash, and a folder
    // that refuses it is reported when the row is written.
    (void)error;
  } catch (...) {
    // The journal only protects against a crash; the session goes on without it.
  }
}

void SessionLogger::drop_journal() noexcept {
  if (!journal_) return;
  try {
    if (journal_->lock.held()) {
      remove_file(with_suffix(journal_->stem, kJournal));
      after_file_call("unlink");
      remove_file(with_suffix(journal_->stem, kJournalTemp));
      // The name goes before the lock: a copy that opens it now makes a new file.
      remove_file(with_suffix(journal_->stem, kJournalLock));
      after_file_call("unlink");
      sync_folder(log_dir);
      after_file_call("fsync folder");
    }
  } catch (...) {
  }
  journal_.reset();
}

void SessionLogger::recover_journals() noexcept {
  recovered_ = true;
  try {
    std::vector<fs::path> stems;
    for (const std::string& name : list_folder(log_dir)) {
      for (const std::string_view suffix : {kJournal, kJournalTemp, kJournalLock}) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
          stems.push_back(log_dir / name.substr(0, name.size() - suffix.size()));
        }
      }
    }
    std::sort(stems.begin(), stems.end());
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
    for (const fs::path& stem : stems) {
      if (journal_ && stem == journal_->stem) continue;
      recover_journal(stem);
    }
  } catch (const std::exception& e) {
    report(std::string("session journals not recovered: ") + e.what());
  } catch (...) {
    report("session journals not recovered");
  }
}

void SessionLogger::recover_journal(const fs::path& stem) {
  LogLock lock = LogLock::try_acquire(with_suffix(stem, kJournalLock));
  after_file_call("lock");
  // Held: its session runs in a copy still alive, or another copy recovers it now.
  if (!lock.held()) return;
  const fs::path path = with_suffix(stem, kJournal);
  if (const std::optional<std::string> text = read_whole(path)) {
    std::optional<SessionJournal> journal = decode_session_journal(*text);
    if (!journal) {
      const fs::path aside = with_suffix(stem, kJournalDamaged);
      const int err = replace_file(path, aside);
      after_file_call("rename");
      if (err != 0) return;  // left as it is, and tried again next time
      report("damaged session journal " + path.string() + " set aside as " + aside.string());
    } else {
      const fs::path log = log_dir / (journal->game_key + "_sessions.csv");
      bool written = false;
      if (journal->closing) {
        const std::string line = row_line(*journal);
        written = holds_line_after(log, journal->closing->log_offset, line);
        // The log's folder failed that time and the row may have gone to the
        // fallback; its offset there is unknown, but a row names its start
        // and end to the second, so a whole line equal to it is this row.
        std::string fallback_error;
        const auto fallback = written ? std::nullopt : resolve_fallback_dir(fallback_error);
        if (fallback && fallback->lexically_normal() != log_dir.lexically_normal()) {
          written = holds_line_after(*fallback / log.filename(), 0, line);
        }
      } else {
        // Stopped at its last change; marked so before the append, as finish does.
        journal->closing =
            SessionJournal::Closing{"stopped", journal->changed_at, size_if_any(log)};
        store_journal(stem, *journal);
      }
      // A log that was not there before the append and is empty now was made
      // by the append that the crash cut off: it still needs its header.
      if (!written &&
          !append_row(log.filename(), row_line(*journal), journal->closing->log_offset < 0, path)) {
        return;  // the journal waits for a folder that takes its row
      }
      remove_file(path);
      after_file_call("unlink");
    }
  }
  remove_file(with_suffix(stem, kJournalTemp));
  remove_file(with_suffix(stem, kJournalLock));
  after_file_call("unlink");
  sync_folder(log_dir);
  after_file_call("fsync folder");
}

std::optional<fs::path> SessionLogger::resolve_fallback_dir(std::string& error) const {
  if (fallback_dir_) return fallback_dir_;
  // SDL creates the per-user folder, so it is only asked once it is needed.
  return per_user_log_dir(fallback_org_, game_key, error);
}

void SessionLogger::reset() noexcept {
  active = false;
  started_at.reset();
  metrics.clear();
  metadata.clear();
}
