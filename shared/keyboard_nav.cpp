// keyboard_nav.cpp: the arrow keys mapped onto the focus movement, and the
// focus ring.
#include "keyboard_nav.h"

#include <algorithm>

#include "shapes.h"

namespace {
// The arrow keys as the directions they move the focus in.
std::optional<FocusDirection> direction_of(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
      return FocusDirection::Left;
    case SDLK_RIGHT:
      return FocusDirection::Right;
    case SDLK_UP:
      return FocusDirection::Up;
    case SDLK_DOWN:
      return FocusDirection::Down;
    default:
      return std::nullopt;
  }
}
}  // namespace

namespace keyboard_nav {

Point _rect_center(const Rect& rect) { return rect.center(); }

bool _direction_matches(SDL_Keycode key, std::int64_t dx, std::int64_t dy) {
  const std::optional<FocusDirection> to = direction_of(key);
  return to && focus_move::direction_matches(*to, dx, dy);
}

std::int64_t _primary_delta(SDL_Keycode key, std::int64_t dx, std::int64_t dy) {
  return focus_move::primary_delta(direction_of(key).value_or(FocusDirection::Down), dx, dy);
}

std::int64_t _secondary_delta(SDL_Keycode key, std::int64_t dx, std::int64_t dy) {
  return focus_move::secondary_delta(direction_of(key).value_or(FocusDirection::Down), dx, dy);
}

}  // namespace keyboard_nav

int move_rect_focus(const std::vector<Rect>& rects, std::optional<int> current, SDL_Keycode key) {
  if (rects.empty()) return 0;
  const int count = static_cast<int>(rects.size());
  const std::optional<FocusDirection> to = direction_of(key);
  if (!to) return (current && *current >= 0 && *current < count) ? *current : 0;
  return move_focus(rects, current, *to);
}

Rect focus_ring_rect(const Rect& rect, int padding) {
  return rect.inflate(2 * padding, 2 * padding);
}

int focus_ring_radius(const Rect& ring, int radius) {
  return std::max(8, std::min({radius, Rect::floor_half(ring.w), Rect::floor_half(ring.h)}));
}

void draw_rect_focus(SDL_Surface* surface, const Rect& rect, Color color, int padding, int width,
                     int radius) {
  const Rect ring = focus_ring_rect(rect, padding);
  rounded_rect_outline(surface, ring, color, width, focus_ring_radius(ring, radius));
}
