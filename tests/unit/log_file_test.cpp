// The session log's file layer: what any system's implementation must keep
// for the logger's durable appends, its taking back of a partial row, the
// journals' atomic replacement and their locks.
#include "log_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void append(LogFile& file, std::string_view text) {
  ASSERT_EQ(system_log_write()(file.handle(), text.data(), text.size()),
            static_cast<std::ptrdiff_t>(text.size()));
}

// An empty folder of the test output.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = test_output_dir(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(LogFile, CreatesOnceAppendsAtTheEndAndCutsBack) {
  const fs::path dir = fresh_dir("log_file");
  const fs::path path = dir / "rows.csv";

  LogFile first = LogFile::open_append(path);
  ASSERT_TRUE(first.is_open());
  EXPECT_TRUE(first.created());
  LogFile second = LogFile::open_append(path);
  ASSERT_TRUE(second.is_open());
  EXPECT_FALSE(second.created());

  // Each handle's writes land at the end, whatever the other appended.
  append(first, "abc");
  append(second, "de");
  append(first, "f");
  EXPECT_EQ(contents(path), "abcdef");
  EXPECT_EQ(first.offset(), 6);
  EXPECT_EQ(second.size(), 6);

  EXPECT_TRUE(first.truncate(3));
  EXPECT_EQ(first.size(), 3);
  EXPECT_EQ(first.sync(), 0);
  first.close();
  EXPECT_FALSE(first.is_open());
  EXPECT_EQ(contents(path), "abc");

  // A missing folder is an error with its errno, and no file.
  const LogFile missing = LogFile::open_append(dir / "absent" / "rows.csv");
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(missing.error(), ENOENT);
}

TEST(LogFile, ReplacesListsAndRemovesNames) {
  const fs::path dir = fresh_dir("log_file_replace");
  const auto write_new = [](const fs::path& path, std::string_view text) {
    LogFile file = LogFile::open_empty(path);
    ASSERT_TRUE(file.is_open());
    append(file, text);
  };
  write_new(dir / "a.tmp", "first, and longer");
  write_new(dir / "a.tmp", "second");  // emptied, not overwritten in place
  EXPECT_EQ(contents(dir / "a.tmp"), "second");
  write_new(dir / "a", "old");
  EXPECT_EQ(replace_file(dir / "a.tmp", dir / "a"), 0);
  EXPECT_EQ(contents(dir / "a"), "second");
  EXPECT_EQ(list_folder(dir), std::vector<std::string>{"a"});

  EXPECT_EQ(remove_file(dir / "a"), 0);
  EXPECT_EQ(remove_file(dir / "a"), 0) << "a name already gone is no failure";
  EXPECT_TRUE(list_folder(dir).empty());
  EXPECT_EQ(replace_file(dir / "absent", dir / "a"), ENOENT);
  EXPECT_TRUE(list_folder(dir / "absent").empty());
}

// The lock's POSIX semantics, a killed holder made with fork(): the Windows
// side's lock is checked by the journal's end-to-end run under Wine.
#ifndef _WIN32
TEST(LogFile, LockIsExclusiveAndDiesWithItsHolder) {
  const fs::path dir = fresh_dir("log_file_lock");
  const fs::path path = dir / "x.lock";

  LogLock first = LogLock::try_acquire(path);
  ASSERT_TRUE(first.held());
  EXPECT_FALSE(LogLock::try_acquire(path).held()) << "a second holder in the same process";
  first.release();
  EXPECT_TRUE(LogLock::try_acquire(path).held());

  // A holder that removed the name leaves nothing that a newcomer and a
  // latecomer on the old file could both hold.
  LogLock holder = LogLock::try_acquire(path);
  ASSERT_TRUE(holder.held());
  ASSERT_EQ(remove_file(path), 0);
  LogLock newcomer = LogLock::try_acquire(path);
  EXPECT_TRUE(newcomer.held());
  holder.release();

  // A process killed while holding it lets go.
  newcomer.release();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    LogLock child = LogLock::try_acquire(path);
    const char held = child.held() ? 'y' : 'n';
    (void)::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_FALSE(LogLock::try_acquire(path).held()) << "held by another process";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(LogLock::try_acquire(path).held());
  ::close(ready[0]);
  ::close(ready[1]);
}
#endif
