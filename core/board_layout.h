// board_layout.h: the question screen's geometry: the white board near the
// top, the prompt area inside it and the option buttons in a grid below.
// Pure arithmetic on the screen size, the option and column counts and the
// prompt's line count; the engine lays out each trial once with it.
#pragma once

#include <string_view>
#include <vector>

#include "geometry.h"

struct BoardLayout {
  Rect board_rect;
  Rect prompt_rect;
  std::vector<Rect> option_rects;  // in option order, row by row
};

// Lines of a prompt: its line breaks plus one (1 for an empty prompt).
int count_prompt_lines(std::string_view prompt);

BoardLayout compute_board_layout(int screen_width, int screen_height, int option_count, int columns,
                                 int prompt_lines);
