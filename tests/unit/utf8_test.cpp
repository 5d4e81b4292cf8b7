// The UTF-8 encoder and decoder against each other at every length boundary,
// and the decoder against the broken sequences it must replace.
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Utf8, EncodedCodePointsDecodeBackWithTheirLength) {
  struct Case {
    char32_t code_point;
    std::size_t length;
  };
  const std::vector<Case> cases = {{0x41, 1},    {0x7F, 1},    {0x80, 2},    {0x7FF, 2},
                                   {0x800, 3},   {0xAC00, 3},  {0xD7A3, 3},  {0xFFFF, 3},
                                   {0x10000, 4}, {0x1F600, 4}, {0x10FFFF, 4}};
  for (const Case& c : cases) {
    std::string bytes = "x";
    append_utf8(bytes, c.code_point);
    ASSERT_EQ(bytes.size(), 1 + c.length) << std::hex << static_cast<unsigned>(c.code_point);
    const Utf8Char decoded = decode_utf8(bytes, 1);
    EXPECT_EQ(static_cast<unsigned>(decoded.code_point), static_cast<unsigned>(c.code_point))
        << std::hex << static_cast<unsigned>(c.code_point);
    EXPECT_EQ(decoded.length, c.length) << std::hex << static_cast<unsigned>(c.code_point);
  }
  std::string hangul;
  append_utf8(hangul, 0xAC00);
  EXPECT_EQ(hangul, "\xEA\xB0\x80");  // 가
}

TEST(Utf8, BrokenSequencesBecomeOneReplacementEach) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"lone continuation byte", "\x80", 1},
      {"overlong slash", "\xC0\xAF", 1},
      {"surrogate", "\xED\xA0\x80", 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 1},
      {"truncated three-byte form", "\xEA\xB0", 2},
      {"three-byte prefix before ASCII",
       "\xEA\xB0"
       "A",
       2},
  };
  for (const Case& c : cases) {
    const Utf8Char decoded = decode_utf8(c.bytes, 0);
    EXPECT_EQ(static_cast<unsigned>(decoded.code_point), static_cast<unsigned>(kUtf8Replacement))
        << c.what;
    EXPECT_EQ(decoded.length, c.length) << c.what;
  }
}

}  // namespace
