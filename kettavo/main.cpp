// main.cpp: program start. The settings are computed first (on the desktop
// this measures the display), then the banner, then the game and its loop.
#include <iostream>

#include "constants.h"
#include "entry.h"
#include "game.h"
#include "platform.h"

int main(int, char**) {
#ifdef __EMSCRIPTEN__
  run_web();
  return 0;
#else
  screen_settings();
  prepare_console();
  print_banner(std::cout);
  return run_desktop([] { return std::make_unique<Game>(); });
#endif
}
