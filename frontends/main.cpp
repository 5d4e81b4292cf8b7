// main.cpp: program start, for both builds. On the desktop the arguments are
// answered first (help, version or a refusal), then the settings are computed
// (this measures the display), then the banner, then the game and its loop.
#include <iostream>

#include "banner.h"
#include "command_line.h"
#include "game.h"
#include "platform.h"
#include "screen_settings.h"
#include "startup_trace.h"
#include "ui_font.h"
#ifdef __EMSCRIPTEN__
#include "entry_web.h"
#else
#include "entry.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef __EMSCRIPTEN__
  run_web();
  return 0;
#else
  if (const auto status = handle_command_line(
          argc, argv, {"kettavo", KETTAVO_VERSION, "Kettavo: a rhythm-memory training game."}))
    return *status;
  trace_startup("main");
  // The font's lookup and opening need no display: they run while the media
  // layer starts and the window opens.
  prepare_ui_font();
  screen_settings();
  trace_startup("display measured (video started)");
  prepare_console();
  print_banner(std::cout);
  trace_startup("banner printed");
  return run_desktop([] { return std::make_unique<Game>(); });
#endif
}
