// keyboard_nav.cpp: geometric focus movement and the focus ring. Offsets are
// 64-bit and distances double, so far-apart rectangles cannot overflow.
#include "keyboard_nav.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "shapes.h"

namespace keyboard_nav {

Point _rect_center(const Rect& rect) { return rect.center(); }

bool _direction_matches(SDL_Keycode key, std::int64_t dx, std::int64_t dy) {
  switch (key) {
    case SDLK_LEFT:
      return dx < 0;
    case SDLK_RIGHT:
      return dx > 0;
    case SDLK_UP:
      return dy < 0;
    case SDLK_DOWN:
      return dy > 0;
    default:
      return false;
  }
}

std::int64_t _primary_delta(SDL_Keycode key, std::int64_t dx, std::int64_t dy) {
  switch (key) {
    case SDLK_LEFT:
      return -dx;
    case SDLK_RIGHT:
      return dx;
    case SDLK_UP:
      return -dy;
    default:
      return dy;
  }
}

std::int64_t _secondary_delta(SDL_Keycode key, std::int64_t dx, std::int64_t dy) {
  return (key == SDLK_LEFT || key == SDLK_RIGHT) ? std::abs(dy) : std::abs(dx);
}

}  // namespace keyboard_nav

using namespace keyboard_nav;

int move_rect_focus(const std::vector<Rect>& rects, std::optional<int> current, SDL_Keycode key) {
  if (rects.empty()) return 0;
  const int count = static_cast<int>(rects.size());
  const int from = (current && *current >= 0 && *current < count) ? *current : 0;
  const bool horizontal = key == SDLK_LEFT || key == SDLK_RIGHT;
  if (!horizontal && key != SDLK_UP && key != SDLK_DOWN) return from;
  const Point c = _rect_center(rects[from]);

  using Score = std::tuple<std::int64_t, std::int64_t, double, int>;
  std::optional<Score> best;
  for (int i = 0; i < count; ++i) {
    if (i == from) continue;
    const Point p = _rect_center(rects[i]);
    const std::int64_t dx = std::int64_t{p.x} - c.x;
    const std::int64_t dy = std::int64_t{p.y} - c.y;
    if (!_direction_matches(key, dx, dy)) continue;
    const Score score{_primary_delta(key, dx, dy), _secondary_delta(key, dx, dy),
                      std::hypot(static_cast<double>(dx), static_cast<double>(dy)), i};
    if (!best || score < *best) best = score;
  }
  if (best) return std::get<3>(*best);

  // Edge rule: among the rectangles on the extreme edge in the key's
  // direction, the one nearest across; the current one is always among them
  // with offset 0, so only an identical centre with a lower index can win.
  const bool towards_min = key == SDLK_LEFT || key == SDLK_UP;
  std::optional<std::tuple<std::int64_t, std::int64_t, int>> edge;
  for (int i = 0; i < count; ++i) {
    const Point p = _rect_center(rects[i]);
    const std::int64_t along = horizontal ? p.x : p.y;
    const std::int64_t across = horizontal ? std::int64_t{p.y} - c.y : std::int64_t{p.x} - c.x;
    const std::tuple<std::int64_t, std::int64_t, int> score{towards_min ? along : -along,
                                                            std::abs(across), i};
    if (!edge || score < *edge) edge = score;
  }
  return std::get<2>(*edge);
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
