// file_session_store.h: the session log kept in files on a disk (POSIX or
// Win32 through the file layer, log_file.h). The log is only ever appended
// to, one write per row, flushed before the append counts as done; a row torn
// by a failing disk is cut back; a folder that fails sends the row to a
// second, per-user folder. Each journal is a file replaced by rename with its
// folder flushed, and a lock file that the copy running its session holds.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "log_file.h"
#include "session_store.h"

struct FileSessionStoreOptions {
  std::filesystem::path dir;  // the log's folder
  // The folder rows go to when `dir` fails, resolved only when needed;
  // nothing (with the reason) when there is none.
  std::function<std::optional<std::filesystem::path>(std::string& error)> fallback_dir;
  // Low-level append; default the system's write(). Lets tests simulate a full disk.
  LogWriteFn write;
  // Called after each file operation with its name ("open", "write",
  // "fsync", "rename", "fsync folder", "unlink", "lock"), so tests can end
  // the process there as a crash would.
  std::function<void(std::string_view operation)> after_file_call;
  // One line for standard error, e.g. that a row went to the fallback folder.
  std::function<void(std::string message)> report;
};

class FileSessionStore final : public SessionStore {
 public:
  explicit FileSessionStore(FileSessionStoreOptions options);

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
  std::optional<std::filesystem::path> other_folder() const;
  // Writes `text` to `temp`, flushes it and renames it over `target`, the
  // folder flushed after: "" or the reason.
  std::string replace_atomically(const std::filesystem::path& temp,
                                 const std::filesystem::path& target, std::string_view text) const;
  void after(std::string_view operation) const;

  FileSessionStoreOptions options_;
};
