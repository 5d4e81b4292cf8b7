// web_host_page.h: the one place where the program meets the host web page.
// The page keeps two global objects: __mivraGameUi (focusCanvas,
// consumeAction, setState) and __mivraCanvasMetrics (where the canvas stands
// and the latest pointer position). Every call is guarded: a missing object,
// a null property, a JavaScript exception or a value of the wrong type counts
// as absent and never stops the frame loop. The browser build implements
// HostPage with calls into the page (web_host_page.cpp); the desktop build has
// no page; tests hand in fakes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "pointer_mapping.h"

// What consumeAction() gave back, before the bridge interprets it.
struct PageValue {
  enum class Kind { Absent, Failed, Boolean, Number, Text } kind = Kind::Absent;
  bool boolean = false;
  double number = 0.0;
  std::string text;
};

class HostPage {
 public:
  virtual ~HostPage() = default;
  // Whether __mivraGameUi is present right now (looked up at every call).
  virtual bool has_game_ui() = 0;
  // __mivraGameUi.focusCanvas(); false when it failed or is missing.
  virtual bool focus_canvas() = 0;
  // __mivraGameUi.consumeAction(); Absent for null/undefined, Failed on error.
  virtual PageValue consume_action() = 0;
  // __mivraGameUi.setState(text); false when it failed or is missing.
  virtual bool set_state(const std::string& json_text) = 0;
  // __mivraCanvasMetrics, each property finite or missing; nothing when absent.
  virtual std::optional<CanvasMetrics> canvas_metrics() = 0;
};

// The page the program runs in: the real page in the browser build, a page
// that is never there on the desktop.
HostPage& current_host_page();

// Writes a text the page handed over into buffer[0, capacity) as UTF-8 plus
// a closing NUL, as Emscripten's stringToUTF8 does; returns the bytes
// written without the closing NUL, or -1 when there is no text.
using PageTextCopy = std::function<long long(char* buffer, std::size_t capacity)>;
// Longer texts are dropped unread; no action name comes near.
inline constexpr std::size_t kMaxPageTextBytes = 1 << 20;

// The PageValue of a consumeAction() call as the page side reported it: kind
// 0 absent, -1 failed, 1 boolean (number 0 or 1), 2 number, 3 text of
// `number` bytes, which copy_text then delivers. A text is taken whole, NUL
// bytes included; one that does not arrive whole counts as a failed call.
PageValue page_value_from_call(int kind, double number, const PageTextCopy& copy_text);

// The page's metrics object, read afresh; nothing outside the browser build.
std::optional<CanvasMetrics> get_web_canvas_metrics();

// Maps a press to a position on a surface of surface_w x surface_h pixels, or
// nothing when the event carries no usable position: a mouse press keeps its
// position, a finger maps through the page's canvas metrics as the page
// reports them now.
std::optional<Point> get_touch_pos(const PointerEvent& event, int surface_w, int surface_h);
