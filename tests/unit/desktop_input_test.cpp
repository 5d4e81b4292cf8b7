// The desktop front end's event translation on its own, with no game and no
// window: which SDL events become which inputs, and where presses land in the
// frame when the window is larger, smaller or shaped otherwise than the frame.
#include "desktop_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

SDL_Event key(SDL_Keycode sym, int repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.repeat = static_cast<Uint8>(repeat);
  return e;
}

SDL_Event click(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event finger(float x, float y) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event of_type(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

SDL_Event wheel(int dy) {
  SDL_Event e = of_type(SDL_MOUSEWHEEL);
  e.wheel.y = dy;
  return e;
}

WindowGeometry window_of(int w, int h) {
  WindowGeometry window;
  window.box = fit_letterbox(1440, 900, w, h);
  window.window_w = w;
  window.window_h = h;
  return window;
}

// An input written out, so a table row reads as what the player did.
std::string describe(const std::optional<GameInput>& input) {
  if (!input) return "nothing";
  using Kind = GameInput::Kind;
  switch (input->kind) {
    case Kind::Confirm:
      return "confirm";
    case Kind::Back:
      return "back";
    case Kind::Guide:
      return "guide";
    case Kind::Close:
      return "close";
    case Kind::PageAction:
      return "page " + input->action;
    case Kind::Scroll:
      return "scroll " + std::to_string(input->scroll);
    case Kind::PressAt:
      return "press " + std::to_string(input->point.x) + "," + std::to_string(input->point.y);
    case Kind::MoveFocus:
      switch (input->direction) {
        case FocusDirection::Left:
          return "focus left";
        case FocusDirection::Right:
          return "focus right";
        case FocusDirection::Up:
          return "focus up";
        case FocusDirection::Down:
          return "focus down";
      }
  }
  return "?";
}

TEST(DesktopInput, EventsBecomeTheGamesInputs) {
  // SDL's touch device look-up needs its video part running, as in the game.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  struct Case {
    const char* what;
    SDL_Event event;
    WindowGeometry window;
    std::string expected;
  };
  const WindowGeometry same = window_of(1440, 900);
  const std::vector<Case> cases = {
      {"close request", of_type(SDL_QUIT), same, "close"},
      {"Space", key(SDLK_SPACE), same, "confirm"},
      {"Return", key(SDLK_RETURN), same, "confirm"},
      {"Escape", key(SDLK_ESCAPE), same, "back"},
      {"I", key(SDLK_i), same, "guide"},
      {"Left", key(SDLK_LEFT), same, "focus left"},
      {"Right", key(SDLK_RIGHT), same, "focus right"},
      {"Up", key(SDLK_UP), same, "focus up"},
      {"Down", key(SDLK_DOWN), same, "focus down"},
      {"another key", key(SDLK_a), same, "nothing"},
      {"Space held down", key(SDLK_SPACE, 1), same, "nothing"},
      {"Escape held down", key(SDLK_ESCAPE, 1), same, "nothing"},
      {"click", click(100, 200), same, "press 100,200"},
      {"right click", click(100, 200, SDL_BUTTON_RIGHT), same, "nothing"},
      {"the mouse press SDL makes of a touch", click(100, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
       same, "nothing"},
      // Half the frame's size: window pixels count double in the frame.
      {"click in a small window", click(360, 225), window_of(720, 450), "press 720,450"},
      // Wider than the frame: bars left and right of a 1600 x 1000 view.
      {"click in a wide window", click(1300, 500), window_of(2000, 1000), "press 990,450"},
      {"click on a bar", click(10, 500), window_of(2000, 1000), "press -171,450"},
      {"finger at the centre", finger(0.5f, 0.5f), same, "press 720,450"},
      {"finger in a wide window", finger(0.65f, 0.5f), window_of(2000, 1000), "press 989,450"},
      {"wheel towards the top", wheel(3), same, "scroll 3"},
      {"wheel down", wheel(-2), same, "scroll -2"},
      {"window event", of_type(SDL_WINDOWEVENT), same, "nothing"},
      {"key release", of_type(SDL_KEYUP), same, "nothing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(game_input_from(c.event, c.window)), c.expected) << c.what;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
