// focus_move.h: the keyboard focus's movement among on-screen rectangles by
// direction, judging only by where their centres stand (so one rule serves a
// column and a grid). Pure: the game's flow moves its focus with it, and the
// arrow-key form (keyboard_nav.h) is a thin mapping onto it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry.h"

enum class FocusDirection { Left, Right, Up, Down };

// The new focus index after a move. An empty list gives 0; an absent or
// out-of-range current index starts from 0. The nearest rectangle strictly in
// the direction wins (distance along the direction first, then offset across
// it, then straight distance, then lower index). With none, the focus stays on
// the edge where it stands: it never wraps around.
int move_focus(const std::vector<Rect>& rects, std::optional<int> current, FocusDirection to);

namespace focus_move {
// Whether the offset (dx, dy) from the current centre lies strictly in the
// direction; the other coordinate plays no part.
bool direction_matches(FocusDirection to, std::int64_t dx, std::int64_t dy);
// Distance along the direction (positive for a candidate).
std::int64_t primary_delta(FocusDirection to, std::int64_t dx, std::int64_t dy);
// Offset across the direction, never negative.
std::int64_t secondary_delta(FocusDirection to, std::int64_t dx, std::int64_t dy);
}  // namespace focus_move
