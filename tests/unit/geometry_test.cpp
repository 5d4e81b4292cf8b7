// The shared integer geometry's rounding: floor division and the halves and
// centres built on it.
#include "geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Geometry, FloorDivisionRoundsTowardMinusInfinity) {
  struct Case {
    std::int64_t a, b, quotient;
  };
  const Case cases[] = {
      {7, 2, 3},
      {-7, 2, -4},
      {-8, 2, -4},
      {7, -2, -4},
      {-7, -2, 3},
      {0, 5, 0},
      {-1, 1000, -1},
      // Scaled window points far outside the frame (int times int) stay exact.
      {std::int64_t{INT32_MIN} * 1440 - 1, 1440, std::int64_t{INT32_MIN} - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(floor_div(c.a, c.b), c.quotient) << c.a << " / " << c.b;
  }
  EXPECT_EQ(Rect::floor_half(-5), -3);
  EXPECT_EQ(Rect::floor_half(5), 2);
  EXPECT_EQ(Rect::floor_half(INT32_MIN), INT32_MIN / 2);
  EXPECT_EQ((Rect{10, 10, -5, -3}.center()), (Point{7, 8}));
}

}  // namespace
