// constants.cpp: the computed half of the settings (screen and font sizes) and
// the printed form of a state.
#include "constants.h"

#include <SDL.h>

#include <algorithm>
#include <ostream>

#include "platform.h"

std::ostream& operator<<(std::ostream& out, GameState state) { return out << state_name(state); }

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

std::pair<int, int> get_optimal_screen_size() {
  if (IS_WEB_PLATFORM) return {1440, 900};
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
    return screen_size_for_display(std::nullopt);
  }
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
    return screen_size_for_display(std::nullopt);
  }
  return screen_size_for_display(std::make_pair(mode.w, mode.h));
}

const ScreenSettings& screen_settings() {
  static const ScreenSettings settings = [] {
    const auto [w, h] = get_optimal_screen_size();
    return settings_for_screen(w, h);
  }();
  return settings;
}
