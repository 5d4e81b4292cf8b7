// geometry.h: the integer rectangle and the RGB colour that every family
// module, the engine and the screens share. Pure value types, no SDL.
#pragma once

#include <cstdint>

// An RGB triple, each component 0-255.
struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

// Division rounding towards minus infinity (b != 0): odd negative sizes halve
// like the layout rules' integer halves, a negative room still splits evenly,
// and points left of or above an origin stay negative when scaled down.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Integer rectangle. Centres round down (x + w / 2 with w >= 0), inflation
// grows about the centre, and containment is half-open: left <= x < right.
struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  constexpr int left() const { return x; }
  constexpr int top() const { return y; }
  constexpr int right() const { return x + w; }
  constexpr int bottom() const { return y + h; }
  constexpr int centerx() const { return clamp_to_int(std::int64_t{x} + floor_half(w)); }
  constexpr int centery() const { return clamp_to_int(std::int64_t{y} + floor_half(h)); }
  constexpr Point center() const { return {centerx(), centery()}; }
  constexpr Point midleft() const { return {x, centery()}; }
  constexpr Point midtop() const { return {centerx(), y}; }
  constexpr Point topright() const { return {right(), y}; }

  // Grows by dx in total width and dy in total height, keeping the centre
  // (negative values shrink). Every caller passes even amounts.
  constexpr Rect inflate(int dx, int dy) const { return {x - dx / 2, y - dy / 2, w + dx, h + dy}; }

  constexpr bool contains(Point p) const {
    return left() <= p.x && p.x < right() && top() <= p.y && p.y < bottom();
  }

  // An image of size (iw, ih) placed with its centre at (cx, cy).
  static constexpr Rect centered_at(Point c, int iw, int ih) {
    return {c.x - floor_half(iw), c.y - floor_half(ih), iw, ih};
  }
  // An image placed by its top-right corner at (tx, ty).
  static constexpr Rect topright_at(Point tr, int iw, int ih) { return {tr.x - iw, tr.y, iw, ih}; }
  // An image placed by the midpoint of its left edge.
  static constexpr Rect midleft_at(Point ml, int iw, int ih) {
    return {ml.x, ml.y - floor_half(ih), iw, ih};
  }
  // An image placed by the midpoint of its top edge.
  static constexpr Rect midtop_at(Point mt, int iw, int ih) {
    return {mt.x - floor_half(iw), mt.y, iw, ih};
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;

  // Half of v rounded towards minus infinity (floor_div).
  static constexpr int floor_half(int v) { return static_cast<int>(floor_div(v, 2)); }
  // Rectangles near the ends of the int range (never in a layout) must not
  // overflow: their centres saturate instead.
  static constexpr int clamp_to_int(std::int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v));
  }
};
