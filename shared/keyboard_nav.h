// keyboard_nav.h: moves a keyboard focus among on-screen rectangles with the
// arrow keys, judging only by where their centres stand (so one rule serves a
// column and a grid), and draws the focus ring. Used by the choice engine.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "focus_move.h"
#include "geometry.h"

// The new focus index after an arrow key. An empty list gives 0; an absent or
// out-of-range current index starts from 0. The nearest rectangle strictly in
// the key's direction wins (distance along the direction first, then offset
// across it, then lower index). With none, the focus stays on the edge where
// it stands: it never wraps around. Keys other than the four arrows keep the
// (normalised) current index.
int move_rect_focus(const std::vector<Rect>& rects, std::optional<int> current, SDL_Keycode key);

// The focus ring: rect grown by padding on every side, width pixels wide
// inside that, with focus_ring_radius's corner radius.
void draw_rect_focus(SDL_Surface* surface, const Rect& rect, Color color, int padding = 6,
                     int width = 4, int radius = 18);

// The ring's rectangle and corner radius: the radius is capped at half the
// ring's width and height (rounded down) but never falls below 8.
Rect focus_ring_rect(const Rect& rect, int padding);
int focus_ring_radius(const Rect& ring, int radius);

// The steps of move_rect_focus, visible for its tests.
namespace keyboard_nav {
Point _rect_center(const Rect& rect);
// Whether the offset (dx, dy) from the current centre lies strictly in the
// key's direction; the other coordinate plays no part.
bool _direction_matches(SDL_Keycode key, std::int64_t dx, std::int64_t dy);
// Distance along the key's direction (positive for a candidate).
std::int64_t _primary_delta(SDL_Keycode key, std::int64_t dx, std::int64_t dy);
// Offset across the key's direction, never negative.
std::int64_t _secondary_delta(SDL_Keycode key, std::int64_t dx, std::int64_t dy);
}  // namespace keyboard_nav
