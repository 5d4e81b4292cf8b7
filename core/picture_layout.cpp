// picture_layout.cpp: sizes and positions of pictures and study screens.
// Factors such as 1.6 or 1.25 are applied as exact integer fractions, which
// gives the same truncated results as multiplying by the decimal factor.
#include "picture_layout.h"

#include <algorithm>

PixelSize fitted_icon_size(int w, int h, int max_size) {
  if (w <= 0 || h <= 0) return {std::max(w, 0), std::max(h, 0)};
  // The scale is a real fraction, as a person would compute it; the sides
  // are then truncated, and a side never vanishes.
  const double scale =
      std::min({static_cast<double>(max_size) / w, static_cast<double>(max_size) / h, 1.0});
  if (scale >= 1.0) return {w, h};
  return {std::max(1, static_cast<int>(w * scale)), std::max(1, static_cast<int>(h * scale))};
}

int image_row_picture_size(const Rect& board, int name_count) {
  const int count = std::max(1, name_count);
  // Floor division: the room may be negative on a tiny board.
  const int per_picture =
      static_cast<int>(floor_div(board.w - 40 - kImageRowGap * (count - 1), count));
  return std::max(48, std::min(board.h - 32, per_picture));
}

StudyScreenMetrics study_screen_metrics(const Rect& board, int screen_height, int font_medium,
                                        int font_small, bool has_title,
                                        std::optional<int> picture_height, int line_count) {
  StudyScreenMetrics m{};
  m.text_line_height = font_medium * 16 / 10;
  m.small_line_height = font_small * 18 / 10;
  // From the board's top down to 110 pixels above the window's bottom edge.
  m.study_board = {board.x, board.y, board.w, screen_height - board.y - 110};

  int used = 52;
  if (has_title) used += m.text_line_height;
  if (picture_height) used += *picture_height + 14;
  m.room = m.study_board.h - used;

  m.line_size = font_medium;
  m.line_step = m.text_line_height + 4;
  if (line_count > 0 && m.line_step * line_count > m.room) {
    // Shrink the step to share out the room; the size follows the step and
    // may come out above the medium size.
    m.line_step = std::max(font_small * 5 / 4, static_cast<int>(floor_div(m.room, line_count)));
    m.line_size = std::max(font_small, m.line_step * 2 / 3);
  }

  int y = m.study_board.top() + 26;
  m.title_rect = {m.study_board.x + 24, y, m.study_board.w - 48, m.text_line_height};
  if (has_title) y = m.title_rect.bottom() + 10;
  m.picture_top = y;
  if (picture_height) y += *picture_height + 14;
  m.lines_top = y;
  m.hint_rect = {m.study_board.x, m.study_board.bottom() + 16, m.study_board.w,
                 m.small_line_height};
  return m;
}
