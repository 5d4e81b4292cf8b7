// Screen-size rule and the font sizes that follow from the height.
#include <gtest/gtest.h>

#include <sstream>
#include <string_view>
#include <utility>

#include "constants.h"
#include "game_state.h"

TEST(ScreenSize, DisplayGivesClampedWindowSize) {
  struct Case {
    int dw, dh, w, h;
  };
  const Case cases[] = {
      {1920, 1080, 1440, 900}, {1600, 900, 1440, 810}, {1440, 900, 1380, 810},
      {1366, 768, 1306, 740},  {1280, 720, 1220, 740}, {1024, 768, 1100, 740},
      {2560, 1440, 1440, 900}, {640, 480, 1100, 740},
  };
  for (const Case& c : cases) {
    const auto size = screen_size_for_display(std::make_pair(c.dw, c.dh));
    EXPECT_EQ(size, std::make_pair(c.w, c.h)) << c.dw << "x" << c.dh;
  }
}

TEST(ScreenSize, MeasuringFailureFallsBackToFullSize) {
  EXPECT_EQ(screen_size_for_display(std::nullopt), std::make_pair(1440, 900));
}

TEST(ScreenSize, FontSizesFollowHeight) {
  const ScreenSettings tall = settings_for_screen(1440, 900);
  EXPECT_EQ(tall.FONT_SIZE_LARGE, 67);
  EXPECT_EQ(tall.FONT_SIZE_MEDIUM, 49);
  EXPECT_EQ(tall.FONT_SIZE_SMALL, 34);
  const ScreenSettings short_screen = settings_for_screen(1100, 740);
  EXPECT_EQ(short_screen.FONT_SIZE_LARGE, 55);
  EXPECT_EQ(short_screen.FONT_SIZE_MEDIUM, 40);
  EXPECT_EQ(short_screen.FONT_SIZE_SMALL, 28);
  // The minimums only decide below the heights this game can have.
  const ScreenSettings tiny = settings_for_screen(100, 100);
  EXPECT_EQ(tiny.FONT_SIZE_LARGE, 52);
  EXPECT_EQ(tiny.FONT_SIZE_MEDIUM, 38);
  EXPECT_EQ(tiny.FONT_SIZE_SMALL, 28);
}

// The page and the overlay tell the states apart by these names: each is
// pinned here letter by letter, so a swapped or retyped name is caught.
TEST(Settings, StateNames) {
  const std::pair<GameState, std::string_view> names[] = {
      {GAME_STATES.MENU, "menu"},
      {GAME_STATES.PLAYING, "playing"},
      {GAME_STATES.FEEDBACK, "feedback"},
      {GAME_STATES.LEVEL_COMPLETE, "level_complete"},
      {GAME_STATES.GAME_COMPLETE, "game_complete"},
      {GAME_STATES.LICENSE, "license"},
  };
  for (const auto& [state, name] : names) EXPECT_EQ(state_name(state), name);
  std::ostringstream printed;
  printed << GAME_STATES.GAME_COMPLETE;
  EXPECT_EQ(printed.str(), "game_complete");
}

TEST(Settings, FixedValues) {
  EXPECT_EQ(FPS, 60);
  EXPECT_EQ(FEEDBACK_DURATION, 72);
  EXPECT_EQ(TOTAL_LEVELS * TRIALS_PER_LEVEL, 100);
  EXPECT_EQ(SHORT_MARK, "\xE2\x97\x8F");
  EXPECT_EQ(LONG_MARK, "\xE2\x94\x81");
  // "길고 짧은 ..." by code point, so a retyped subtitle is caught.
  EXPECT_EQ(GAME_SUBTITLE.substr(0, 6), "\uAE38\uACE0");
}
