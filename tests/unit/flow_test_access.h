// flow_test_access.h: the flow's fields as references, for the tests that put
// a game straight into a screen they examine (a level summary with given
// lines, a state no input sequence reaches quickly). Everything else drives
// the flow through its inputs.
#pragma once

#include <string>
#include <vector>

#include "choice_engine.h"
#include "choice_flow.h"

struct FlowFields {
  GameState& state;
  int& feedback_timer;
  std::string& feedback_text;
  std::vector<Rect>& option_rects;
  int& keyboard_focus_index;
  std::vector<std::string>& summary_lines;
  int& license_scroll_offset;
  int& total_score;
  int& total_trials;
  bool& pending_advance;
  bool& study_phase;
  std::vector<StudyScreen>& study_screens;
  int& study_index;
  LevelContent& level_manager;
};

struct ChoiceFlowTestAccess {
  static FlowFields fields(ChoiceFlow& f) {
    return {f.state_,
            f.feedback_timer_,
            f.feedback_text_,
            f.option_rects_,
            f.keyboard_focus_index_,
            f.summary_lines_,
            f.license_scroll_offset_,
            f.total_score_,
            f.total_trials_,
            f.pending_advance_,
            f.study_phase_,
            f.study_screens_,
            f.study_index_,
            *f.level_manager_};
  }
};

inline FlowFields flow_fields(ChoiceGame& game) {
  return ChoiceFlowTestAccess::fields(game.flow());
}
