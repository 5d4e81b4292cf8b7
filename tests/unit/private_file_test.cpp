// The private file a facility server's password is kept in: replaced whole,
// read back, removed, and on Linux readable by its user alone whatever the
// umask says.
#include "private_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

TEST(PrivateFile, IsReplacedWholeReadBackAndRemoved) {
  const fs::path dir = fs::path(KETTAVO_TEST_OUTPUT_DIR) / "private_file" / "a folder made for it";
  fs::remove_all(dir.parent_path());
  const fs::path file = dir / "hub_settings.json";
#ifndef _WIN32
  const mode_t old_mask = umask(0);  // a permissive umask must not open it to others
#endif
  ASSERT_EQ(write_private_file(file, "{\"password\":\"first\"}"), "");
  ASSERT_EQ(write_private_file(file, "{\"password\":\"second\"}"), "");
#ifndef _WIN32
  umask(old_mask);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
#endif
  EXPECT_EQ(read_private_file(file), "{\"password\":\"second\"}");
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));
  EXPECT_TRUE(remove_private_file(file));
  EXPECT_FALSE(read_private_file(file).has_value());
  EXPECT_TRUE(remove_private_file(file)) << "gone already";
}
