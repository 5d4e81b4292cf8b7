// log_file_posix.cpp: the session log's file layer on POSIX systems (and in
// the browser build's emulated file system): O_APPEND writes, fsync, and
// localtime_r for the local clock.
#include "log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

LogWriteFn system_log_write() {
  return [](int handle, const void* data, std::size_t size) -> std::ptrdiff_t {
    return ::write(handle, data, size);
  };
}

LogFile LogFile::open_append(const std::filesystem::path& path) {
  LogFile file;
  int fd = -1;
  // O_EXCL decides atomically whether the file is new; retry if it vanishes in between.
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    file.created_ = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) break;
  }
  if (fd < 0) file.error_ = errno;
  file.handle_ = fd;
  return file;
}

void LogFile::close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

std::int64_t LogFile::offset() const {
  const off_t pos = ::lseek(handle_, 0, SEEK_CUR);
  return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

std::int64_t LogFile::size() const {
  struct stat st {};
  if (::fstat(handle_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool LogFile::truncate(std::int64_t size) { return ::ftruncate(handle_, size) == 0; }

int LogFile::sync() { return ::fsync(handle_) == 0 ? 0 : errno; }

void sync_folder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<std::tm> local_calendar_time(std::time_t t) {
  std::tm tm{};
  ::tzset();
  if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
  return tm;
}
