// browser_session_store.cpp: the session log handed to the page's record
// store; the page's side of each call is a change queued for its next commit.
#include "browser_session_store.h"

#include <cstdint>
#include <set>

#include "store_helpers.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

// clang-format off
// Queues one change for the page's store: "append" (bytes after the header
// the stored file may still need), "put" or "delete". A page without the
// store keeps nothing: the game's rows then last as long as the page.
EM_JS(void, queue_change, (const char* kind, const char* name, const char* bytes, int size,
                            const char* header, int header_size), {
  try {
    var store = globalThis.kettavoRecords;
    if (!store || typeof store._queue !== 'function') return;
    var op = {kind: UTF8ToString(kind), name: UTF8ToString(name)};
    if (bytes) op.bytes = HEAPU8.slice(bytes, bytes + size);
    if (header) op.header = HEAPU8.slice(header, header + header_size);
    store._queue(op);
  } catch (e) {
  }
});

// How many files the page's store read at start-up.
EM_JS(int, loaded_count, (), {
  var files = globalThis.kettavoLoadedFiles;
  return files ? files.length : 0;
});

EM_JS(int, loaded_name_size, (int i), {
  return lengthBytesUTF8(globalThis.kettavoLoadedFiles[i].name);
});

EM_JS(int, loaded_bytes_size, (int i), { return globalThis.kettavoLoadedFiles[i].bytes.length; });

EM_JS(void, copy_loaded, (int i, char* name, int name_capacity, char* bytes), {
  var file = globalThis.kettavoLoadedFiles[i];
  stringToUTF8(file.name, name, name_capacity);
  HEAPU8.set(file.bytes, bytes);
});

EM_JS(void, forget_loaded, (), { globalThis.kettavoLoadedFiles = null; });
// clang-format on

void queue(const char* kind, const std::string& name, const std::string* bytes = nullptr,
           const std::string* header = nullptr) {
  queue_change(kind, name.c_str(), bytes ? bytes->data() : nullptr,
               bytes ? static_cast<int>(bytes->size()) : 0, header ? header->data() : nullptr,
               header ? static_cast<int>(header->size()) : 0);
}

}  // namespace

std::vector<BrowserSessionStore::LoadedFile> BrowserSessionStore::loaded_from_page() {
  std::vector<LoadedFile> files;
  const int count = loaded_count();
  for (int i = 0; i < count; ++i) {
    const int name_size = loaded_name_size(i);
    const int bytes_size = loaded_bytes_size(i);
    if (name_size < 0 || bytes_size < 0) continue;
    LoadedFile file;
    std::string name(static_cast<std::size_t>(name_size) + 1, '\0');
    file.bytes.resize(static_cast<std::size_t>(bytes_size));
    copy_loaded(i, name.data(), name_size + 1, file.bytes.data());
    name.resize(static_cast<std::size_t>(name_size));
    file.name = std::move(name);
    files.push_back(std::move(file));
  }
  forget_loaded();
  return files;
}

#else

namespace {
void queue(const char*, const std::string&, const std::string* = nullptr,
           const std::string* = nullptr) {}
}  // namespace

std::vector<BrowserSessionStore::LoadedFile> BrowserSessionStore::loaded_from_page() { return {}; }

#endif

namespace {

constexpr std::string_view kJournal = ".journal";
constexpr std::string_view kDamaged = ".damaged";

}  // namespace

BrowserSessionStore::BrowserSessionStore() : state_(std::make_shared<State>()) {}

BrowserSessionStore::BrowserSessionStore(std::shared_ptr<State> state, std::string prefix)
    : state_(std::move(state)), prefix_(std::move(prefix)) {}

void BrowserSessionStore::take_loaded(const std::vector<LoadedFile>& files) {
  for (const LoadedFile& file : files) {
    if (file.name.ends_with(".csv")) {
      state_->logs[file.name] = file.bytes;
    } else if (file.name.ends_with(".json")) {
      state_->documents[file.name] = file.bytes;
    } else if (file.name.size() > kJournal.size() && file.name.ends_with(kJournal)) {
      state_->left_journals[file.name.substr(0, file.name.size() - kJournal.size())] = file.bytes;
    }
  }
}

AppendResult BrowserSessionStore::append_row(const std::string& log_name, const std::string& header,
                                             const std::string& row, bool header_if_empty) {
  const std::string name = prefix_ + log_name;
  const auto found = state_->logs.find(name);
  const bool starts_file =
      found == state_->logs.end() || (header_if_empty && found->second.empty());
  std::string& log = state_->logs[name];
  if (starts_file) log += header;
  log += row;
  // The page's store puts the header before a row that starts its stored
  // file, whichever tab's row that is, and never a second time.
  queue("append", name, &row, &header);
  return {true, ""};
}

std::int64_t BrowserSessionStore::log_size(const std::string& log_name) {
  const auto found = state_->logs.find(prefix_ + log_name);
  return found == state_->logs.end() ? -1 : static_cast<std::int64_t>(found->second.size());
}

bool BrowserSessionStore::holds_line(const std::string& log_name, std::int64_t offset,
                                     const std::string& line) {
  const auto found = state_->logs.find(prefix_ + log_name);
  return found != state_->logs.end() && holds_whole_line(found->second, 0, offset, line);
}

std::optional<std::string> BrowserSessionStore::read_log(const std::string& log_name) {
  const auto found = state_->logs.find(prefix_ + log_name);
  if (found == state_->logs.end()) return std::nullopt;
  return found->second;
}

std::optional<JournalSlot> BrowserSessionStore::open_journal(const std::string& prefix) {
  // The tab's own Web Lock marks all its journals as live.
  return JournalSlot{prefix_ + prefix + "." + random_journal_id(), nullptr};
}

std::string BrowserSessionStore::put_journal(const JournalSlot& slot, std::string_view text) {
  const std::string bytes(text);
  queue("put", slot.name + std::string(kJournal), &bytes);
  return "";
}

void BrowserSessionStore::drop_journal(JournalSlot slot) {
  state_->claimed_journals.erase(slot.name);
  queue("delete", slot.name + std::string(kJournal));
}

std::vector<ClaimedJournal> BrowserSessionStore::claim_left_journals() {
  std::vector<ClaimedJournal> claimed;
  auto& left = state_->left_journals;
  for (auto it = left.begin(); it != left.end();) {
    // Only this folder's own: a player's journals are recovered into that player's log.
    const std::string& stem = it->first;
    if (!stem.starts_with(prefix_) || stem.find('/', prefix_.size()) != std::string::npos) {
      ++it;
      continue;
    }
    claimed.push_back({JournalSlot{stem, nullptr}, it->second});
    // Each is this tab's to recover, once; the text stays for set_aside.
    state_->claimed_journals.insert(left.extract(it++));
  }
  return claimed;
}

std::string BrowserSessionStore::set_aside(JournalSlot slot) {
  const auto found = state_->claimed_journals.find(slot.name);
  if (found == state_->claimed_journals.end()) return "no such journal";
  queue("put", slot.name + std::string(kJournal) + std::string(kDamaged), &found->second);
  queue("delete", slot.name + std::string(kJournal));
  state_->claimed_journals.erase(found);
  return "";
}

std::string BrowserSessionStore::journal_place(const JournalSlot& slot) const {
  return slot.name + std::string(kJournal);
}

std::shared_ptr<SessionStore> BrowserSessionStore::in_folder(const std::string& folder) const {
  return std::shared_ptr<BrowserSessionStore>(
      new BrowserSessionStore(state_, prefix_ + folder + "/"));
}

std::vector<std::string> BrowserSessionStore::folders_in(const std::string& folder) {
  return folders_among(prefix_ + folder + "/",
                       {&state_->logs, &state_->left_journals, &state_->documents});
}

std::optional<std::string> BrowserSessionStore::read_document(const std::string& name) {
  const auto found = state_->documents.find(prefix_ + name);
  if (found == state_->documents.end()) return std::nullopt;
  return found->second;
}

std::string BrowserSessionStore::put_document(const std::string& name, std::string_view text) {
  const std::string bytes(text);
  state_->documents[prefix_ + name] = bytes;
  queue("put", prefix_ + name, &bytes);
  return "";
}
