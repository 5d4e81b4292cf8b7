// pointer_mapping.h: mouse and touch presses mapped to positions on the
// game's surface, through the host page's canvas metrics in the browser
// build. Pure input mapping; called by the engine's event handling.
#pragma once

#include <optional>

#include "geometry.h"

// A press as the engine sees it: a mouse position in surface pixels, or a
// finger position as fractions of the window. Either may be absent.
struct PointerEvent {
  std::optional<Point> pos;
  std::optional<double> x;
  std::optional<double> y;
};

double clamp_number(double value, double minimum, double maximum);

// The host page's description of the canvas, in CSS pixels. Every property
// may be missing; non-finite numbers count as missing.
struct CanvasMetrics {
  std::optional<double> left, top, width, height;
  std::optional<double> clientX, clientY;
  std::optional<double> viewportWidth, viewportHeight;
};

// Maps a client point through the metrics onto a surface_w x surface_h
// surface; nothing without metrics, without a usable size or origin.
std::optional<Point> map_web_client_to_screen(const std::optional<CanvasMetrics>& metrics,
                                              int surface_w, int surface_h, double client_x,
                                              double client_y);

// Maps a press to a position on a surface of surface_w x surface_h pixels
// through the page's canvas metrics (nothing outside the browser build), or
// nothing when the event carries no usable position. get_touch_pos
// (web_host_page.h) asks the page for the metrics itself.
std::optional<Point> get_touch_pos_with_metrics(const PointerEvent& event, int surface_w,
                                                int surface_h,
                                                const std::optional<CanvasMetrics>& metrics);
