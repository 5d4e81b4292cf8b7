// platform_utils.h: what depends on where the game runs: the platform name,
// the browser-build flag, the process preparation before SDL starts, the
// resource base directory, the UI font with its fallbacks, and the mapping
// of mouse and touch events to positions on the game's surface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "font.h"
#include "geometry.h"

#ifdef __EMSCRIPTEN__
inline constexpr bool IS_WEB_PLATFORM = true;
#else
inline constexpr bool IS_WEB_PLATFORM = false;
#endif

// The run time's platform identifier: "linux", "win32", "darwin", "emscripten", ...
std::string_view platform_identifier();

// Platform name for people; the pure rule is testable with any identifier.
std::string platform_name_for(std::string_view identifier);
std::string get_platform();
bool is_windows();
bool is_macos();
bool is_linux();

// System font family for an identifier, lower case without blanks.
std::string font_name_for(std::string_view identifier);
std::string get_font_name();

// Prepares the process before SDL starts: DPI awareness on Windows; on Linux
// SDL_AUDIODRIVER=pulseaudio when the variable is absent (an empty value stays).
void prepare_environment();
// The Linux rule on its own, for a given identifier and browser flag.
void prepare_environment_for(std::string_view identifier, bool web);

// Writes "플랫폼: <name>" and the SDL version line to standard output.
void print_platform_info();

// The base directory of resources: the directory of the running executable
// (where "assets" lies), whatever the current directory is. Ends without a
// separator. Tests may point it elsewhere with set_resource_base_override.
std::string get_resource_base();
void set_resource_base_override(std::optional<std::string> base);
std::string get_resource_path(std::string_view relative_path);

// The first font candidate that exists under the base directory, or nothing.
std::optional<std::string> get_font_path();

// The UI font at pixel_size: a candidate file, else the installed system font
// of get_font_name's family, else the best Korean sans-serif face. Never null.
FontPtr load_ui_font(int pixel_size);
// The UI font at pixel_size sharing the face `opened` was opened from (no
// second opening of the file); load_ui_font when that is not possible.
FontPtr load_ui_font_like(const FontPtr& opened, int pixel_size);

// A press as the engine sees it: a mouse position in surface pixels, or a
// finger position as fractions of the window. Either may be absent.
struct PointerEvent {
  std::optional<Point> pos;
  std::optional<double> x;
  std::optional<double> y;
};

double _clamp(double value, double minimum, double maximum);

// Maps a press to a position on a surface of surface_w x surface_h pixels,
// or nothing when the event carries no usable position.
std::optional<Point> get_touch_pos(const PointerEvent& event, int surface_w, int surface_h);

// The host page's description of the canvas, in CSS pixels. Every property
// may be missing; non-finite numbers count as missing.
struct CanvasMetrics {
  std::optional<double> left, top, width, height;
  std::optional<double> clientX, clientY;
  std::optional<double> viewportWidth, viewportHeight;
};

// The page's metrics object, read afresh; nothing outside the browser build.
std::optional<CanvasMetrics> _get_web_canvas_metrics();

// Maps a client point through the metrics onto a surface_w x surface_h
// surface; nothing without metrics, without a usable size or origin.
std::optional<Point> _map_web_client_to_screen(const std::optional<CanvasMetrics>& metrics,
                                               int surface_w, int surface_h, double client_x,
                                               double client_y);

// get_touch_pos with the metrics given instead of read from the page.
std::optional<Point> get_touch_pos_with_metrics(const PointerEvent& event, int surface_w,
                                                int surface_h,
                                                const std::optional<CanvasMetrics>& metrics);
