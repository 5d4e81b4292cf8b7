// letterbox.h: where the fixed-size frame stands in a window of any size:
// scaled to fit with its proportions kept and centred, with bars on two
// sides. Presses in window pixels map back to frame pixels through it. Also
// where a window for the frame opens on a screen too small for the frame.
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

// The window manager's decorations around a window's inside, in pixels.
struct WindowBorders {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// Where to open the window (its inside, in screen pixels) for a frame_w x
// frame_h frame on a screen whose usable area (the display less taskbars and
// docks) is `usable`, the window's decorations being `borders` (zero when not
// known): at the frame's own size when it fits, otherwise the frame scaled
// down to fit with its proportions kept (never below 1 x 1), so nothing lies
// off the screen; centred in the usable area, decorations included. An empty
// usable area (not measured) leaves the window at the frame's size.
Rect place_window(int frame_w, int frame_h, const Rect& usable, const WindowBorders& borders);
