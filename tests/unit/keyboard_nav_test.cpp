// Focus movement among rectangles (keyboard_nav and the older rule in
// senior_helpers) and the focus ring's size, radius and pixels.
#include "keyboard_nav.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "pixel_probe.h"
#include "senior_helpers.h"

namespace {

constexpr std::array<SDL_Keycode, 4> kKeys = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
using ResultTable = std::array<std::array<int, 4>, 4>;  // [from][left, right, up, down]

std::vector<Rect> single_column() {
  std::vector<Rect> rects;
  for (int i = 0; i < 4; ++i) rects.push_back({160, 300 + i * 120, 1120, 100});
  return rects;
}

std::vector<Rect> grid(int count) { return get_grid_rects({100, 200, 1000, 400}, count, 2); }

void expect_table(const std::vector<Rect>& rects, const ResultTable& table, const char* layout) {
  for (int from = 0; from < 4; ++from) {
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      const int expected = table[from][k];
      EXPECT_EQ(move_rect_focus(rects, from, kKeys[k]), expected)
          << layout << " from " << from << " key " << k;
      // Inside the list the older rule gives the same answers.
      EXPECT_EQ(move_selection_by_rects(from, rects, kKeys[k]), expected)
          << layout << " (older rule)";
    }
  }
}

TEST(KeyboardNav, SingleColumnOfFour) {
  expect_table(single_column(), {{{0, 0, 0, 1}, {1, 1, 0, 2}, {2, 2, 1, 3}, {3, 3, 2, 3}}},
               "column");
}

TEST(KeyboardNav, TwoByTwoGrid) {
  expect_table(grid(4), {{{0, 1, 0, 2}, {0, 1, 1, 3}, {2, 3, 0, 2}, {2, 3, 1, 3}}}, "grid");
}

TEST(KeyboardNav, ThreeInTwoColumns) {
  const std::vector<Rect> rects = grid(3);
  EXPECT_EQ(move_rect_focus(rects, 1, SDLK_DOWN), 2);
  EXPECT_EQ(move_rect_focus(rects, 2, SDLK_RIGHT), 1);
  EXPECT_EQ(move_rect_focus(rects, 2, SDLK_UP), 0);
  EXPECT_EQ(move_rect_focus(rects, 2, SDLK_DOWN), 2);
  EXPECT_EQ(move_rect_focus(rects, 0, SDLK_DOWN), 2);
}

TEST(KeyboardNav, DistanceAlongOutranksOffsetAcross) {
  // From (300, 300): straight above at (300, 100), or only 40 higher at (700, 260).
  const std::vector<Rect> rects = {{250, 250, 100, 100}, {250, 50, 100, 100}, {650, 210, 100, 100}};
  EXPECT_EQ(move_rect_focus(rects, 0, SDLK_UP), 2);
  // A rectangle far to the side but one pixel lower is a candidate for down.
  const std::vector<Rect> side = {{0, 0, 10, 10}, {5000, 1, 10, 10}};
  EXPECT_EQ(move_rect_focus(side, 0, SDLK_DOWN), 1);
  // Equal scores go to the lower index.
  const std::vector<Rect> tie = {
      {100, 100, 10, 10}, {100, 200, 10, 10}, {100, 0, 10, 10}, {100, 200, 10, 10}};
  EXPECT_EQ(move_rect_focus(tie, 0, SDLK_DOWN), 1);
}

TEST(KeyboardNav, EmptyAbsentAndOutOfRangeIndex) {
  for (SDL_Keycode key : kKeys) {
    EXPECT_EQ(move_rect_focus({}, 2, key), 0);
    EXPECT_EQ(move_selection_by_rects(2, {}, key), 0);
    EXPECT_EQ(move_rect_focus({{10, 10, 50, 50}}, 0, key), 0);
  }
  const std::vector<Rect> rects = grid(4);
  EXPECT_EQ(move_rect_focus(rects, std::nullopt, SDLK_DOWN), 2);
  EXPECT_EQ(move_rect_focus(rects, 5, SDLK_DOWN), 2);
  EXPECT_EQ(move_rect_focus(rects, -1, SDLK_RIGHT), 1);
  // The older rule clamps instead: 7 is taken as 3, -4 as 0.
  EXPECT_EQ(move_selection_by_rects(7, rects, SDLK_DOWN), 3);
  EXPECT_EQ(move_selection_by_rects(7, rects, SDLK_UP), 1);
  EXPECT_EQ(move_selection_by_rects(-4, rects, SDLK_RIGHT), 1);
  // Keys other than arrows leave the (clamped) index.
  EXPECT_EQ(move_selection_by_rects(9, rects, SDLK_SPACE), 3);
  EXPECT_EQ(move_rect_focus(rects, 2, SDLK_RETURN), 2);
}

TEST(KeyboardNav, EqualCentresFallBackToTheLowerIndex) {
  const std::vector<Rect> rects = {{0, 0, 100, 100}, {400, 400, 100, 100}, {0, 0, 100, 100}};
  EXPECT_EQ(move_rect_focus(rects, 2, SDLK_LEFT), 0);
  EXPECT_EQ(move_rect_focus(rects, 2, SDLK_UP), 0);
  EXPECT_EQ(move_rect_focus(rects, 0, SDLK_LEFT), 0);  // the lower one keeps its focus
  EXPECT_EQ(move_rect_focus(rects, 2, SDLK_DOWN), 1);  // a real candidate still wins
}

TEST(KeyboardNav, FarApartRectanglesDoNotOverflow) {
  const std::vector<Rect> rects = {{-2000000000, -2000000000, 10, 10},
                                   {2000000000, 2000000000, 10, 10}};
  EXPECT_EQ(move_rect_focus(rects, 0, SDLK_RIGHT), 1);
  EXPECT_EQ(move_rect_focus(rects, 1, SDLK_UP), 0);
  EXPECT_EQ(move_selection_by_rects(1, rects, SDLK_LEFT), 0);
}

TEST(KeyboardNav, PrivateSteps) {
  using namespace keyboard_nav;
  EXPECT_EQ(_rect_center({10, 20, 5, 7}), (Point{12, 23}));
  struct Case {
    SDL_Keycode key;
    int dx, dy;
    bool matches;
    int primary, secondary;
  };
  const Case cases[] = {
      {SDLK_LEFT, -5, 3, true, 5, 3},   {SDLK_LEFT, 5, 3, false, -5, 3},
      {SDLK_RIGHT, 5, -3, true, 5, 3},  {SDLK_UP, 4, -9, true, 9, 4},
      {SDLK_UP, 4, 0, false, 0, 4},     {SDLK_DOWN, -4, 1, true, 1, 4},
      {SDLK_DOWN, 0, -1, false, -1, 0}, {SDLK_RIGHT, 0, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_direction_matches(c.key, c.dx, c.dy), c.matches)
        << c.key << " " << c.dx << "," << c.dy;
    EXPECT_EQ(_primary_delta(c.key, c.dx, c.dy), c.primary) << c.key;
    EXPECT_EQ(_secondary_delta(c.key, c.dx, c.dy), c.secondary) << c.key;
  }
}

TEST(FocusRing, SizeAndRadius) {
  struct Case {
    Rect rect;
    int padding, radius;
    Rect ring;
    int ring_radius;
  };
  const Case cases[] = {
      {{160, 300, 1120, 100}, 6, 18, {154, 294, 1132, 112}, 18},
      {{50, 50, 2, 2}, 6, 18, {44, 44, 14, 14}, 8},   // half would be 7: the floor of 8 wins
      {{0, 0, 20, 40}, 6, 18, {-6, -6, 32, 52}, 16},  // half the width caps it
      {{0, 0, 100, 100}, 0, 4, {0, 0, 100, 100}, 8},
  };
  for (const auto& c : cases) {
    const Rect ring = focus_ring_rect(c.rect, c.padding);
    EXPECT_EQ(ring, c.ring);
    EXPECT_EQ(focus_ring_radius(ring, c.radius), c.ring_radius);
  }
}

TEST(FocusRing, DrawsInsideTheGrownRectangle) {
  const Color bg{250, 249, 245};
  const Color accent{250, 191, 96};
  SurfacePtr s = pixel_probe::make_surface(1440, 500, bg);
  draw_rect_focus(s.get(), {160, 300, 1120, 100}, accent);  // ring 154..1286 x 294..406
  using pixel_probe::has_color;
  for (int x : {154, 157}) EXPECT_TRUE(has_color(s.get(), x, 350, accent));
  EXPECT_TRUE(has_color(s.get(), 153, 350, bg));
  EXPECT_TRUE(has_color(s.get(), 158, 350, bg));
  for (int x : {1285, 1282}) EXPECT_TRUE(has_color(s.get(), x, 350, accent));
  EXPECT_TRUE(has_color(s.get(), 1286, 350, bg));
  for (int y : {294, 297, 402, 405}) EXPECT_TRUE(has_color(s.get(), 720, y, accent));
  EXPECT_TRUE(has_color(s.get(), 720, 406, bg));
  EXPECT_TRUE(has_color(s.get(), 154, 294, bg));  // the corner is rounded off
}

}  // namespace
