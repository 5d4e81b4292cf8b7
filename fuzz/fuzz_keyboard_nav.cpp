// fuzz_keyboard_nav.cpp: focus movement over arbitrary rectangle lists
// (huge and negative coordinates and sizes), any current index (missing,
// negative, past the end) and any key. The new index lies inside the list,
// or is 0 for an empty list; a key other than an arrow keeps the normalised
// index; the same input gives the same answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fuzz_input.h"
#include "keyboard_nav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::uint8_t mode = in.byte();
  std::optional<int> current;
  if ((mode & 1) != 0) current = (mode & 2) != 0 ? in.integer() : static_cast<int>(in.byte()) - 8;
  const SDL_Keycode arrows[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
  const SDL_Keycode key =
      (mode & 4) != 0 ? static_cast<SDL_Keycode>(in.integer()) : arrows[(mode >> 3) & 3];

  std::vector<Rect> rects;
  while (in.size > 0 && rects.size() < 64) {
    // Small layouts most of the time, values anywhere in the int range now
    // and then (a rectangle's centre saturates rather than overflowing).
    const bool wide = (in.byte() & 7) == 0;
    Rect r;
    if (wide) {
      r = Rect{in.integer(), in.integer(), in.integer(), in.integer()};
    } else {
      r = Rect{in.byte() * 8 - 512, in.byte() * 8 - 512, in.byte(), in.byte()};
    }
    rects.push_back(r);
  }

  const int next = move_rect_focus(rects, current, key);
  if (rects.empty()) {
    check(next == 0);
  } else {
    check(next >= 0 && next < static_cast<int>(rects.size()));
  }
  const bool arrow = key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN;
  if (!arrow) {
    const int normalised =
        current && *current >= 0 && *current < static_cast<int>(rects.size()) ? *current : 0;
    check(next == normalised);
  }
  check(move_rect_focus(rects, current, key) == next);
  return 0;
}
