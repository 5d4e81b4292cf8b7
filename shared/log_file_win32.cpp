// log_file_win32.cpp: the session log's file layer on Windows: appending
// handles (FILE_APPEND_DATA), FlushFileBuffers, wide-character paths, and
// the local time of the Windows time-zone settings.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "log_file.h"

// The logger and its tests see a small integer per file, as on POSIX: the C
// run time's descriptor wrapping the Win32 handle, which closing it closes.
namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
      return EINVAL;
    default:
      return EIO;
  }
}

}  // namespace

LogWriteFn system_log_write() {
  return [](int fd, const void* data, std::size_t size) -> std::ptrdiff_t {
    const HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE) {
      errno = EBADF;
      return -1;
    }
    // One WriteFile per call; a row larger than a DWORD is written in parts.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr)) {
      errno = errno_of(::GetLastError());
      return -1;
    }
    return static_cast<std::ptrdiff_t>(written);
  };
}

LogFile LogFile::open_append(const std::filesystem::path& path) {
  LogFile file;
  // Append-only access: every write goes to the end of the file, whoever
  // else appends to it. Others may read, append and rename meanwhile.
  constexpr DWORD access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  // CREATE_NEW decides atomically whether the file is new; retry if it vanishes in between.
  for (int attempt = 0; attempt < 3 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    handle = ::CreateFileW(path.c_str(), access, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    file.created_ = handle != INVALID_HANDLE_VALUE;
    if (handle != INVALID_HANDLE_VALUE) break;
    error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      handle = ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE) error = ::GetLastError();
    }
    if (handle == INVALID_HANDLE_VALUE && error != ERROR_FILE_NOT_FOUND) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    file.error_ = errno_of(error);
    return file;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    file.created_ = false;
    file.error_ = EMFILE;
    return file;
  }
  file.handle_ = fd;
  return file;
}

void LogFile::close() {
  if (handle_ >= 0) ::_close(handle_);
  handle_ = -1;
}

std::int64_t LogFile::offset() const {
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(handle_of(handle_), LARGE_INTEGER{}, &position, FILE_CURRENT)) return -1;
  return position.QuadPart;
}

std::int64_t LogFile::size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_of(handle_), &size)) return -1;
  return size.QuadPart;
}

bool LogFile::truncate(std::int64_t size) {
  // An append-only handle may not move the end of its file back; a second
  // handle to the same file, with write access, may.
  const HANDLE writer = ::ReOpenFile(handle_of(handle_), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (writer == INVALID_HANDLE_VALUE) return false;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  const bool cut = ::SetFileInformationByHandle(writer, FileEndOfFileInfo, &end, sizeof end) != 0;
  ::CloseHandle(writer);
  return cut;
}

int LogFile::sync() {
  return ::FlushFileBuffers(handle_of(handle_)) ? 0 : errno_of(::GetLastError());
}

// NTFS journals a folder's entries itself, and a folder opened for flushing
// needs rights a player does not have: nothing to do.
void sync_folder(const std::filesystem::path&) {}

std::optional<std::tm> local_calendar_time(std::time_t t) {
  // From the Unix epoch to FILETIME's 1601 epoch, in 100 ns steps.
  constexpr std::int64_t kEpochDifference = 116444736000000000LL;
  const std::int64_t ticks = static_cast<std::int64_t>(t) * 10000000LL + kEpochDifference;
  if (ticks < 0) return std::nullopt;
  FILETIME utc_file{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  // The zone and the daylight-saving rules of that date, from Windows' own settings.
  if (!::FileTimeToSystemTime(&utc_file, &utc) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = local.wYear - 1900;
  tm.tm_mon = local.wMonth - 1;
  tm.tm_mday = local.wDay;
  tm.tm_hour = local.wHour;
  tm.tm_min = local.wMinute;
  tm.tm_sec = local.wSecond;
  tm.tm_wday = local.wDayOfWeek;
  tm.tm_isdst = -1;
  return tm;
}
