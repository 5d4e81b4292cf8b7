// Where the fixed frame stands in a resized window, how window points and
// window fractions map back onto the frame, and where a window for the frame
// opens on a small screen.
#include "letterbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constants.h"

namespace {

TEST(Letterbox, FitKeepsProportionsAndCentres) {
  struct Case {
    std::string name;
    int window_w, window_h;
    Rect view;
  };
  const std::vector<Case> cases = {
      {"same size", 1440, 900, {0, 0, 1440, 900}},
      {"doubled", 2880, 1800, {0, 0, 2880, 1800}},
      {"taller: bars above and below", 1000, 900, {0, 137, 1000, 625}},
      {"wider: bars left and right", 2000, 900, {280, 0, 1440, 900}},
      {"tiny", 3, 1, {1, 0, 1, 1}},
      {"huge, no overflow", 2000000000, 2000000000, {0, 375000000, 2000000000, 1250000000}},
      {"empty window keeps the frame", 0, 900, {0, 0, 1440, 900}},
      {"negative window keeps the frame", -10, -10, {0, 0, 1440, 900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Letterbox box = fit_letterbox(1440, 900, c.window_w, c.window_h);
    EXPECT_EQ(box.view, c.view);
    EXPECT_EQ(box.frame_w, 1440);
    EXPECT_EQ(box.frame_h, 900);
  }
}

TEST(Letterbox, WindowPointsMapToFramePixels) {
  const Letterbox same = fit_letterbox(1440, 900, 1440, 900);
  EXPECT_EQ(same.to_frame({300, 200}), (Point{300, 200}));

  const Letterbox doubled = fit_letterbox(1440, 900, 2880, 1800);
  EXPECT_EQ(doubled.to_frame({1440, 900}), (Point{720, 450}));
  EXPECT_EQ(doubled.to_frame({2879, 1799}), (Point{1439, 899}));

  const Letterbox tall = fit_letterbox(1440, 900, 1000, 900);
  EXPECT_EQ(tall.to_frame({500, 137 + 312}), (Point{720, 449}));
  EXPECT_EQ(tall.to_frame({0, 137}), (Point{0, 0}));
  // The bars lie outside the frame: above it negative, below it past H.
  EXPECT_LT(tall.to_frame({500, 136}).y, 0);
  EXPECT_GE(tall.to_frame({500, 137 + 625}).y, 900);

  const Letterbox wide = fit_letterbox(1440, 900, 2000, 900);
  EXPECT_LT(wide.to_frame({279, 10}).x, 0);
  EXPECT_EQ(wide.to_frame({280, 10}), (Point{0, 10}));
  EXPECT_EQ(wide.to_frame({280 + 1440, 10}).x, 1440);

  // Every frame pixel drawn into a scaled view maps back onto itself.
  for (const Letterbox& box : {doubled, tall, wide}) {
    for (int fx = 0; fx < 1440; fx += 37) {
      const int fy = fx * 900 / 1440;
      const Point window{box.view.x + static_cast<int>((fx + 0.5) * box.view.w / 1440),
                         box.view.y + static_cast<int>((fy + 0.5) * box.view.h / 900)};
      const Point back = box.to_frame(window);
      EXPECT_NEAR(back.x, fx, 1) << box.view.w;
      EXPECT_NEAR(back.y, fy, 1) << box.view.h;
    }
  }
}

TEST(Letterbox, WindowFractionsBecomeFrameFractions) {
  const Letterbox tall = fit_letterbox(1440, 900, 1000, 900);
  EXPECT_DOUBLE_EQ(tall.frame_fraction_x(0.5, 1000), 0.5);
  EXPECT_NEAR(tall.frame_fraction_y(137.0 / 900, 900), 0.0, 1e-9);
  EXPECT_NEAR(tall.frame_fraction_y((137.0 + 625) / 900, 900), 1.0, 1e-9);
  EXPECT_LT(tall.frame_fraction_y(0.0, 900), 0.0);  // in the top bar

  const Letterbox wide = fit_letterbox(1440, 900, 2000, 900);
  EXPECT_DOUBLE_EQ(wide.frame_fraction_x(0.5, 2000), 0.5);
  EXPECT_NEAR(wide.frame_fraction_x(280.0 / 2000, 2000), 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(wide.frame_fraction_y(0.25, 900), 0.25);

  const Letterbox same = fit_letterbox(1440, 900, 1440, 900);
  EXPECT_DOUBLE_EQ(same.frame_fraction_x(0.3, 1440), 0.3);
}

TEST(WindowPlacement, TheWindowFitsTheUsableAreaWithItsDecorations) {
  struct Case {
    std::string name;
    int display_w, display_h;  // gives the frame by the size rule
    Rect usable;
    WindowBorders borders;
    Rect window;
  };
  const std::vector<Case> cases = {
      {"large display: the frame's own size, centred",
       1920,
       1080,
       {0, 0, 1920, 1040},
       {30, 0, 0, 0},
       {240, 85, 1440, 900}},
      {"frame exactly fills the room", 1920, 1080, {240, 90, 1440, 900}, {}, {240, 90, 1440, 900}},
      {"1280 x 720, taskbar: height decides", 1280, 720, {0, 0, 1280, 680}, {}, {79, 0, 1121, 680}},
      {"1280 x 720, no taskbar: the frame is taller",
       1280,
       720,
       {0, 0, 1280, 720},
       {},
       {46, 0, 1187, 720}},
      {"1366 x 768, taskbar and title bar",
       1366,
       768,
       {0, 0, 1366, 728},
       {28, 2, 2, 2},
       {67, 28, 1231, 698}},
      {"1366 x 768, panel at the top", 1366, 768, {0, 32, 1366, 736}, {}, {34, 32, 1298, 736}},
      {"narrow area: width decides", 1920, 1080, {100, 0, 1000, 1080}, {}, {100, 227, 1000, 625}},
      {"area not measured: the frame's size", 1280, 720, {0, 0, 0, 0}, {}, {0, 0, 1220, 740}},
      {"decorations larger than the area: still a window",
       1920,
       1080,
       {0, 0, 100, 50},
       {60, 0, 0, 0},
       {49, 60, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [frame_w, frame_h] =
        screen_size_for_display(std::make_pair(c.display_w, c.display_h));
    EXPECT_EQ(place_window(frame_w, frame_h, c.usable, c.borders), c.window);
  }
}

}  // namespace
