// main.cpp: program start, for both builds. The settings are computed first (on the desktop
// this measures the display), then the banner, then the game and its loop.
#include <iostream>

#include "banner.h"
#include "game.h"
#include "screen_settings.h"
#include "startup_trace.h"
#include "ui_font.h"
#ifdef __EMSCRIPTEN__
#include "entry_web.h"
#else
#include "entry.h"
#endif

int main(int, char**) {
#ifdef __EMSCRIPTEN__
  run_web();
  return 0;
#else
  trace_startup("main");
  // The font's lookup and opening need no display: they run while the media
  // layer starts and the window opens.
  prepare_ui_font();
  screen_settings();
  trace_startup("display measured (video started)");
  print_banner(std::cout);
  trace_startup("banner printed");
  return run_desktop([] { return std::make_unique<Game>(); });
#endif
}
