// private_file.cpp: the private file's write: a temporary copy made with
// the user's access only (POSIX: created 0600, whatever the umask says; on
// Windows the file inherits the user's own profile folder's rights), flushed,
// then put in place of the old file in one step.
#include "private_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "log_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::string write_private_file(const fs::path& path, std::string_view text) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path temporary = path;
  temporary += ".tmp";
#ifndef _WIN32
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return temporary.string() + ": " + std::strerror(errno);
  // Created 0600 already; said again in case a umask or a file system added bits.
  ::fchmod(fd, 0600);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return temporary.string() + ": " + std::strerror(error);
    }
    done += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) {
    ::unlink(temporary.c_str());
    return temporary.string() + ": not flushed";
  }
#else
  {
    LogFile file = LogFile::open_empty(temporary);
    if (!file.is_open()) return temporary.string() + ": cannot be written";
    const LogWriteFn write = system_log_write();
    for (std::size_t done = 0; done < text.size();) {
      const std::ptrdiff_t n = write(file.handle(), text.data() + done, text.size() - done);
      if (n <= 0) return temporary.string() + ": cannot be written";
      done += static_cast<std::size_t>(n);
    }
    if (file.sync() != 0) return temporary.string() + ": not flushed";
  }
#endif
  if (const int error = replace_file(temporary, path); error != 0) {
    fs::remove(temporary, ec);
    return path.string() + ": " + std::strerror(error);
  }
  sync_folder(path.parent_path());
  return {};
}

std::optional<std::string> read_private_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

bool remove_private_file(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !fs::exists(path, ec);
}
