// constants.cpp: the size rules of the settings: the window from the
// display, the font sizes from the window.
#include "constants.h"

#include <algorithm>

std::pair<int, int> screen_size_for_display(std::optional<std::pair<int, int>> display) {
  if (!display) return {1440, 900};
  const int width = std::min(1440, std::max(1100, display->first - 60));
  const int height = std::min(900, std::max(740, display->second - 90));
  return {width, height};
}

ScreenSettings settings_for_screen(int width, int height) {
  // Integer percentages avoid the binary rounding of 0.075 and friends:
  // floor(h * 0.075) == h * 75 / 1000 for every non-negative h.
  ScreenSettings s;
  s.SCREEN_WIDTH = width;
  s.SCREEN_HEIGHT = height;
  s.FONT_SIZE_LARGE = std::max(52, height * 75 / 1000);
  s.FONT_SIZE_MEDIUM = std::max(38, height * 55 / 1000);
  s.FONT_SIZE_SMALL = std::max(28, height * 38 / 1000);
  return s;
}
