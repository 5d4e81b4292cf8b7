// picture_layout.h: the arithmetic behind pictures and level study screens:
// how an image is fitted into a square, how big the pictures of a row are,
// and where each part of a study screen stands. Pure integer rules, no SDL,
// so the engine's drawing (choice_engine_pictures.cpp) and tests share them.
#pragma once

#include <optional>

#include "geometry.h"

struct PixelSize {
  int w = 0;
  int h = 0;
  friend constexpr bool operator==(const PixelSize&, const PixelSize&) = default;
};

// An image of w x h fitted into a square of max_size: shrunk with its
// proportions kept (each side truncated, never below 1), never enlarged.
PixelSize fitted_icon_size(int w, int h, int max_size);

// Pictures in a board row.
inline constexpr int kImageRowGap = 12;
// The square every picture of a row is fitted into, from the number of names
// (at least 1 counts): the width share of each, capped by the board's height
// less 32, and never below 48.
int image_row_picture_size(const Rect& board, int name_count);

// Where everything on a level study screen stands.
struct StudyScreenMetrics {
  Rect study_board;       // the white panel below the top bar
  int text_line_height;   // title row height
  int small_line_height;  // hint row height
  int room;               // height left for the lines
  int line_step;          // distance between the tops of two lines
  int line_size;          // font size of the lines
  Rect title_rect;        // where the title goes when there is one
  int picture_top;        // top of the picture (below the title when there is one)
  int lines_top;          // top of the first line
  Rect hint_rect;         // the hint below the study board
  friend constexpr bool operator==(const StudyScreenMetrics&, const StudyScreenMetrics&) = default;
};

// board is the question board of the level (only its x, y and width count);
// picture_height is present when the screen's picture loaded. The lines keep
// the medium size unless they need more than the room, then they share it
// out, down to 1.25 x the small size per line.
StudyScreenMetrics study_screen_metrics(const Rect& board, int screen_height, int font_medium,
                                        int font_small, bool has_title,
                                        std::optional<int> picture_height, int line_count);
