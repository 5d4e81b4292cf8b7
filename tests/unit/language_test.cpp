// language_test.cpp: the text catalogue and LanguageManager. Expected Korean
// texts are written as escaped code points, so a retyped or normalised text in
// the catalogue fails here.
#include "language.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "constants.h"

namespace {

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TextCatalogue, HasTwentyOneDistinctNonEmptyEntries) {
  std::set<std::string_view> keys;
  for (const auto& [key, text] : TRANSLATIONS) {
    keys.insert(key);
    EXPECT_FALSE(text.empty()) << key;
  }
  EXPECT_EQ(keys.size(), 21u);
}

TEST(TextCatalogue, TextsMatchTheirCodePoints) {
  const LanguageManager lang;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"level", utf8(u8"\uB2E8\uACC4")},
      {"question", utf8(u8"\uBB38\uD56D")},
      {"score", utf8(u8"\uC810\uC218")},
      {"correct", utf8(u8"\uB9DE\uC558\uC2B5\uB2C8\uB2E4.")},
      {"wrong", utf8(u8"\uAE38\uACE0 \uC9E7\uC740 \uCC28\uB840\uB97C \uB2E4\uC2DC "
                     u8"\uB5A0\uC62C\uB824 \uBCF4\uC138\uC694.")},
      // The separator is a middle dot, U+00B7, and there is no final full stop.
      {"paper_basis", utf8(u8"\uB9AC\uB4EC \uAE30\uC5B5 \uD6C8\uB828 \u00B7 \uAD00\uB828 "
                           u8"\uC5F0\uAD6C\uB97C \uCC38\uACE0\uD588\uC2B5\uB2C8\uB2E4")},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(lang.get_text(key), expected) << key;
}

TEST(TextCatalogue, MissingKeyShowsAsItself) {
  const LanguageManager lang;
  EXPECT_EQ(lang.get_text("pairs_found"), "pairs_found");
  EXPECT_EQ(lang.get_text(""), "");
  EXPECT_EQ(lang.get_text("Level"), "Level");  // keys are case-sensitive
}

TEST(TextCatalogue, SharedTextsAgree) {
  const LanguageManager lang;
  EXPECT_EQ(lang.get_text("study_now"), lang.get_text("watch"));
  EXPECT_EQ(lang.get_text("controls"), lang.get_subtitle());
  EXPECT_EQ(lang.get_title(), "Kettavo");
}

TEST(TextCatalogue, LanguageStaysKorean) {
  LanguageManager lang;
  EXPECT_EQ(lang.current_language, "ko");
  EXPECT_EQ(lang.get_current_language(), "ko");
  EXPECT_EQ(lang.toggle_language(),
            utf8(u8"\uD55C\uAE00 \uC548\uB0B4\uB97C \uC0AC\uC6A9\uD569\uB2C8\uB2E4."));
  EXPECT_EQ(lang.current_language, "ko");
  EXPECT_EQ(lang.get_current_language(), "ko");
}

TEST(TextCatalogue, GuideTextHasSixteenTerminatedLines) {
  const std::string text = LanguageManager().get_license_text();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const auto lines = split_lines(text);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines.front(), utf8(u8"Kettavo \uC548\uB0B4"));
  EXPECT_TRUE(lines.back().ends_with(utf8(u8"\uC801\uC5B4 \uB450\uC5C8\uC2B5\uB2C8\uB2E4.")));
  for (int i = 0; i < 16; ++i) {
    const bool should_be_empty = i == 1 || i == 6 || i == 12;
    EXPECT_EQ(lines[static_cast<std::size_t>(i)].empty(), should_be_empty) << "line " << i + 1;
  }
  // Line 6 explains the two marks with the very characters the game draws.
  EXPECT_NE(lines[5].find(SHORT_MARK), std::string::npos);
  EXPECT_NE(lines[5].find(LONG_MARK), std::string::npos);
  EXPECT_TRUE(lines[3].starts_with("- "));
}

}  // namespace
