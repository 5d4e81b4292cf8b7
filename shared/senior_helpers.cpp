// senior_helpers.cpp: panels, buttons, text blocks, grids and the older focus
// rule, built on the raster primitives of shapes.h.
#include "senior_helpers.h"

#include <algorithm>

#include "keyboard_nav.h"
#include "shapes.h"

void draw_panel(SDL_Surface* surface, const Rect& rect, Color fill, Color border, int radius,
                int border_width) {
  fill_rounded_rect(surface, rect, fill, radius);
  rounded_rect_outline(surface, rect, border, border_width, radius);
}

void draw_button(SDL_Surface* surface, const Rect& rect, std::string_view label, const Font& font,
                 Color fill, Color border, Color text_color) {
  draw_panel(surface, rect, fill, border, 18, 3);
  if (label.empty()) return;
  font.draw(surface, label, text_color, Anchor::Center, rect.center());
}

std::vector<std::string> wrap_text(std::string_view text, const Font& font, int max_width) {
  return wrap_text(
      text, [&font](std::string_view candidate) { return font.width(candidate); }, max_width);
}

void draw_wrapped_text(SDL_Surface* surface, std::string_view text, const Font& font, Color color,
                       const Rect& rect, int line_gap, TextAlign align) {
  const std::vector<std::string> lines = wrap_text(text, font, rect.w);
  const int line_height = font.line_size() + line_gap;
  int y = wrapped_block_top(rect, static_cast<int>(lines.size()), font.line_size(), line_gap);
  for (const std::string& line : lines) {
    if (align == TextAlign::Left) {
      font.draw(surface, line, color, Anchor::TopLeft, {rect.x, y});
    } else {
      font.draw(surface, line, color, Anchor::MidTop, {rect.centerx(), y});
    }
    y += line_height;
  }
}

std::vector<Rect> get_grid_rects(const Rect& area, int count, int columns,
                                 std::optional<int> item_height, int gap) {
  std::vector<Rect> rects;
  if (count <= 0) return rects;
  columns = std::max(1, columns);
  const int rows = std::max(1, (count + columns - 1) / columns);
  const int item_w = (area.w - gap * (columns - 1)) / columns;
  const int item_h = item_height ? *item_height : (area.h - gap * (rows - 1)) / rows;
  rects.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int row = i / columns;
    const int column = i % columns;
    rects.push_back(
        {area.x + column * (item_w + gap), area.y + row * (item_h + gap), item_w, item_h});
  }
  return rects;
}

void draw_focus_outline(SDL_Surface* surface, const Rect& rect, Color color, int padding,
                        int border_width, int border_radius, bool ellipse) {
  const Rect grown = rect.inflate(2 * padding, 2 * padding);
  if (ellipse) {
    ellipse_outline(surface, grown, color, border_width);
  } else {
    rounded_rect_outline(surface, grown, color, border_width, border_radius);
  }
}

int move_selection_by_rects(int current, const std::vector<Rect>& rects, SDL_Keycode key) {
  if (rects.empty()) return 0;
  current = std::clamp(current, 0, static_cast<int>(rects.size()) - 1);
  if (key != SDLK_LEFT && key != SDLK_RIGHT && key != SDLK_UP && key != SDLK_DOWN) return current;
  // Scoring by (primary, secondary, index) picks the same rectangle as the
  // newer rule's (primary, secondary, distance, index), and the edge rules
  // agree, so once the index is clamped the two rules coincide.
  return move_rect_focus(rects, current, key);
}
