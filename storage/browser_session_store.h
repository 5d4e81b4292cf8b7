// browser_session_store.h: the session log kept by the host page's record
// store (web/kettavo-records-store.js) in the browser's IndexedDB. Every
// change is handed to the page at once and written there asynchronously, in
// order, a frame's changes in one transaction: a row and the removal of its
// journal are stored together, so the browser never keeps both, and the game
// never waits for a commit. The logs as stored at start-up are kept here too,
// with this visit's rows appended, so the game can read them back while the
// page's writes are still under way, or when the browser keeps nothing.
// A journal belongs to the tab that wrote it, which holds a Web Lock while it
// lives; the page's store claims, at start-up, the journals of tabs that are
// gone.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session_store.h"

class BrowserSessionStore final : public SessionStore {
 public:
  BrowserSessionStore();

  // What the page's store read at start-up: each log's bytes, and each
  // journal claimed for this tab, by file name (<stem>.journal).
  struct LoadedFile {
    std::string name;
    std::string bytes;
  };
  void take_loaded(const std::vector<LoadedFile>& files);
  // The files the page's store has read, copied across from the page (the
  // browser build); nothing elsewhere.
  static std::vector<LoadedFile> loaded_from_page();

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

 private:
  // What the stores of every folder share, by full name ("players/<key>/..." for a player's).
  struct State {
    std::map<std::string, std::string> logs;
    std::map<std::string, std::string> documents;
    std::map<std::string, std::string> left_journals;     // by stem, claimed at start-up
    std::map<std::string, std::string> claimed_journals;  // handed to recovery, not yet dropped
  };
  BrowserSessionStore(std::shared_ptr<State> state, std::string prefix);
  std::shared_ptr<State> state_;
  std::string prefix_;  // "" or the folder's path with a slash after it
};
