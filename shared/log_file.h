// log_file.h: the session log's file layer: the few operating-system calls
// the logger needs to append a row durably, and the local wall clock. The
// logger's rules (CSV form, header, fallback, taking back a partial row) sit
// above it; each system has its own implementation (log_file_posix.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

// Same contract as POSIX write(): bytes written to the open file `handle`, or
// -1 with errno set. Tests put their own in to simulate a full disk.
using LogWriteFn = std::function<std::ptrdiff_t(int handle, const void* data, std::size_t size)>;

// The system's own write().
LogWriteFn system_log_write();

// A log file open for appending: every write lands at the end of the file,
// whoever else appends to it. Closed when destroyed.
class LogFile {
 public:
  // Opens path for appending, creating it (0666 less the umask, like any
  // program's file) when absent; created() tells whether this call made it.
  // On failure is_open() is false and error() holds the errno.
  static LogFile open_append(const std::filesystem::path& path);

  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&& other) noexcept;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  bool is_open() const { return handle_ >= 0; }
  bool created() const { return created_; }
  int error() const { return error_; }
  // What a LogWriteFn is given to write to this file.
  int handle() const { return handle_; }

  // The current offset (the end of this handle's last append), or -1.
  std::int64_t offset() const;
  // The size of the file, or -1 when it cannot be read.
  std::int64_t size() const;
  // Cuts the file to size bytes; false when that fails.
  bool truncate(std::int64_t size);
  // Flushes the file's data to the disk: 0 or the errno of the failure.
  int sync();
  // Closes the file now rather than when destroyed.
  void close();

 private:
  LogFile() = default;
  int handle_ = -1;
  bool created_ = false;
  int error_ = 0;
};

// Flushes a folder's entries (a new file or folder name in it) to the disk;
// best effort, failures are ignored.
void sync_folder(const std::filesystem::path& dir);

// The broken-down local time of t in the current time zone, or nothing.
std::optional<std::tm> local_calendar_time(std::time_t t);
