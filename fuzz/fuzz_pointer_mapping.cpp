// fuzz_pointer_mapping.cpp: mapping presses onto the surface with arbitrary
// page metrics and finger fractions: any double (NaN, infinities, huge,
// negative, denormal) and any property missing. The result is a point
// inside [0, W] x [0, H] or nothing; a finger press with both fractions
// always gives a point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "fuzz_input.h"
#include "pointer_mapping.h"

namespace {

void check_inside(const std::optional<Point>& p, int w, int h) {
  if (!p) return;
  check(p->x >= 0 && p->x <= w && p->y >= 0 && p->y <= h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const unsigned presence = in.byte() | (in.byte() << 8);
  // Surface sizes 0 .. 2^31-1: the whole range of non-negative ints.
  int w = 0, h = 0;
  for (int i = 0; i < 4; ++i) w = (w << 8) | in.byte();
  for (int i = 0; i < 4; ++i) h = (h << 8) | in.byte();
  w &= 0x7FFFFFFF;
  h &= 0x7FFFFFFF;

  CanvasMetrics m;
  m.left = in.maybe(presence, 0);
  m.top = in.maybe(presence, 1);
  m.width = in.maybe(presence, 2);
  m.height = in.maybe(presence, 3);
  m.clientX = in.maybe(presence, 4);
  m.clientY = in.maybe(presence, 5);
  m.viewportWidth = in.maybe(presence, 6);
  m.viewportHeight = in.maybe(presence, 7);
  const double client_x = in.number();
  const double client_y = in.number();
  const std::optional<CanvasMetrics> metrics =
      (presence >> 8 & 1U) != 0 ? std::optional<CanvasMetrics>(m) : std::nullopt;

  check_inside(map_web_client_to_screen(metrics, w, h, client_x, client_y), w, h);

  PointerEvent finger;
  finger.x = in.maybe(presence, 9);
  finger.y = in.maybe(presence, 10);
  const std::optional<Point> mapped = get_touch_pos_with_metrics(finger, w, h, metrics);
  check_inside(mapped, w, h);
  if (finger.x && finger.y) check(mapped.has_value());
  check_inside(get_touch_pos_with_metrics(finger, w, h, std::nullopt), w, h);

  const double clamped = clamp_number(client_x, 0.0, 1.0);
  check(clamped >= 0.0 && clamped <= 1.0);
  return 0;
}
