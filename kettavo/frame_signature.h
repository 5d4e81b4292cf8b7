// frame_signature.h: everything a drawn frame depends on, as one comparable
// value. The engine takes it before drawing; when it equals the signature of
// the last presented frame, the new frame would come out identical, so it is
// neither drawn nor presented. A field missing here would leave a changed
// screen on display, so the record errs on the side of too much: it holds
// whole copies of the question and the level study screens.
#pragma once

#include <string>
#include <vector>

#include "constants.h"
#include "geometry.h"
#include "trial.h"

struct FrameSignature {
  GameState state = GameState::Menu;
  std::string language;
  int window_w = 0;  // the frame is scaled into the window when they differ
  int window_h = 0;
  // Question view.
  bool has_trial = false;
  Trial trial;
  LevelInfo level_info;
  bool study_phase = false;
  std::vector<StudyScreen> study_screens;
  int study_index = 0;
  Rect board_rect;
  Rect prompt_rect;
  std::vector<Rect> option_rects;
  int keyboard_focus_index = 0;
  // Feedback toast: shown or not, and what it says; its countdown is not drawn.
  bool feedback_shown = false;
  std::string feedback_text;
  Color feedback_color;
  // Dialogs and guide.
  std::vector<std::string> summary_lines;
  int total_score = 0;
  int total_trials = 0;
  int license_scroll_offset = 0;

  friend bool operator==(const FrameSignature&, const FrameSignature&) = default;
};
