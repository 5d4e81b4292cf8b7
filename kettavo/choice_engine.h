// choice_engine.h: the family's generic multiple-choice engine. A ChoiceGame
// shows a question, lets the player pick one of its options, gives timed
// feedback and moves on through levels; the questions come from a
// LevelContent, so every member of the family runs on this engine unchanged.
// The entry (main.cpp) builds a subclass and drives handle_events, update and
// draw once per frame.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "constants.h"
#include "font.h"
#include "frame_clock.h"
#include "level_content.h"

// The three per-game constants a subclass overrides.
struct ClassConstants {
  std::string_view CAPTION = "인지 훈련";
  std::string_view SESSION_NAME = "choice_game";
  int OPTION_COLUMNS = 2;
};

// What tests and benchmarks may choose instead of the defaults.
struct EngineOptions {
  std::optional<ScreenSettings> settings;  // default: the process-wide settings
  std::unique_ptr<FrameClock> clock;       // default: a sleeping SDL clock
};

class ChoiceGame {
 public:
  ChoiceGame(ClassConstants constants, std::unique_ptr<LevelContent> content,
             EngineOptions options = {});
  virtual ~ChoiceGame();
  ChoiceGame(const ChoiceGame&) = delete;
  ChoiceGame& operator=(const ChoiceGame&) = delete;

  // The three frame operations, once each per frame in this order.
  bool handle_events();
  void update();
  void draw();
  // The desktop frame loop; returns after the window-close request, with SDL
  // shut down.
  void run();

  // Closes an open play session with a status; nothing when none is open.
  void _finish_session(std::string_view status);

  const ClassConstants constants;
  const ScreenSettings settings;

  SDL_Window* window = nullptr;
  SDL_Surface* screen = nullptr;  // the frame, SCREEN_WIDTH x SCREEN_HEIGHT
  std::unique_ptr<FrameClock> clock;
  std::unique_ptr<LevelContent> level_manager;
  std::string state{GAME_STATES.MENU};

 private:
  bool handle_event(const SDL_Event& event);
  void present();
};
