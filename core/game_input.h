// game_input.h: the game's own input vocabulary. Front ends turn what their
// devices report (SDL events on the desktop, page buttons in the browser)
// into these inputs, so the game's flow never sees a device and tests can
// drive it with no window at all.
#pragma once

#include <string>
#include <string_view>

#include "focus_move.h"
#include "geometry.h"

struct GameInput {
  enum class Kind {
    Confirm,     // Space or Return: start, hide the pattern, answer, go on
    Back,        // Escape: leave the guide or the game
    Guide,       // the guide key on the menu
    MoveFocus,   // an arrow key among the options
    PressAt,     // a click or tap, at a point of the frame
    Scroll,      // the wheel on the guide; positive scrolls back to the top
    PageAction,  // a button of the host page, by its action name
    Close,       // the window or the page is going away
  };

  Kind kind = Kind::Confirm;
  FocusDirection direction = FocusDirection::Down;
  Point point;
  int scroll = 0;
  std::string action;

  static GameInput of(Kind kind) {
    GameInput input;
    input.kind = kind;
    return input;
  }
  static GameInput confirm() { return of(Kind::Confirm); }
  static GameInput back() { return of(Kind::Back); }
  static GameInput guide() { return of(Kind::Guide); }
  static GameInput close() { return of(Kind::Close); }
  static GameInput move_focus(FocusDirection to) {
    GameInput input = of(Kind::MoveFocus);
    input.direction = to;
    return input;
  }
  static GameInput press_at(Point at) {
    GameInput input = of(Kind::PressAt);
    input.point = at;
    return input;
  }
  static GameInput scroll_by(int amount) {
    GameInput input = of(Kind::Scroll);
    input.scroll = amount;
    return input;
  }
  static GameInput page_action(std::string_view name) {
    GameInput input = of(Kind::PageAction);
    input.action = std::string(name);
    return input;
  }
};
