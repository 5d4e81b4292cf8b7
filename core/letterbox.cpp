// letterbox.cpp: fit arithmetic in 64 bits so huge windows cannot overflow.
#include "letterbox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

Letterbox fit_letterbox(int frame_w, int frame_h, int window_w, int window_h) {
  Letterbox box;
  box.frame_w = frame_w;
  box.frame_h = frame_h;
  if (frame_w <= 0 || frame_h <= 0 || window_w <= 0 || window_h <= 0) {
    box.view = {0, 0, frame_w, frame_h};
    return box;
  }
  // Compare window_w / frame_w with window_h / frame_h without division.
  const std::int64_t wide = std::int64_t{window_w} * frame_h;
  const std::int64_t high = std::int64_t{window_h} * frame_w;
  int view_w = window_w;
  int view_h = window_h;
  if (wide > high) {
    view_w = static_cast<int>(high / frame_h);  // window wider: bars left and right
  } else {
    view_h = static_cast<int>(wide / frame_w);  // window taller: bars above and below
  }
  box.view = {(window_w - view_w) / 2, (window_h - view_h) / 2, view_w, view_h};
  return box;
}

Rect place_window(int frame_w, int frame_h, const Rect& usable, const WindowBorders& borders) {
  if (usable.w <= 0 || usable.h <= 0) return {usable.x, usable.y, frame_w, frame_h};
  const int room_w = std::max(1, usable.w - borders.left - borders.right);
  const int room_h = std::max(1, usable.h - borders.top - borders.bottom);
  int w = frame_w;
  int h = frame_h;
  if (frame_w > room_w || frame_h > room_h) {
    const Rect view = fit_letterbox(frame_w, frame_h, room_w, room_h).view;
    w = std::max(1, view.w);
    h = std::max(1, view.h);
  }
  return {usable.x + borders.left + (room_w - w) / 2, usable.y + borders.top + (room_h - h) / 2, w,
          h};
}

Point Letterbox::to_frame(Point p) const {
  if (view.w <= 0 || view.h <= 0) return p;
  const std::int64_t x = (std::int64_t{p.x} - view.x) * frame_w;
  const std::int64_t y = (std::int64_t{p.y} - view.y) * frame_h;
  // Floor division keeps points in the left and top bars negative.
  return {static_cast<int>(floor_div(x, view.w)), static_cast<int>(floor_div(y, view.h))};
}

double Letterbox::frame_fraction_x(double f, int window_w) const {
  if (view.w <= 0) return f;
  return (f * window_w - view.x) / view.w;
}

double Letterbox::frame_fraction_y(double f, int window_h) const {
  if (view.h <= 0) return f;
  return (f * window_h - view.y) / view.h;
}
