// frame_view.h: everything one frame shows, as a plain value built by the
// game's flow. Drawing reads nothing else, so two equal views draw the same
// frame: a front end skips a frame whose view (and window) did not change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "constants.h"
#include "game_state.h"
#include "geometry.h"
#include "trial.h"

struct FrameView {
  GameState state = GameState::Menu;
  std::string language;
  // Who plays the game under way on a shared device (empty for a guest or a
  // device without players), and whether with the clearer palette.
  std::string player_name;
  bool clear_colours = false;

  // The question view (playing and feedback).
  std::optional<Trial> trial;
  LevelInfo level_info;
  bool study_phase = false;  // the pattern is shown, the options hidden
  // The level-start study screen on display, with its 0-based place among
  // `study_count`; absent once the player went past the last.
  std::optional<StudyScreen> study_screen;
  int study_index = 0;
  int study_count = 0;
  Rect board_rect;
  Rect prompt_rect;
  std::vector<Rect> option_rects;
  int focus_index = 0;

  // The feedback toast while its countdown runs (the countdown itself is not drawn).
  std::optional<std::string> toast_text;
  Color toast_color;

  // The dialogs: the level summary's lines, the game total's lines, and how
  // far the guide is scrolled.
  std::vector<std::string> summary_lines;
  std::vector<std::string> game_total_lines;
  int license_scroll_offset = 0;

  friend bool operator==(const FrameView&, const FrameView&) = default;
};
