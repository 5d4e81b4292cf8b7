// The session log's file layer: what any system's implementation must keep
// for the logger's durable appends and its taking back of a partial row.
#include "log_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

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

}  // namespace

TEST(LogFile, CreatesOnceAppendsAtTheEndAndCutsBack) {
  const fs::path dir = test_output_dir("log_file");
  fs::remove_all(dir);
  fs::create_directories(dir);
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
