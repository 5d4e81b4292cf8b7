// constants.h: this game's settings, read by every other module: the logical
// screen size and font sizes (their rule; the display is measured by the
// front end), the frame rate, the palette, the level counts and the beat marks.
// The difficulty table lives with the levels (levels.h).
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "geometry.h"
#include "language.h"

inline constexpr int FPS = 60;
inline constexpr int TOTAL_LEVELS = 20;
inline constexpr int FEEDBACK_DURATION = 72;
inline constexpr int OPTION_COUNT = 4;
inline constexpr int TRIALS_PER_LEVEL = 5;
inline constexpr std::string_view SHORT_MARK = "\u25CF";  // black circle
inline constexpr std::string_view LONG_MARK = "\u2501";   // heavy horizontal line
// Their texts live in the text catalogue with every other text a player reads.
inline constexpr std::string_view GAME_TITLE = fixed_text("title");
inline constexpr std::string_view GAME_SUBTITLE = fixed_text("subtitle");

// The palette, by upper-case name.
struct Palette {
  Color WHITE{255, 255, 255};
  Color BLACK{48, 50, 62};  // a dark slate, not pure black
  Color DARK_GRAY{106, 110, 128};
  Color LIGHT_GRAY{236, 238, 246};
  Color BACKGROUND{250, 249, 245};
  Color PANEL{244, 240, 230};
  Color PANEL_BORDER{196, 180, 148};
  Color SUCCESS{73, 171, 112};
  Color ERROR{215, 95, 95};
  Color ACCENT{250, 191, 96};
  Color HEADER{150, 126, 82};
  Color SOFT_BLUE{246, 242, 232};  // a warm off-white despite its name
};
inline constexpr Palette COLORS{};
// The clearer palette a player may be given ("선명한 색"): the same screens
// with every text at a contrast of at least 7:1 against what it is drawn on
// and the focus ring at least 3:1 against its surroundings. Backgrounds and
// panels stay as they are, so the screens look the same but sharper.
inline constexpr Palette CLEAR_COLORS{
    .WHITE{255, 255, 255},
    .BLACK{22, 24, 32},
    .DARK_GRAY{62, 66, 80},
    .LIGHT_GRAY{236, 238, 246},
    .BACKGROUND{250, 249, 245},
    .PANEL{244, 240, 230},
    .PANEL_BORDER{120, 100, 64},
    .SUCCESS{14, 87, 41},
    .ERROR{151, 26, 26},
    .ACCENT{20, 70, 170},
    .HEADER{96, 72, 28},
    .SOFT_BLUE{246, 242, 232},
};

// The screen size and the three font sizes that follow from its height.
struct ScreenSettings {
  int SCREEN_WIDTH = 1440;
  int SCREEN_HEIGHT = 900;
  int FONT_SIZE_LARGE = 67;
  int FONT_SIZE_MEDIUM = 49;
  int FONT_SIZE_SMALL = 34;
};

// The pure size rule: a display of (w, h) gives the window size, clamped to
// 1100-1440 by 740-900; no display (measuring failed) gives 1440 x 900.
std::pair<int, int> screen_size_for_display(std::optional<std::pair<int, int>> display);

// Font sizes from the screen height: max(52, 7.5 %), max(38, 5.5 %), max(28, 3.8 %).
ScreenSettings settings_for_screen(int width, int height);
