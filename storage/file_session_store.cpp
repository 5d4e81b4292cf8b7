// file_session_store.cpp: the durability rules of the session log on a disk,
// written once: the appending write (retried on short writes, a torn row cut
// back), the flush before an append counts, the fallback folder, and the
// journals replaced by rename with the folder flushed, each under its lock.
#include "file_session_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "store_helpers.h"

namespace fs = std::filesystem;

namespace {

// The names of a journal's files: <stem>.journal, and beside it its
// temporary copy, the lock file its session holds while it runs, and the
// name a damaged one is kept under.
constexpr std::string_view kJournal = ".journal";
constexpr std::string_view kJournalTemp = ".journal.tmp";
constexpr std::string_view kJournalLock = ".journal.lock";
constexpr std::string_view kJournalDamaged = ".journal.damaged";

class LockHold final : public JournalHold {
 public:
  explicit LockHold(LogLock lock) : lock_(std::move(lock)) {}

 private:
  LogLock lock_;
};

std::optional<std::string> read_whole(const fs::path& path, std::int64_t from = 0) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(from);
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's size, or -1 when there is no such file.
std::int64_t size_if_any(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

// Whether the file holds line as a whole line at or after offset.
bool holds_line_after(const fs::path& file, std::int64_t offset, const std::string& line) {
  // One byte before the offset tells whether the line starts a line there.
  const std::int64_t from = offset > 0 ? offset - 1 : 0;
  const std::optional<std::string> tail = read_whole(file, from);
  return tail && holds_whole_line(*tail, from, offset, line);
}

// Cuts this append's bytes [first, end) off again, but only while nobody has
// appended after them, so a failed append leaves no half row behind.
void take_back(LogFile& file, std::int64_t first, std::int64_t end) {
  if (first < 0 || file.size() != end) return;
  // Should the cut fail too, nothing more can be done; the append is reported failed.
  file.truncate(first);
}

// Writes all of data to a file, retrying EINTR and short writes; a failure
// after part of it was written cuts that part back. 0 or the errno.
int write_all(LogFile& file, std::string_view data, const LogWriteFn& write) {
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
// "" on success, else the reason.
std::string append_to_folder(const fs::path& dir, const fs::path& name, const std::string& header,
                             const std::string& row, bool header_if_empty, const LogWriteFn& write,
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

fs::path with_suffix(const fs::path& stem, std::string_view suffix) {
  return fs::path(stem.string() + std::string(suffix));
}

}  // namespace

FileSessionStore::FileSessionStore(FileSessionStoreOptions options) : options_(std::move(options)) {
  if (!options_.write) options_.write = system_log_write();
}

void FileSessionStore::after(std::string_view operation) const {
  if (options_.after_file_call) options_.after_file_call(operation);
}

std::optional<fs::path> FileSessionStore::other_folder() const {
  if (!options_.fallback_dir) return std::nullopt;
  std::string error;
  auto dir = options_.fallback_dir(error);
  // An installed copy already writes to the per-user folder: it is no other place.
  if (dir && dir->lexically_normal() == options_.dir.lexically_normal()) return std::nullopt;
  return dir;
}

AppendResult FileSessionStore::append_row(const std::string& log_name, const std::string& header,
                                          const std::string& row, bool header_if_empty) {
  const auto after_call = [this](std::string_view operation) { after(operation); };
  const std::string error = append_to_folder(options_.dir, log_name, header, row, header_if_empty,
                                             options_.write, after_call);
  if (error.empty()) return {true, ""};
  const std::string primary =
      "cannot write " + (options_.dir / log_name).string() + " (" + error + ")";

  std::string fallback_error;
  const auto dir = options_.fallback_dir ? options_.fallback_dir(fallback_error) : std::nullopt;
  const bool same_folder = dir && dir->lexically_normal() == options_.dir.lexically_normal();
  if (dir && !same_folder) {
    fallback_error =
        append_to_folder(*dir, log_name, header, row, header_if_empty, options_.write, after_call);
    if (fallback_error.empty()) {
      if (options_.report)
        options_.report(primary + "; row saved to " + (*dir / log_name).string());
      return {true, ""};
    }
    fallback_error = (*dir / log_name).string() + " (" + fallback_error + ")";
  }
  return {false, primary + (same_folder || fallback_error.empty() ? "" : " or " + fallback_error)};
}

std::int64_t FileSessionStore::log_size(const std::string& log_name) {
  return size_if_any(options_.dir / log_name);
}

bool FileSessionStore::holds_line(const std::string& log_name, std::int64_t offset,
                                  const std::string& line) {
  if (holds_line_after(options_.dir / log_name, offset, line)) return true;
  // The log's folder failed that time and the row may have gone to the
  // fallback; its offset there is unknown, but a row names its start and
  // end to the second, so a whole line equal to it is this row.
  const auto other = other_folder();
  return other && holds_line_after(*other / log_name, 0, line);
}

std::optional<std::string> FileSessionStore::read_log(const std::string& log_name) {
  return read_whole(options_.dir / log_name);
}

std::optional<JournalSlot> FileSessionStore::open_journal(const std::string& prefix) {
  std::error_code ec;
  fs::create_directories(options_.dir, ec);
  // The lock comes first: from then on no other copy takes this journal for
  // one left behind.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string name = prefix + "." + random_journal_id();
    LogLock lock = LogLock::try_acquire(with_suffix(options_.dir / name, kJournalLock));
    after("lock");
    if (lock.held())
      return JournalSlot{std::move(name), std::make_unique<LockHold>(std::move(lock))};
  }
  return std::nullopt;
}

std::string FileSessionStore::replace_atomically(const fs::path& temp, const fs::path& target,
                                                 std::string_view text) const {
  LogFile file = LogFile::open_empty(temp);
  after("open");
  if (!file.is_open()) return std::strerror(file.error());
  int err = write_all(file, text, system_log_write());
  after("write");
  if (err == 0) {
    err = file.sync();
    after("fsync");
  }
  file.close();
  if (err == 0) {
    err = replace_file(temp, target);
    after("rename");
  }
  if (err != 0) {
    remove_file(temp);
    return std::strerror(err);
  }
  sync_folder(target.parent_path());
  after("fsync folder");
  return "";
}

std::string FileSessionStore::put_journal(const JournalSlot& slot, std::string_view text) {
  const fs::path stem = options_.dir / slot.name;
  return replace_atomically(with_suffix(stem, kJournalTemp), with_suffix(stem, kJournal), text);
}

void FileSessionStore::drop_journal(JournalSlot slot) {
  const fs::path stem = options_.dir / slot.name;
  remove_file(with_suffix(stem, kJournal));
  after("unlink");
  remove_file(with_suffix(stem, kJournalTemp));
  // The name goes before the lock: a copy that opens it now makes a new file.
  remove_file(with_suffix(stem, kJournalLock));
  after("unlink");
  sync_folder(options_.dir);
  after("fsync folder");
}

std::vector<ClaimedJournal> FileSessionStore::claim_left_journals() {
  std::vector<std::string> stems;
  for (const std::string& name : list_folder(options_.dir)) {
    for (const std::string_view suffix : {kJournal, kJournalTemp, kJournalLock}) {
      if (name.size() > suffix.size() && name.ends_with(suffix)) {
        stems.push_back(name.substr(0, name.size() - suffix.size()));
      }
    }
  }
  std::sort(stems.begin(), stems.end());
  stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
  std::vector<ClaimedJournal> claimed;
  for (std::string& name : stems) {
    const fs::path stem = options_.dir / name;
    LogLock lock = LogLock::try_acquire(with_suffix(stem, kJournalLock));
    after("lock");
    // Held: its session runs in a copy still alive (this one, too), or
    // another copy recovers it now.
    if (!lock.held()) continue;
    std::optional<std::string> text = read_whole(with_suffix(stem, kJournal));
    claimed.push_back({JournalSlot{std::move(name), std::make_unique<LockHold>(std::move(lock))},
                       std::move(text)});
  }
  return claimed;
}

std::string FileSessionStore::set_aside(JournalSlot slot) {
  const fs::path stem = options_.dir / slot.name;
  const int err = replace_file(with_suffix(stem, kJournal), with_suffix(stem, kJournalDamaged));
  after("rename");
  if (err != 0) return std::strerror(err);  // left as it is, and tried again next time
  remove_file(with_suffix(stem, kJournalTemp));
  remove_file(with_suffix(stem, kJournalLock));
  after("unlink");
  sync_folder(options_.dir);
  after("fsync folder");
  return "";
}

std::string FileSessionStore::journal_place(const JournalSlot& slot) const {
  return with_suffix(options_.dir / slot.name, kJournal).string();
}

std::shared_ptr<SessionStore> FileSessionStore::in_folder(const std::string& folder) const {
  FileSessionStoreOptions inner = options_;
  inner.dir = options_.dir / folder;
  if (options_.fallback_dir) {
    inner.fallback_dir = [outer = options_.fallback_dir,
                          folder](std::string& error) -> std::optional<fs::path> {
      auto dir = outer(error);
      if (!dir) return std::nullopt;
      return *dir / folder;
    };
  }
  return std::make_shared<FileSessionStore>(std::move(inner));
}

std::vector<std::string> FileSessionStore::folders_in(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const std::string& name : list_folder(options_.dir / folder)) {
    if (fs::is_directory(options_.dir / folder / name, ec)) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> FileSessionStore::read_document(const std::string& name) {
  return read_whole(options_.dir / name);
}

std::string FileSessionStore::put_document(const std::string& name, std::string_view text) {
  std::error_code ec;
  if (fs::create_directories(options_.dir, ec)) sync_folder(options_.dir.parent_path());
  const fs::path target = options_.dir / name;
  return replace_atomically(with_suffix(target, ".tmp"), target, text);
}
