// Word splitting and line breaking of text_wrap, measured with fake widths
// (one pixel per byte) so the rules are checked without fonts.
#include "text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

int byte_width(std::string_view s) { return static_cast<int>(s.size()); }

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

struct WrapCase {
  const char* name;
  std::string text;
  int max_width;
  Lines expected;
};

TEST(TextWrap, BreaksLinesByTheRules) {
  const std::string pattern = "\u25CF\u25CF\u2501     \u25CF\u2501     \u2501\u25CF";
  const WrapCase cases[] = {
      {"empty text", "", 100, {""}},
      {"white space only", " \t \u3000 ", 100, {""}},
      {"blank line between words", "one\n\ntwo", 100, {"one", "", "two"}},
      {"final line feed adds an empty line", "one two\n", 100, {"one two", ""}},
      {"runs of space collapse, ends trimmed", "  one \t\t two   three ", 100, {"one two three"}},
      {"group gaps of a pattern collapse",
       pattern,
       1000,
       {"\u25CF\u25CF\u2501 \u25CF\u2501 \u2501\u25CF"}},
      {"a wide single word stays whole", "abcdefghij", 3, {"abcdefghij"}},
      {"wide words each stand alone", "abcdef ghijkl", 3, {"abcdef", "ghijkl"}},
      {"equal to the maximum fits", "aa bb cc", 5, {"aa bb", "cc"}},
      {"one pixel short breaks", "aa bb cc", 4, {"aa", "bb", "cc"}},
      {"all on one line", "aa bb cc", 8, {"aa bb cc"}},
      {"greedy, not balanced", "a b c d e", 5, {"a b c", "d e"}},
      {"carriage return is white space", "one\r\ntwo", 100, {"one", "two"}},
      {"ideographic space splits words", "\uAC00\u3000\uB098", 100, {"\uAC00 \uB098"}},
      {"each paragraph wraps on its own", "aa bb\ncc dd ee", 5, {"aa bb", "cc dd", "ee"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrap_text(c.text, byte_width, c.max_width), c.expected) << c.name;
  }
}

TEST(TextWrap, MeasuresOnlyCandidatesOfTwoOrMoreWords) {
  std::vector<std::string> measured;
  const auto recording = [&](std::string_view s) {
    measured.emplace_back(s);
    return static_cast<int>(s.size());
  };
  EXPECT_EQ(wrap_text("lonely", recording, 1), Lines{"lonely"});
  EXPECT_TRUE(measured.empty());

  EXPECT_EQ(wrap_text("aa bb cc\ndd", recording, 5), (Lines{"aa bb", "cc", "dd"}));
  EXPECT_EQ(measured, (std::vector<std::string>{"aa bb", "aa bb cc"}));
}

TEST(TextWrap, SeparatorsAreUnicodeWhiteSpace) {
  std::vector<char32_t> separators = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,
                                      0x1D,   0x1E,   0x1F,   0x20,   0x85,   0xA0,
                                      0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c = 0x2000; c <= 0x200A; ++c) separators.push_back(c);
  for (char32_t c : separators) {
    EXPECT_TRUE(is_word_separator(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(split_words("a" + utf8(c) + "b"), (Lines{"a", "b"}))
        << std::hex << static_cast<unsigned>(c);
  }
  // Look-alikes that are not white space stay inside words.
  for (char32_t c : {char32_t{0x1B}, char32_t{0x200B}, char32_t{0x180E}, char32_t{0xFEFF},
                     char32_t{0x2060}, char32_t{0x3001}, char32_t{0x25CF}}) {
    EXPECT_FALSE(is_word_separator(c)) << std::hex << static_cast<unsigned>(c);
    const std::string word = "a" + utf8(c) + "b";
    EXPECT_EQ(split_words(word), Lines{word}) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(TextWrap, InvalidUtf8BytesAreOrdinaryCharacters) {
  struct Case {
    std::string text;
    Lines words;
  };
  const Case cases[] = {
      {"\xff\xfe a\xc3", {"\xff\xfe", "a\xc3"}},  // stray bytes, truncated pair at the end
      {"x\xe3\x80y z", {"x\xe3\x80y", "z"}},      // truncated U+3000 is no space
      {"a\xc0\xa0"
       "b",
       {"a\xc0\xa0"
        "b"}},  // overlong space is not a space
      {"a\x80\x80 \xe3\x80\x80"
       "b",
       {"a\x80\x80", "b"}},                               // lone continuations, then a real U+3000
      {"\xf4\x90\x80\x80 q", {"\xf4\x90\x80\x80", "q"}},  // beyond U+10FFFF
      {"\xed\xa0\x80\xe3\x80\x80"
       "b",
       {"\xed\xa0\x80", "b"}},  // a surrogate is no space, the U+3000 after it is
      {"\xe2\x80\xe2\x80\xa8z", {"\xe2\x80", "z"}},  // broken prefix, then a real U+2028
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_words(c.text), c.words);
    EXPECT_FALSE(wrap_text(c.text, byte_width, 1).empty());
  }
}

TEST(TextWrap, BlockIsCentredOrStartsAtTheTop) {
  struct Case {
    Rect rect;
    int lines, line_size, gap, expected_top;
  };
  const Case cases[] = {
      {{0, 50, 300, 101}, 2, 40, 8, 56},   // (101 - 88) // 2 = 6
      {{0, 50, 300, 88}, 2, 40, 8, 50},    // exactly fits
      {{0, 50, 300, 60}, 3, 40, 8, 50},    // taller than the rect: starts at its top
      {{0, -10, 300, 100}, 1, 30, 0, 25},  // (100 - 30) // 2 = 35
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrapped_block_top(c.rect, c.lines, c.line_size, c.gap), c.expected_top)
        << "rect h " << c.rect.h << ", " << c.lines << " lines";
  }
}

}  // namespace
