// Presses to surface positions: the desktop routes of get_touch_pos, the
// clamp, and the page's canvas mapping (map_web_client_to_screen), which the
// desktop build can only reach directly.
#include "pointer_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "web_host_page.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

PointerEvent mouse(int x, int y) {
  PointerEvent e;
  e.pos = Point{x, y};
  return e;
}

PointerEvent finger(double x, double y) {
  PointerEvent e;
  e.x = x;
  e.y = y;
  return e;
}

CanvasMetrics canvas() {
  CanvasMetrics m;
  m.left = 100;
  m.top = 50;
  m.width = 720;
  m.height = 450;
  return m;
}

TEST(PointerMapping, Clamp) {
  EXPECT_EQ(clamp_number(0.5, 0.0, 1.0), 0.5);
  EXPECT_EQ(clamp_number(-0.1, 0.0, 1.0), 0.0);
  EXPECT_EQ(clamp_number(1.2, 0.0, 1.0), 1.0);
  EXPECT_EQ(clamp_number(kInf, 0.0, 1.0), 1.0);
  EXPECT_EQ(clamp_number(-kInf, 0.0, 1.0), 0.0);
  const double nan_clamped = clamp_number(kNaN, 0.0, 1.0);
  EXPECT_TRUE(nan_clamped >= 0.0 && nan_clamped <= 1.0);
}

TEST(PointerMapping, DesktopEvents) {
  struct Case {
    std::string name;
    PointerEvent event;
    std::optional<Point> expected;
  };
  PointerEvent both = finger(0.9, 0.9);
  both.pos = Point{300, 200};
  const std::vector<Case> cases = {
      {"mouse keeps its position", mouse(300, 200), Point{300, 200}},
      {"mouse outside the surface is kept too", mouse(-5, 2000), Point{-5, 2000}},
      {"a position wins over fractions", both, Point{300, 200}},
      {"finger fractions", finger(0.5, 0.25), Point{720, 225}},
      {"finger clamped", finger(1.2, -0.1), Point{1440, 0}},
      {"finger at the far corner", finger(1.0, 1.0), Point{1440, 900}},
      {"infinite fractions", finger(kInf, -kInf), Point{1440, 0}},
      {"neither", PointerEvent{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(get_touch_pos(c.event, 1440, 900), c.expected);
  }
  // NaN fractions must not reach an integer conversion: any in-range point.
  const std::optional<Point> nan_point = get_touch_pos(finger(kNaN, kNaN), 1440, 900);
  ASSERT_TRUE(nan_point.has_value());
  EXPECT_TRUE(nan_point->x >= 0 && nan_point->x <= 1440 && nan_point->y >= 0 &&
              nan_point->y <= 900);
}

TEST(PointerMapping, DesktopIgnoresCanvasMetrics) {
  CanvasMetrics m = canvas();
  m.clientX = 460;
  m.clientY = 275;
  EXPECT_EQ(get_touch_pos_with_metrics(finger(0.5, 0.25), 1440, 900, m), (Point{720, 225}));
  EXPECT_EQ(get_touch_pos_with_metrics(mouse(3, 4), 1440, 900, m), (Point{3, 4}));
  EXPECT_FALSE(get_web_canvas_metrics().has_value());
}

TEST(PointerMapping, ClientPointThroughCanvasMetrics) {
  struct Case {
    std::string name;
    std::optional<CanvasMetrics> metrics;
    double client_x, client_y;
    std::optional<Point> expected;
  };
  const auto with = [](auto change) {
    CanvasMetrics m = canvas();
    change(m);
    return std::optional<CanvasMetrics>(m);
  };
  const std::vector<Case> cases = {
      {"centre of the canvas", canvas(), 460, 275, Point{720, 450}},
      {"30 px left of the canvas", canvas(), 70, 275, Point{0, 450}},
      {"right and bottom edge", canvas(), 820, 500, Point{1440, 900}},
      {"far beyond", canvas(), 5000, -5000, Point{1440, 0}},
      {"no metrics", std::nullopt, 460, 275, std::nullopt},
      {"width 0", with([](CanvasMetrics& m) { m.width = 0; }), 460, 275, std::nullopt},
      {"height 0", with([](CanvasMetrics& m) { m.height = 0; }), 460, 275, std::nullopt},
      {"width missing", with([](CanvasMetrics& m) { m.width.reset(); }), 460, 275, std::nullopt},
      {"left missing", with([](CanvasMetrics& m) { m.left.reset(); }), 460, 275, std::nullopt},
      {"top missing", with([](CanvasMetrics& m) { m.top.reset(); }), 460, 275, std::nullopt},
      {"NaN width", with([](CanvasMetrics& m) { m.width = kNaN; }), 460, 275, std::nullopt},
      {"infinite height", with([](CanvasMetrics& m) { m.height = kInf; }), 460, 275, std::nullopt},
      {"NaN left", with([](CanvasMetrics& m) { m.left = kNaN; }), 460, 275, std::nullopt},
      {"infinite top", with([](CanvasMetrics& m) { m.top = -kInf; }), 460, 275, std::nullopt},
      {"NaN client point", canvas(), kNaN, 275, std::nullopt},
      // A negative displayed size flips the ratio; the clamp still bounds it.
      {"negative width", with([](CanvasMetrics& m) { m.width = -720; }), 460, 275, Point{0, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map_web_client_to_screen(c.metrics, 1440, 900, c.client_x, c.client_y), c.expected);
  }
}

}  // namespace
