// bench_driver.h: what the benchmarks share: a game at 1440 x 900 on SDL's
// off-screen (dummy) video driver with a clock that never waits, its session
// rows in a scratch folder (all as the unit tests build it), and moves that
// bring it to each state.
#pragma once

#include <SDL.h>

#include <memory>
#include <utility>

#include "constants.h"
#include "flow_test_access.h"
#include "game.h"
#include "game_harness.h"  // the unit tests' frame driver and synthetic events

namespace bench {

inline std::unique_ptr<Game> make_game(bool reuse_frames = true, int width = 1440,
                                       int height = 900) {
  EngineOptions options = test_engine_options(width, height);
  options.reuse_frames = reuse_frames;
  return std::make_unique<Game>(std::move(options));
}

inline void key_frame(ChoiceGame& game, SDL_Keycode key) {
  push_key(key);
  run_frame(game);
}

// Answers every question of the current level by keys (the first option,
// right or wrong), cutting each feedback short, until the level or the game
// is complete.
inline void answer_level(ChoiceGame& game) {
  for (int guard = 0; guard < 1000; ++guard) {
    if (game.flow().state() == GAME_STATES.LEVEL_COMPLETE ||
        game.flow().state() == GAME_STATES.GAME_COMPLETE)
      return;
    if (game.flow().state() == GAME_STATES.FEEDBACK) {
      flow_fields(game).feedback_timer = 1;
      run_frame(game);
    } else {
      key_frame(game, SDLK_SPACE);  // ends the study phase, or answers
    }
  }
}

// The states the benchmarks measure, each reached from a new game's menu.
enum class State { Menu, Study, Choosing, Feedback, LevelComplete, GameComplete, Guide };

inline const char* state_name(State s) {
  switch (s) {
    case State::Menu:
      return "menu";
    case State::Study:
      return "study";
    case State::Choosing:
      return "choosing";
    case State::Feedback:
      return "feedback";
    case State::LevelComplete:
      return "level_complete";
    case State::GameComplete:
      return "game_complete";
    case State::Guide:
      return "guide";
  }
  return "?";
}

inline void bring_to(ChoiceGame& game, State s) {
  run_frame(game);
  switch (s) {
    case State::Menu:
      break;
    case State::Study:
      key_frame(game, SDLK_SPACE);
      break;
    case State::Choosing:
      key_frame(game, SDLK_SPACE);
      key_frame(game, SDLK_SPACE);
      break;
    case State::Feedback:
      key_frame(game, SDLK_SPACE);
      key_frame(game, SDLK_SPACE);
      key_frame(game, SDLK_RETURN);
      break;
    case State::LevelComplete:
      key_frame(game, SDLK_SPACE);
      answer_level(game);
      break;
    case State::GameComplete:
      key_frame(game, SDLK_SPACE);
      game.start_level(TOTAL_LEVELS - 1);
      answer_level(game);
      break;
    case State::Guide:
      key_frame(game, SDLK_i);
      break;
  }
  run_frame(game);
}

}  // namespace bench
