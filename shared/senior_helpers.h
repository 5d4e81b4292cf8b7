// senior_helpers.h: the family's common drawing helpers: rounded panels and
// buttons, word wrapping by rendered width and centred text blocks, a grid
// layout, a focus outline and the older focus-movement rule. Stateless free
// functions; colours, fonts and sizes always come in as arguments.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font.h"
#include "geometry.h"
#include "text_wrap.h"

// Fills rect with rounded corners, then draws the border inside it on top.
void draw_panel(SDL_Surface* surface, const Rect& rect, Color fill, Color border, int radius = 20,
                int border_width = 2);

// A panel (radius 18, border 3) with the label rendered centred on rect's
// centre. The label is neither wrapped nor clipped: a wider one spills over
// both sides equally. An empty label draws the panel only.
void draw_button(SDL_Surface* surface, const Rect& rect, std::string_view label, const Font& font,
                 Color fill, Color border, Color text_color);

// wrap_text with the font's rendered widths (see text_wrap.h for the rules).
std::vector<std::string> wrap_text(std::string_view text, const Font& font, int max_width);

enum class TextAlign { Center, Left };

// Wraps text to rect's width and draws the lines, line_size + line_gap apart,
// as a block centred vertically in rect (starting at its top when taller).
// Left puts each line's left edge at rect.x; Center centres it on
// rect.centerx. Nothing is clipped; an empty line still takes its height.
void draw_wrapped_text(SDL_Surface* surface, std::string_view text, const Font& font, Color color,
                       const Rect& rect, int line_gap = 8, TextAlign align = TextAlign::Center);

// count rectangles in row-major order filling area in `columns` columns; the
// item height is shared out unless given. Columns below 1 count as 1; a count
// of 0 or less gives no rectangles.
std::vector<Rect> get_grid_rects(const Rect& area, int count, int columns,
                                 std::optional<int> item_height = std::nullopt, int gap = 16);

// Outline around rect grown by padding on every side: a rounded rectangle of
// border_radius, or with ellipse the inscribed ellipse, border_width wide.
void draw_focus_outline(SDL_Surface* surface, const Rect& rect, Color color, int padding = 6,
                        int border_width = 4, int border_radius = 20, bool ellipse = false);

// The older focus rule (move_rect_focus in keyboard_nav is the current one):
// current is clamped into the list rather than restarted at 0, and a key other
// than the four arrows gives the clamped index. An empty list gives 0.
int move_selection_by_rects(int current, const std::vector<Rect>& rects, SDL_Keycode key);
