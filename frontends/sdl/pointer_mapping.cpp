// pointer_mapping.cpp: mouse and touch presses to surface positions. A mouse
// press keeps its position; a finger press maps through the page's canvas
// metrics in the browser build, else through its window fractions.
#include "pointer_mapping.h"

#include <algorithm>
#include <cmath>

#include "platform.h"

namespace {

bool usable(const std::optional<double>& v) { return v.has_value() && std::isfinite(*v); }

// rel in [0, 1] times a non-negative size, fraction dropped; never UB.
int scale_fraction(double rel, int size) {
  const double scaled = rel * static_cast<double>(size < 0 ? 0 : size);
  return static_cast<int>(std::floor(scaled));
}

}  // namespace

double clamp_number(double value, double minimum, double maximum) {
  // A NaN compares false everywhere; it is taken as the minimum so the
  // result is always a number inside the range.
  if (std::isnan(value)) return minimum;
  return std::max(minimum, std::min(maximum, value));
}

std::optional<Point> map_web_client_to_screen(const std::optional<CanvasMetrics>& metrics,
                                              int surface_w, int surface_h, double client_x,
                                              double client_y) {
  if (!metrics) return std::nullopt;
  const CanvasMetrics& m = *metrics;
  if (!usable(m.width) || !usable(m.height) || *m.width == 0.0 || *m.height == 0.0) {
    return std::nullopt;
  }
  // Without an origin there is nothing to subtract: no position.
  if (!usable(m.left) || !usable(m.top)) return std::nullopt;
  if (!std::isfinite(client_x) || !std::isfinite(client_y)) return std::nullopt;
  const double rel_x = clamp_number((client_x - *m.left) / *m.width, 0.0, 1.0);
  const double rel_y = clamp_number((client_y - *m.top) / *m.height, 0.0, 1.0);
  return Point{scale_fraction(rel_x, surface_w), scale_fraction(rel_y, surface_h)};
}

std::optional<Point> get_touch_pos_with_metrics(const PointerEvent& event, int surface_w,
                                                int surface_h,
                                                const std::optional<CanvasMetrics>& metrics) {
  if (event.pos) return event.pos;
  const bool has_fractions = event.x.has_value() && event.y.has_value();
  if (IS_WEB_PLATFORM && metrics) {
    if (usable(metrics->clientX) && usable(metrics->clientY)) {
      if (auto p = map_web_client_to_screen(metrics, surface_w, surface_h, *metrics->clientX,
                                            *metrics->clientY)) {
        return p;
      }
    }
    if (has_fractions && usable(metrics->viewportWidth) && usable(metrics->viewportHeight) &&
        *metrics->viewportWidth != 0.0 && *metrics->viewportHeight != 0.0) {
      if (auto p = map_web_client_to_screen(metrics, surface_w, surface_h,
                                            *event.x * *metrics->viewportWidth,
                                            *event.y * *metrics->viewportHeight)) {
        return p;
      }
    }
  }
  if (has_fractions) {
    return Point{scale_fraction(clamp_number(*event.x, 0.0, 1.0), surface_w),
                 scale_fraction(clamp_number(*event.y, 0.0, 1.0), surface_h)};
  }
  return std::nullopt;
}
