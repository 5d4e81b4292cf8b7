// entry.cpp: banner and the desktop entry with its clean-up.
#include "entry.h"

#include <SDL.h>

#include <ostream>
#include <string>

#include "choice_engine.h"
#include "constants.h"
#include "platform.h"

void print_banner(std::ostream& out) {
  const std::string rule(60, '=');
  out << rule << '\n'
      << GAME_TITLE << '\n'
      << GAME_SUBTITLE << '\n'
      << rule << '\n'
      << "현재 플랫폼: " << get_platform() << std::endl;
}

int run_desktop(const std::function<std::unique_ptr<ChoiceGame>()>& make_game) {
  std::unique_ptr<ChoiceGame> game;
  try {
    game = make_game();
    game->session_logger.recover_journals();  // rows of sessions cut off last time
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
