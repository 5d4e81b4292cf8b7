// shared_session_logger.cpp: the session's counters and its closing into a
// row, handed in order to the session store through the writer: the open
// session's journal after every change, then at the end its row, marked in
// the journal before the append so that a copy recovering after a crash in
// between can tell whether the row is there. The durability rules are the
// store's (storage/), the row's text form session_row's.
#include "shared_session_logger.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>

#include "file_session_store.h"
#include "memory_session_store.h"
#include "player_roster.h"
#include "resources.h"
#include "session_journal.h"
#include "session_recovery.h"

namespace fs = std::filesystem;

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

namespace {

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

// Standard error gets exactly one line per incident.
void report(std::string message) {
  std::replace_if(
      message.begin(), message.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  std::fprintf(stderr, "session log: %s\n", message.c_str());
}

// The game's folder in the per-user data folder, <org>/<game key>/session_logs.
std::optional<fs::path> per_user_log_dir(const std::string& org, const std::string& game_key,
                                         std::string& error) {
  const std::optional<std::string> folder = per_user_data_folder(org, game_key, error);
  if (!folder) return std::nullopt;
  return fs::path(*folder) / "session_logs";
}

}  // namespace

// Who hears of a row appended, shared by a logger and those it made for folders.
struct RowAppendedHook {
  std::mutex mutex;
  std::function<void()> notify;
  void call() {
    std::function<void()> copy;
    {
      const std::lock_guard lock(mutex);
      copy = notify;
    }
    if (copy) copy();
  }
};

struct SessionLogger::StoreSide {
  std::shared_ptr<SessionStore> store;
  std::shared_ptr<RowAppendedHook> row_appended = std::make_shared<RowAppendedHook>();
  std::optional<JournalSlot> journal;  // the open session's, once the store holds one
  bool journal_refused = false;        // the store could hold none for this session
  bool recovered = false;
  bool in_player_folder = false;  // a player's logger: no players' folders inside

  void recover() {
    recovered = true;
    recover_left_sessions(*store, report);
    if (!in_player_folder) {
      // Each player's sessions cut off, into that player's own log.
      try {
        for (const std::string& key : store->folders_in("players")) {
          if (is_player_key(key))
            recover_left_sessions(*store->in_folder(player_folder(key)), report);
        }
      } catch (...) {
        report("players' session journals not recovered");
      }
    }
  }

  void put_journal(const std::string& prefix, const std::string& text) {
    if (!journal && !journal_refused) {
      journal = store->open_journal(prefix);
      journal_refused = !journal;
    }
    // Failures only cost the crash protection and are not reported: a
    // folder that refuses the journal is reported when the row is written.
    if (journal) store->put_journal(*journal, text);
  }

  void drop_journal() {
    if (journal) store->drop_journal(std::move(*journal));
    journal.reset();
    journal_refused = false;
  }

  void close_session(SessionJournal journal_now, const std::string& log, const std::string& row) {
    if (!recovered) recover();
    // The journal says where the row goes before it is written: a crash
    // between the append and the journal's removal must not give a second row.
    std::string kept_in;
    if (journal) {
      journal_now.closing->log_offset = store->log_size(log);
      if (store->put_journal(*journal, encode_session_journal(journal_now)).empty()) {
        kept_in = store->journal_place(*journal);
      }
    }
    const AppendResult appended = store->append_row(log, session_header_line(), row, false);
    if (appended.ok) row_appended->call();
    if (!appended.ok) {
      report(appended.error + (kept_in.empty()
                                   ? std::string("; session row dropped")
                                   : "; row kept in " + kept_in + " for the next start"));
      if (!kept_in.empty()) {
        // Left for the next recovery, in this copy or another, to append.
        journal.reset();
        recovered = false;
      }
    }
    drop_journal();
  }
};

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
      clock_(options.clock ? std::move(options.clock) : local_now),
      side_(std::make_shared<StoreSide>()),
      writer_(options.writer ? std::move(options.writer)
              : options.background_writes
                  ? std::shared_ptr<SessionWriter>(make_background_session_writer())
                  : std::shared_ptr<SessionWriter>(make_inline_session_writer())) {
  if (options.store) {
    side_->store = std::move(options.store);
    return;
  }
#ifdef __EMSCRIPTEN__
  // The browser build hands every logger the page's store (entry_web.cpp);
  // one without it keeps its rows in memory, so the file store and the
  // streams it reads with stay out of the page's module.
  side_->store = std::make_shared<MemorySessionStore>();
#else
  FileSessionStoreOptions files;
  files.dir = this->log_dir;
  files.fallback_dir = [fixed = std::move(options.fallback_dir), org = options.fallback_org,
                        key = this->game_key](std::string& error) -> std::optional<fs::path> {
    // SDL creates the per-user folder, so it is only asked once it is needed.
    if (fixed) return fixed;
    return per_user_log_dir(org, key, error);
  };
  files.write = std::move(options.write);
  files.after_file_call = std::move(options.after_file_call);
  files.report = report;
  side_->store = std::make_shared<FileSessionStore>(std::move(files));
#endif
}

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
    clock_ = std::move(other.clock_);
    // This logger's old writer finishes its work as it goes.
    writer_ = std::move(other.writer_);
    side_ = std::move(other.side_);
  }
  return *this;
}

SessionLogger::~SessionLogger() { drop_journal(); }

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

fs::path SessionLogger::file_name() const { return fs::path(game_key + "_sessions.csv"); }

fs::path SessionLogger::file_path() const { return log_dir / file_name(); }

void SessionLogger::start(std::string_view language) {
  if (!writer_) return;
  writer_->post([side = side_] {
    try {
      if (!side->recovered) side->recover();
      // A session begun afresh leaves no row, so its journal goes too.
      side->drop_journal();
    } catch (...) {
    }
  });
  active = true;
  started_at = clock_();
  metrics.clear();
  for (const std::string_view name : kSessionCounters) metrics.emplace_back(std::string(name), 0);
  metadata.assign({{"language", std::string(language)}});
  journal_change();
  // The one wait of a session, before its first frame: from here on a kill
  // at any moment leaves the session's row. Its changes from now on, and its
  // row, are written while the game goes on.
  writer_->drain();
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
  if (!active || !started_at || !writer_) return;
  try {
    const SessionLocalTime ended_at = clock_();
    SessionJournal journal = session_journal();
    std::string row =
        session_row_line(game_key, status, *started_at, ended_at, journal.language, metrics);
    journal.closing = SessionJournal::Closing{std::string(status), ended_at, -1};
    writer_->post([side = side_, journal = std::move(journal), log = file_name().string(),
                   row = std::move(row)]() mutable {
      try {
        side->close_session(std::move(journal), log, row);
      } catch (const std::exception& e) {
        report(std::string("session row dropped: ") + e.what());
      } catch (...) {
        report("session row dropped: unknown error");
      }
    });
  } catch (const std::exception& e) {
    report(std::string("session row dropped: ") + e.what());
  } catch (...) {
    report("session row dropped: unknown error");
  }
  reset();
}

void SessionLogger::recover_journals() noexcept {
  if (!writer_) return;
  try {
    writer_->post([side = side_] { side->recover(); });
  } catch (...) {
    report("session journals not recovered");
  }
}

void SessionLogger::flush() noexcept {
  if (writer_) writer_->drain();
}

void SessionLogger::with_store(std::function<void(SessionStore& store)> work) noexcept {
  if (!writer_ || !work) return;
  try {
    writer_->post([side = side_, work = std::move(work)] {
      try {
        work(*side->store);
      } catch (...) {
      }
    });
  } catch (...) {
  }
}

void SessionLogger::on_row_appended(std::function<void()> notify) noexcept {
  const std::lock_guard lock(side_->row_appended->mutex);
  side_->row_appended->notify = std::move(notify);
}

SessionLogger SessionLogger::in_folder(const std::string& folder) const {
  SessionLoggerOptions options;
  options.clock = clock_;
  options.writer = writer_;
  // Opening a folder's store touches nothing, so it is safe beside the writer's work.
  options.store = side_->store->in_folder(folder);
  SessionLogger logger(game_key, log_dir / folder, false, std::nullopt, {}, {}, std::move(options));
  logger.side_->in_player_folder = true;
  logger.side_->row_appended = side_->row_appended;
  return logger;
}

SessionJournal SessionLogger::session_journal() const {
  SessionJournal journal;
  journal.game_key = game_key;
  const auto language = find_entry(metadata, "language");
  journal.language = language != metadata.end() ? language->second : "ko";
  journal.started_at = started_at.value_or(SessionLocalTime{});
  journal.changed_at = clock_();
  for (const std::string_view name : kSessionCounters) {
    const auto counter = find_entry(metrics, name);
    journal.counters.emplace_back(std::string(name),
                                  counter != metrics.end() ? counter->second : 0);
  }
  return journal;
}

void SessionLogger::journal_change() noexcept {
  if (!active || !started_at || !writer_) return;
  try {
    writer_->post(
        [side = side_, prefix = game_key + "_session",
         text = encode_session_journal(session_journal())] {
          try {
            side->put_journal(prefix, text);
          } catch (...) {
            // The journal only protects against a crash; the session goes on without it.
          }
        },
        "journal " + log_dir.string());
  } catch (...) {
  }
}

void SessionLogger::drop_journal() noexcept {
  if (!writer_) return;
  try {
    writer_->post([side = side_] {
      try {
        side->drop_journal();
      } catch (...) {
      }
    });
  } catch (...) {
  }
}

void SessionLogger::reset() noexcept {
  active = false;
  started_at.reset();
  metrics.clear();
  metadata.clear();
}
