// file_stream_test.cpp: the random-access file stream gives the file's bytes
// wherever it is read, whatever the pattern of seeks and reads, and a file
// cut short under it gives short reads, never stale or invented bytes past
// the cut.
#include "file_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

struct StreamCloser {
  void operator()(SDL_RWops* s) const { SDL_RWclose(s); }
};
using Stream = std::unique_ptr<SDL_RWops, StreamCloser>;

// A file of n bytes where every byte differs from its neighbours' pattern.
std::vector<unsigned char> write_pattern(const fs::path& file, std::size_t n) {
  std::vector<unsigned char> bytes(n);
  std::mt19937 random(7);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
  return bytes;
}

}  // namespace

TEST(FileStream, ReadsGiveTheFilesBytesAnywhere) {
  const fs::path file = test_output_dir("file_stream") / "pattern.bin";
  const std::size_t n = 300 * 1024 + 123;  // more blocks than are kept, and a ragged end
  const std::vector<unsigned char> bytes = write_pattern(file, n);
  Stream stream(open_file_stream(file.string()));
  ASSERT_TRUE(stream);
  EXPECT_EQ(SDL_RWsize(stream.get()), static_cast<Sint64>(n));

  std::mt19937 random(11);
  std::vector<unsigned char> got;
  for (int i = 0; i < 4000; ++i) {
    // Mostly small reads near earlier ones, some whole-table reads, some
    // across the end.
    const std::size_t at = random() % (n + 64);
    const std::size_t length = i % 50 == 0 ? 20000 + random() % 50000 : 1 + random() % 600;
    ASSERT_EQ(SDL_RWseek(stream.get(), static_cast<Sint64>(at), RW_SEEK_SET),
              static_cast<Sint64>(at));
    got.assign(length, 0);
    const std::size_t read = SDL_RWread(stream.get(), got.data(), 1, length);
    const std::size_t expected = at >= n ? 0 : std::min(length, n - at);
    ASSERT_EQ(read, expected) << "at " << at << " length " << length;
    ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(read),
                           bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at, n))))
        << "at " << at << " length " << length;
    EXPECT_EQ(SDL_RWtell(stream.get()), static_cast<Sint64>(at + expected));
  }
}

TEST(FileStream, SeeksFromEachOriginAndCountsWholeObjects) {
  const fs::path file = test_output_dir("file_stream") / "small.bin";
  const std::vector<unsigned char> bytes = write_pattern(file, 1000);
  Stream stream(open_file_stream(file.string()));
  ASSERT_TRUE(stream);
  EXPECT_EQ(SDL_RWseek(stream.get(), -10, RW_SEEK_END), 990);
  EXPECT_EQ(SDL_RWseek(stream.get(), -90, RW_SEEK_CUR), 900);
  EXPECT_LT(SDL_RWseek(stream.get(), -901, RW_SEEK_CUR), 0) << "before the start";
  EXPECT_EQ(SDL_RWtell(stream.get()), 900) << "a refused seek moves nothing";
  // 100 bytes left: three whole objects of 30, the position after them.
  unsigned char got[120] = {};
  EXPECT_EQ(SDL_RWread(stream.get(), got, 30, 4), 3u);
  EXPECT_TRUE(std::equal(got, got + 90, bytes.begin() + 900));
  EXPECT_EQ(SDL_RWwrite(stream.get(), got, 1, 1), 0u) << "read-only";
  EXPECT_EQ(open_file_stream((test_output_dir("file_stream") / "missing").string()), nullptr);
  EXPECT_EQ(open_file_stream(test_output_dir("file_stream").string()), nullptr) << "a folder";
}

#ifndef _WIN32
// (Windows refuses to cut a file another handle has open.)
TEST(FileStream, FileCutShortGivesShortReads) {
  const fs::path file = test_output_dir("file_stream") / "cut.bin";
  const std::vector<unsigned char> bytes = write_pattern(file, 200 * 1024);
  Stream stream(open_file_stream(file.string()));
  ASSERT_TRUE(stream);
  unsigned char got[512] = {};
  SDL_RWseek(stream.get(), 100, RW_SEEK_SET);
  ASSERT_EQ(SDL_RWread(stream.get(), got, 1, sizeof got), sizeof got);  // a block kept
  fs::resize_file(file, 8 * 1024 + 5);
  // Past the cut: nothing (the length known at opening no longer holds).
  SDL_RWseek(stream.get(), 150 * 1024, RW_SEEK_SET);
  EXPECT_EQ(SDL_RWread(stream.get(), got, 1, sizeof got), 0u);
  // Across the cut: the bytes before it.
  SDL_RWseek(stream.get(), 8 * 1024, RW_SEEK_SET);
  EXPECT_EQ(SDL_RWread(stream.get(), got, 1, sizeof got), 5u);
  EXPECT_TRUE(std::equal(got, got + 5, bytes.begin() + 8 * 1024));
  // A whole-table read across the cut.
  std::vector<unsigned char> table(64 * 1024);
  SDL_RWseek(stream.get(), 0, RW_SEEK_SET);
  EXPECT_EQ(SDL_RWread(stream.get(), table.data(), 1, table.size()), 8u * 1024 + 5);
}
#endif
