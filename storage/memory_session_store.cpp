// memory_session_store.cpp: the session log in memory, for tests.
#include "memory_session_store.h"

#include "store_helpers.h"

class MemorySessionStore::Hold final : public JournalHold {
 public:
  Hold(std::shared_ptr<State> state, std::string name)
      : state_(std::move(state)), name_(std::move(name)) {}
  ~Hold() override {
    std::lock_guard lock(state_->mutex);
    state_->held.erase(name_);
  }

 private:
  std::shared_ptr<State> state_;
  std::string name_;
};

MemorySessionStore::MemorySessionStore() : state_(std::make_shared<State>()) {}

MemorySessionStore::MemorySessionStore(std::shared_ptr<State> state, std::string prefix)
    : state_(std::move(state)), prefix_(std::move(prefix)) {}

namespace {

// Whether a full name lies directly in the folder that `prefix` names.
bool directly_in(const std::string& name, const std::string& prefix) {
  return name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos;
}

}  // namespace

AppendResult MemorySessionStore::append_row(const std::string& log_name, const std::string& header,
                                            const std::string& row, bool header_if_empty) {
  std::lock_guard lock(state_->mutex);
  if (state_->fail_appends) return {false, "cannot write " + log_name + " (no space left)"};
  const auto found = state_->logs.find(prefix_ + log_name);
  const bool created = found == state_->logs.end();
  std::string& log = state_->logs[prefix_ + log_name];
  if (created || (header_if_empty && log.empty())) log += header;
  log += row;
  return {true, ""};
}

std::int64_t MemorySessionStore::log_size(const std::string& log_name) {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->logs.find(prefix_ + log_name);
  return found == state_->logs.end() ? -1 : static_cast<std::int64_t>(found->second.size());
}

bool MemorySessionStore::holds_line(const std::string& log_name, std::int64_t offset,
                                    const std::string& line) {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->logs.find(prefix_ + log_name);
  return found != state_->logs.end() && holds_whole_line(found->second, 0, offset, line);
}

std::optional<std::string> MemorySessionStore::read_log(const std::string& log_name) {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->logs.find(prefix_ + log_name);
  if (found == state_->logs.end()) return std::nullopt;
  return found->second;
}

std::optional<JournalSlot> MemorySessionStore::open_journal(const std::string& prefix) {
  std::lock_guard lock(state_->mutex);
  std::string name = prefix_ + prefix + "." + std::to_string(state_->next_id++);
  state_->held.insert(name);
  return JournalSlot{name, std::make_unique<Hold>(state_, name)};
}

std::string MemorySessionStore::put_journal(const JournalSlot& slot, std::string_view text) {
  std::lock_guard lock(state_->mutex);
  state_->journals[slot.name] = std::string(text);
  return "";
}

void MemorySessionStore::drop_journal(JournalSlot slot) {
  {
    std::lock_guard lock(state_->mutex);
    state_->journals.erase(slot.name);
  }
  slot.hold.reset();
}

std::vector<ClaimedJournal> MemorySessionStore::claim_left_journals() {
  std::vector<ClaimedJournal> claimed;
  std::lock_guard lock(state_->mutex);
  for (const auto& [name, text] : state_->journals) {
    if (!directly_in(name, prefix_)) continue;
    if (!state_->held.insert(name).second) continue;
    claimed.push_back({JournalSlot{name, std::make_unique<Hold>(state_, name)}, text});
  }
  return claimed;
}

std::string MemorySessionStore::set_aside(JournalSlot slot) {
  {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->journals.find(slot.name);
    if (found != state_->journals.end()) {
      state_->damaged[slot.name] = found->second;
      state_->journals.erase(found);
    }
  }
  slot.hold.reset();
  return "";
}

std::string MemorySessionStore::journal_place(const JournalSlot& slot) const {
  return "memory:" + slot.name;
}

std::map<std::string, std::string> MemorySessionStore::logs() const {
  std::lock_guard lock(state_->mutex);
  return state_->logs;
}

std::map<std::string, std::string> MemorySessionStore::journals() const {
  std::lock_guard lock(state_->mutex);
  return state_->journals;
}

std::map<std::string, std::string> MemorySessionStore::set_aside_journals() const {
  std::lock_guard lock(state_->mutex);
  return state_->damaged;
}

void MemorySessionStore::put_left_journal(const std::string& name, const std::string& text) {
  std::lock_guard lock(state_->mutex);
  state_->journals[name] = text;
}

void MemorySessionStore::fail_appends(bool fail) {
  std::lock_guard lock(state_->mutex);
  state_->fail_appends = fail;
}

std::shared_ptr<SessionStore> MemorySessionStore::in_folder(const std::string& folder) const {
  return std::shared_ptr<MemorySessionStore>(
      new MemorySessionStore(state_, prefix_ + folder + "/"));
}

std::vector<std::string> MemorySessionStore::folders_in(const std::string& folder) {
  std::lock_guard lock(state_->mutex);
  return folders_among(prefix_ + folder + "/",
                       {&state_->logs, &state_->journals, &state_->documents});
}

std::optional<std::string> MemorySessionStore::read_document(const std::string& name) {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->documents.find(prefix_ + name);
  if (found == state_->documents.end()) return std::nullopt;
  return found->second;
}

std::string MemorySessionStore::put_document(const std::string& name, std::string_view text) {
  std::lock_guard lock(state_->mutex);
  state_->documents[prefix_ + name] = std::string(text);
  return "";
}

std::map<std::string, std::string> MemorySessionStore::documents() const {
  std::lock_guard lock(state_->mutex);
  return state_->documents;
}
