// desktop_input.h: what an SDL event means to the game. The desktop front
// end's translation of keys, mouse and touch presses, the wheel and the close
// request into the game's own inputs, with the device rules in one place: a
// held key presses once, a touch counts once, a trackpad's fingers are not
// presses, and presses in a resized window map back through the letterbox.
#pragma once

#include <SDL.h>

#include <optional>

#include "game_input.h"
#include "letterbox.h"
#include "pointer_mapping.h"

// Where the frame stands in the window the event came from.
struct WindowGeometry {
  Letterbox box;  // frame size and its place in the window
  int window_w = 0;
  int window_h = 0;
  // In the browser build, the host page's canvas as the page reports it:
  // finger positions are mapped through it. The caller asks the page; this
  // translation never does, so the desktop never reaches for a page.
  std::optional<CanvasMetrics> page_canvas;
};

// The input an event stands for; nothing for events the game ignores
// (window events are the front end's own business: they only repaint).
std::optional<GameInput> game_input_from(const SDL_Event& event, const WindowGeometry& window);
