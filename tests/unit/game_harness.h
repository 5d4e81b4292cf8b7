// game_harness.h: drives a game object frame by frame without a display or
// real waiting: SDL's dummy video driver, a clock that never sleeps, and
// synthetic events pushed onto SDL's queue.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>

#include "choice_engine.h"
#include "constants.h"
#include "frame_clock.h"
#include "test_support.h"

inline EngineOptions test_engine_options(int width = 1440, int height = 900) {
  EngineOptions options;
  options.settings = settings_for_screen(width, height);
  options.clock = std::make_unique<ImmediateFrameClock>();
  // Session rows of tests go to a scratch folder, never the real log.
  options.logger.log_dir = test_output_dir("session_logs");
  options.logger.fallback_dir = test_output_dir("session_logs_fallback");
  return options;
}

template <typename G, typename... Args>
std::unique_ptr<G> make_test_game(int width = 1440, int height = 900, Args&&... args) {
  return std::make_unique<G>(std::forward<Args>(args)..., test_engine_options(width, height));
}

inline void flush_events() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

inline void push_quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

inline void push_key(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
}

inline void push_click(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = button;
  e.button.state = SDL_PRESSED;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

inline void push_finger(float x, float y) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

inline void push_wheel(int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = dy;
  SDL_PushEvent(&e);
}

// One whole frame as the loop runs it.
inline bool run_frame(ChoiceGame& game) {
  const bool running = game.handle_events();
  game.update();
  game.draw();
  return running;
}
