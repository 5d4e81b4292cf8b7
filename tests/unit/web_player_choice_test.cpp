// web_player_choice_test.cpp: what the browser build makes of the host page's
// answer to "who plays?": a player only with a well-formed key, a hold only
// for a plain null, and a guest for everything else, a page without the
// object included.
#include "web_player_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Case {
  const char* label;
  std::optional<std::string> answer;  // nothing: the page keeps no kettavoPlayerChoice
  bool hold;
  std::optional<std::string> key;
  std::string name;
  bool clear_colours;
};

TEST(WebPlayerChoice, ThePagesAnswerGivesAPlayerAGuestOrAHold) {
  const Case cases[] = {
      {"no object", std::nullopt, false, std::nullopt, "", false},
      {"null holds", "null", true, std::nullopt, "", false},
      {"a player", R"({"key":"0f1e2d3c4b5a6978","name":"김영희","clearColours":true})", false,
       "0f1e2d3c4b5a6978", "김영희", true},
      {"a guest", R"({"key":null,"name":"","clearColours":true})", false, std::nullopt, "", false},
      {"a key that is a path", R"({"key":"../../etc/passwd0","name":"x"})", false, std::nullopt, "",
       false},
      {"upper-case hex", R"({"key":"0F1E2D3C4B5A6978","name":"x"})", false, std::nullopt, "",
       false},
      {"15 digits", R"({"key":"0f1e2d3c4b5a697","name":"x"})", false, std::nullopt, "", false},
      {"a number for a key", R"({"key":1234567890123456})", false, std::nullopt, "", false},
      {"take() threw", "false", false, std::nullopt, "", false},
      {"undefined (no JSON)", "", false, std::nullopt, "", false},
      {"a bare text", R"("0f1e2d3c4b5a6978")", false, std::nullopt, "", false},
      {"a name too long is not shown",
       R"({"key":"00000000000000ff","name":"가나다라마바사아자차카타파하가나다라마바사"})", false,
       "00000000000000ff", "", false},
      {"a name with a control character", R"({"key":"00000000000000ff","name":"a\u0001"})", false,
       "00000000000000ff", "", false},
      {"spaces trimmed", R"({"key":"00000000000000ff","name":"  박철수 ","clearColours":1})", false,
       "00000000000000ff", "박철수", false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> answer =
        c.answer ? std::optional<std::string_view>(*c.answer) : std::nullopt;
    const std::optional<PlayerPick> pick = player_pick_from_page(answer);
    ASSERT_EQ(!pick, c.hold) << c.label;
    if (!pick) continue;
    EXPECT_EQ(pick->key, c.key) << c.label;
    EXPECT_EQ(pick->name, c.name) << c.label;
    EXPECT_EQ(pick->clear_colours, c.clear_colours) << c.label;
  }
}

}  // namespace
