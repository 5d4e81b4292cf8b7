// memory_session_store.h: the session log kept in memory, for tests: every
// operation the other stores have, with the same rules (a journal held by a
// live slot is never claimed, a claimed one by nobody else), nothing
// written anywhere. Appends can be made to fail, to stand for a full disk.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "session_store.h"

class MemorySessionStore final : public SessionStore {
 public:
  MemorySessionStore();

  AppendResult append_row(const std::string& log_name, const std::string& header,
                          const std::string& row, bool header_if_empty) override;
  std::int64_t log_size(const std::string& log_name) override;
  bool holds_line(const std::string& log_name, std::int64_t offset,
                  const std::string& line) override;
  std::optional<std::string> read_log(const std::string& log_name) override;

  std::optional<JournalSlot> open_journal(const std::string& prefix) override;
  std::string put_journal(const JournalSlot& slot, std::string_view text) override;
  void drop_journal(JournalSlot slot) override;
  std::vector<ClaimedJournal> claim_left_journals() override;
  std::string set_aside(JournalSlot slot) override;
  std::string journal_place(const JournalSlot& slot) const override;

  std::shared_ptr<SessionStore> in_folder(const std::string& folder) const override;
  std::vector<std::string> folders_in(const std::string& folder) override;
  std::optional<std::string> read_document(const std::string& name) override;
  std::string put_document(const std::string& name, std::string_view text) override;

  // What a test looks at or sets up, by full name (a folder's as
  // "players/<key>/<name>"), whichever folder's store it asks. Safe from any thread.
  std::map<std::string, std::string> logs() const;
  std::map<std::string, std::string> documents() const;
  std::map<std::string, std::string> journals() const;  // by name, held or not
  std::map<std::string, std::string> set_aside_journals() const;
  void put_left_journal(const std::string& name, const std::string& text);
  // While true, every append fails and leaves nothing.
  void fail_appends(bool fail);

 private:
  struct State {
    std::mutex mutex;
    std::map<std::string, std::string> logs;
    std::map<std::string, std::string> journals;
    std::map<std::string, std::string> damaged;
    std::map<std::string, std::string> documents;
    std::set<std::string> held;
    bool fail_appends = false;
    unsigned long long next_id = 1;
  };
  class Hold;
  MemorySessionStore(std::shared_ptr<State> state, std::string prefix);
  std::shared_ptr<State> state_;
  std::string prefix_;  // "" or the folder's path with a slash after it
};
