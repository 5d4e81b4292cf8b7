// focus_move.cpp: geometric focus movement. Offsets are 64-bit and distances
// double, so far-apart rectangles cannot overflow.
#include "focus_move.h"

#include <cmath>
#include <cstdlib>
#include <tuple>

namespace focus_move {

bool direction_matches(FocusDirection to, std::int64_t dx, std::int64_t dy) {
  switch (to) {
    case FocusDirection::Left:
      return dx < 0;
    case FocusDirection::Right:
      return dx > 0;
    case FocusDirection::Up:
      return dy < 0;
    case FocusDirection::Down:
      return dy > 0;
  }
  return false;
}

std::int64_t primary_delta(FocusDirection to, std::int64_t dx, std::int64_t dy) {
  switch (to) {
    case FocusDirection::Left:
      return -dx;
    case FocusDirection::Right:
      return dx;
    case FocusDirection::Up:
      return -dy;
    case FocusDirection::Down:
      return dy;
  }
  return dy;
}

std::int64_t secondary_delta(FocusDirection to, std::int64_t dx, std::int64_t dy) {
  const bool horizontal = to == FocusDirection::Left || to == FocusDirection::Right;
  return horizontal ? std::abs(dy) : std::abs(dx);
}

}  // namespace focus_move

using namespace focus_move;

int move_focus(const std::vector<Rect>& rects, std::optional<int> current, FocusDirection to) {
  if (rects.empty()) return 0;
  const int count = static_cast<int>(rects.size());
  const int from = (current && *current >= 0 && *current < count) ? *current : 0;
  const bool horizontal = to == FocusDirection::Left || to == FocusDirection::Right;
  const Point c = rects[from].center();

  using Score = std::tuple<std::int64_t, std::int64_t, double, int>;
  std::optional<Score> best;
  for (int i = 0; i < count; ++i) {
    if (i == from) continue;
    const Point p = rects[i].center();
    const std::int64_t dx = std::int64_t{p.x} - c.x;
    const std::int64_t dy = std::int64_t{p.y} - c.y;
    if (!direction_matches(to, dx, dy)) continue;
    const Score score{primary_delta(to, dx, dy), secondary_delta(to, dx, dy),
                      std::hypot(static_cast<double>(dx), static_cast<double>(dy)), i};
    if (!best || score < *best) best = score;
  }
  if (best) return std::get<3>(*best);

  // Edge rule: among the rectangles on the extreme edge in the direction, the
  // one nearest across; the current one is always among them with offset 0,
  // so only an identical centre with a lower index can win.
  const bool towards_min = to == FocusDirection::Left || to == FocusDirection::Up;
  std::optional<std::tuple<std::int64_t, std::int64_t, int>> edge;
  for (int i = 0; i < count; ++i) {
    const Point p = rects[i].center();
    const std::int64_t along = horizontal ? p.x : p.y;
    const std::int64_t across = horizontal ? std::int64_t{p.y} - c.y : std::int64_t{p.x} - c.x;
    const std::tuple<std::int64_t, std::int64_t, int> score{towards_min ? along : -along,
                                                            std::abs(across), i};
    if (!edge || score < *edge) edge = score;
  }
  return std::get<2>(*edge);
}
