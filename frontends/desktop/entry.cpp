// entry.cpp: the desktop entry with its clean-up.
#include "entry.h"

#include <SDL.h>

#include "choice_engine.h"

int run_desktop(const std::function<std::unique_ptr<ChoiceGame>()>& make_game) {
  std::unique_ptr<ChoiceGame> game;
  try {
    game = make_game();
    game->run();
  } catch (...) {
    // Errors are not reported to the player; the clean-up below still runs
    // and the session row is written.
  }
  try {
    if (game) game->apply(GameInput::close());
  } catch (...) {
  }
  game.reset();
  SDL_Quit();
  return 0;
}
