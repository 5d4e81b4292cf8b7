// session_log_windows_test.cpp: the session log on Windows: the same bytes
// through Win32 handles, Korean folder names, the cut-back of a partial row,
// the per-user fallback folder and the local time of the Windows clock.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "log_file.h"
#include "shared_session_logger.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "windows_log_test";
const std::string kHeader =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";
const std::string kRow =
    "windows_log_test,completed,2025-03-14T09:05:12,2025-03-14T09:41:40,2188,ko,0,3,0,0,0,0\r\n";

SessionLocalTime at(int h, int mi, int s) {
  using namespace std::chrono;
  return local_days{year{2025} / 3 / 14} + hours{h} + minutes{mi} + seconds{s};
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The UTF-16 name Windows itself is given, converted by Windows, not by the
// C++ library whose conversion is under test.
std::wstring wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      out.data(), n);
  return out;
}

// What the loggers' clock reads; the logger asks it at every change.
SessionLocalTime now_for_tests = at(9, 5, 12);

// One completed session of three right answers, from 09:05:12 to 09:41:40.
void play(SessionLogger& log) {
  now_for_tests = at(9, 5, 12);
  log.start();
  log.increment("correct_actions", 3);
  now_for_tests = at(9, 41, 40);
  log.finish("completed");
}

SessionLoggerOptions fixed_clock(const fs::path& log_dir) {
  SessionLoggerOptions o;
  o.log_dir = log_dir;
  o.clock = [] { return now_for_tests; };
  return o;
}

fs::path fresh_dir(const char* name) {
  const fs::path dir = test_output_dir("session_log_windows") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(SessionLogWindows, KoreanFolderHoldsTheHeaderOnceAndEveryRowWithCrLf) {
  const std::string folder = "리듬 기억";
  const fs::path base = fresh_dir("korean");
  const fs::path dir = base / fs::path(std::u8string(folder.begin(), folder.end()));
  SessionLoggerOptions o = fixed_clock(dir);
  o.fallback_dir = fresh_dir("korean_fallback");
  SessionLogger log(kKey, o);
  play(log);
  play(log);
  EXPECT_EQ(read_bytes(log.file_path()), kHeader + kRow + kRow);
  EXPECT_TRUE(fs::is_empty(*o.fallback_dir));

  // The folder has the Korean name on the disk, not a code-page mangling of it.
  const std::string expected_utf8 =
      base.string() + "\\" + folder + "\\windows_log_test_sessions.csv";
  EXPECT_NE(GetFileAttributesW(wide(expected_utf8).c_str()), INVALID_FILE_ATTRIBUTES)
      << expected_utf8;
}

TEST(SessionLogWindows, FullDiskHalfwayThroughARowCutsTheHalfBack) {
  const fs::path dir = fresh_dir("full_disk");
  SessionLoggerOptions o = fixed_clock(dir / "logs");
  o.fallback_dir = dir / "fallback";
  // Armed, the writer lets ten bytes through and then finds the disk full, once.
  int armed = 0;
  o.write = [&](int fd, const void* data, std::size_t size) -> std::ptrdiff_t {
    if (armed == 0) return system_log_write()(fd, data, size);
    if (armed-- == 2) return system_log_write()(fd, data, size < 10 ? size : 10);
    errno = ENOSPC;
    return -1;
  };
  SessionLogger log(kKey, o);
  play(log);
  armed = 2;
  ::testing::internal::CaptureStderr();
  play(log);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("No space left on device"), std::string::npos) << errors;

  EXPECT_EQ(read_bytes(dir / "logs" / "windows_log_test_sessions.csv"), kHeader + kRow);
  EXPECT_EQ(read_bytes(dir / "fallback" / "windows_log_test_sessions.csv"), kHeader + kRow);
  play(log);
  EXPECT_EQ(read_bytes(dir / "logs" / "windows_log_test_sessions.csv"), kHeader + kRow + kRow);
}

TEST(SessionLogWindows, DefaultFolderIsBesideTheGameFolderAndFallbackIsTheUsersAppData) {
  wchar_t exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
  const fs::path game_dir = fs::path(exe).parent_path();
  EXPECT_EQ(SessionLogger::default_log_dir(kKey),
            (game_dir.parent_path() / "shared" / "session_logs").lexically_normal());

  // A log folder that cannot be made sends the row to SDL's per-user folder,
  // under the user's roaming application data.
  const fs::path dir = fresh_dir("default_fallback");
  std::ofstream(dir / "blocker") << "not a folder";
  const char* appdata = std::getenv("APPDATA");
  ASSERT_NE(appdata, nullptr);
  const fs::path fallback_file = fs::path(appdata) / "cognitive-training" / kKey / "session_logs" /
                                 "windows_log_test_sessions.csv";
  fs::remove(fallback_file);
  SessionLogger log(kKey, fixed_clock(dir / "blocker" / "logs"));
  ::testing::internal::CaptureStderr();
  play(log);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_bytes(fallback_file), kHeader + kRow) << errors;
  EXPECT_NE(errors.find("row saved to"), std::string::npos) << errors;
  fs::remove(fallback_file);
}

TEST(SessionLogWindows, LocalTimeIsTheWindowsClockWhateverTz) {
  // The C run time would read a TZ variable; the log follows Windows' own settings.
  const char* saved = std::getenv("TZ");
  const std::string saved_tz = saved ? saved : "";
  set_test_env("TZ", "XYZ-7");
  for (int attempt = 0; attempt < 3; ++attempt) {
    SYSTEMTIME before{};
    GetLocalTime(&before);
    const std::optional<std::tm> tm = local_calendar_time(std::time(nullptr));
    SYSTEMTIME after{};
    GetLocalTime(&after);
    if (before.wSecond != after.wSecond) continue;  // a second boundary: try again
    ASSERT_TRUE(tm.has_value());
    EXPECT_EQ(tm->tm_year + 1900, before.wYear);
    EXPECT_EQ(tm->tm_mon + 1, before.wMonth);
    EXPECT_EQ(tm->tm_mday, before.wDay);
    EXPECT_EQ(tm->tm_hour, before.wHour);
    EXPECT_EQ(tm->tm_min, before.wMinute);
    EXPECT_EQ(tm->tm_sec, before.wSecond);
    break;
  }
  set_test_env("TZ", saved ? saved_tz.c_str() : nullptr);
}
#endif
