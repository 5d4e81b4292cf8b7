// overlay_test_support.h: fixtures for the browser overlay's tests: a plain
// game made of fields and recording hooks (so members can be left out), and
// a real Game built as the browser build with its own session log folder.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_host_page.h"
#include "game.h"
#include "game_harness.h"
#include "overlay_records.h"
#include "overlay_target.h"
#include "test_support.h"
#include "ui.h"

// A game of plain fields whose hooks record their calls. target() hands out
// every member; a test erases the ones it wants missing.
struct PlainGame {
  std::string state = "menu";
  OverlayCapture capture;
  RendererOps ops;
  bool last_level = false;
  int current_level = 0;
  std::vector<std::string> calls;  // "start_level 3", "next_level", "finish stopped", ...
  std::vector<ContentBlock> blocks;
  bool blocks_throw = false;
  bool finish_throws = false;
  int block_builds = 0;
  int total_score = 5, total_trials = 9, total_steps = 40, license_scroll_offset = 3;
  std::vector<std::string> summary_lines{"summary"};
  std::string feedback_text = "toast";
  int feedback_timer = 12;
  OverlayFrameHook update_hook, draw_hook;

  OverlayTarget target() {
    OverlayTarget t;
    t.state_name = [this] { return std::string_view(state); };
    t.set_state = [this](std::string_view name) { state = name; };
    t.wrap_update = [this](OverlayFrameHook hook) { update_hook = std::move(hook); };
    t.wrap_draw = [this](OverlayFrameHook hook) { draw_hook = std::move(hook); };
    t.capture = &capture;
    t.start_level = [this](int level) {
      calls.push_back("start_level " + std::to_string(level));
      state = "playing";
    };
    t.ui_renderer = &ops;
    t.level_manager = OverlayLevelHooks{
        [this] { return current_level; },
        [this] {
          calls.push_back("next_level");
          ++current_level;
        },
        [this] { return last_level; },
    };
    t.finish_session = [this](std::string_view status) {
      calls.push_back("finish " + std::string(status));
      if (finish_throws) throw std::runtime_error("disk full");
    };
    t.reset_web_content_blocks = [this] { calls.push_back("reset_blocks"); };
    t.build_web_content_blocks = [this] {
      ++block_builds;
      if (blocks_throw) throw std::runtime_error("no blocks");
      return blocks;
    };
    t.total_score = &total_score;
    t.total_trials = &total_trials;
    t.total_steps = &total_steps;
    t.license_scroll_offset = &license_scroll_offset;
    t.summary_lines = &summary_lines;
    t.feedback_text = &feedback_text;
    t.feedback_timer = &feedback_timer;
    return t;
  }

  // One frame through the installed hooks; own update and draw just count.
  int own_updates = 0, own_draws = 0;
  void frame() {
    update_hook([this] { ++own_updates; });
    draw_hook([this] { ++own_draws; });
  }
};

// The browser build of the game, logging to a fresh folder of its own.
inline std::unique_ptr<Game> make_web_game(const std::string& log_folder, bool web = true) {
  EngineOptions options = test_engine_options();
  options.web_build = web;
  const std::filesystem::path dir = test_output_dir("overlay_logs/" + log_folder);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  options.logger.log_dir = dir;
  return std::make_unique<Game>(std::move(options));
}

// The status column of each row the game's session log holds.
inline std::vector<std::string> logged_statuses(const Game& game) {
  std::vector<std::string> statuses;
  std::ifstream in(game.session_logger().file_path());
  std::string line;
  std::getline(in, line);  // header: game,status,...
  while (std::getline(in, line)) {
    const size_t first = line.find(',');
    statuses.push_back(line.substr(first + 1, line.find(',', first + 1) - first - 1));
  }
  return statuses;
}

// Answers the question on screen with the focused option and waits out the
// feedback, as a player pressing Space would.
inline void answer_question(Game& game) {
  if (game.flow().study_phase()) {
    push_key(SDLK_SPACE);
    run_frame(game);
  }
  push_key(SDLK_SPACE);
  run_frame(game);
  for (int i = 0; i < 200 && game.flow().state() == GAME_STATES.FEEDBACK; ++i) run_frame(game);
}

// Plays the current level to its end screen.
inline void finish_level(Game& game) {
  for (int i = 0; i < 200 && game.flow().state() == GAME_STATES.FEEDBACK; ++i) run_frame(game);
  for (int i = 0; i < 20 && game.flow().state() == GAME_STATES.PLAYING; ++i) answer_question(game);
}
