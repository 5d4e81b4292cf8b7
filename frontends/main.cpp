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
  bool open_records = false;
  if (const auto status = handle_command_line(
          argc, argv, {"kettavo", KETTAVO_VERSION, "Kettavo: a rhythm-memory training game."},
          &open_records))
    return *status;
  trace_startup("main");
#ifndef _WIN32
  // The environment gets its defaults before the font's thread starts:
  // setting a variable while another thread reads one is undefined (it
  // crashed that thread's getenv). The engine's own call then finds them set.
  prepare_environment();
#endif
  screen_settings();
  trace_startup("display measured (video started)");
  // The font's lookup and opening run while the window opens. Not earlier,
  // beside the media layer's start: that start reads X's locale files a
  // character at a time through stdio, which locks every read once the
  // process has a second thread, some 10 ms more than the font's own work.
  prepare_ui_font();
  prepare_console();
  print_banner(std::cout);
  trace_startup("banner printed");
  return run_desktop(
      [] {
        EngineOptions options;
        // The session's journal and row are written on a thread of their own:
        // no frame waits for the disk, and the game's end waits for them.
        options.logger.background_writes = true;
        return std::make_unique<Game>(std::move(options));
      },
      open_records);
#endif
}
