// letterbox.h: where the fixed-size frame stands in a window of any size:
// scaled to fit with its proportions kept and centred, with bars on two
// sides. Presses in window pixels map back to frame pixels through it.
#pragma once

#include "geometry.h"

struct Letterbox {
  Rect view;  // the frame's rectangle inside the window
  int frame_w = 0;
  int frame_h = 0;

  // Window pixel to frame pixel (may lie outside the frame, in the bars).
  Point to_frame(Point window_point) const;
  // A window fraction (0..1 of the window) to a fraction of the frame.
  double frame_fraction_x(double window_fraction, int window_w) const;
  double frame_fraction_y(double window_fraction, int window_h) const;
};

Letterbox fit_letterbox(int frame_w, int frame_h, int window_w, int window_h);
