// choice_flow.h: the family's multiple-choice game as one state machine,
// free of SDL and of the page: a question, the player's pick among its
// options, timed feedback, levels, a level summary and a game total. Every
// transition comes from apply() (the game's own inputs, whatever device or
// page button caused them) or tick() (one frame passing); what a frame shows
// is read back as a FrameView.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "constants.h"
#include "frame_view.h"
#include "game_input.h"
#include "game_state.h"
#include "language.h"
#include "level_content.h"
#include "session_sink.h"

// The three per-game constants a member of the family overrides.
struct ClassConstants {
  std::string_view CAPTION = "인지 훈련";
  std::string_view SESSION_NAME = "choice_game";
  int OPTION_COLUMNS = 2;
};

struct FlowOptions {
  int screen_width = 1440;
  int screen_height = 900;
  int option_columns = 2;
  // How many frames the feedback toast stays; the browser build caps it at
  // one second.
  int feedback_frames = FEEDBACK_DURATION;
};

class ChoiceFlow {
 public:
  ChoiceFlow(FlowOptions options, std::unique_ptr<LevelContent> content, SessionSink& session);

  // One input; false once the game is to close.
  bool apply(const GameInput& input);
  // A host page button by its action name; true when this screen takes it
  // (a name it does not know, or a button of another screen, changes nothing).
  bool apply_page_action(std::string_view action);
  // One frame passes: the feedback countdown runs down and, at its end, the
  // game moves on.
  void tick();

  // Asked whenever a new game is about to start from the menu: false holds
  // the start. A front end of a shared device asks who plays first and then
  // starts the game itself (with the "start" page action or a confirm).
  using StartGuard = std::function<bool()>;
  void set_start_guard(StartGuard guard) { start_guard_ = std::move(guard); }
  // Who plays the games started from now on, as the screens show it: their
  // name (empty for a guest) and whether they play with the clearer palette.
  void set_player_look(std::string name, bool clear_colours);
  // The palette of the game under way (the menu and the guide keep the usual one).
  const Palette& palette() const;
  // What the frame shows now.
  FrameView view() const;

  // The flow's steps, by the family's names; apply() and tick() call them.
  void start_level(int level_index);
  void _start_new_game();
  void _go_next_level();
  void _prepare_trial();
  void _advance_study();
  // A press while a level study screen or the trial's study panel is shown
  // moves on from it; false when the player is choosing.
  bool _end_study_step();
  void _handle_choice(int option_index);
  void _set_feedback(std::string_view message_key, Color color);
  void _advance_after_feedback();
  void _pointer_pressed(Point pointer_pos);
  void _ensure_session_started();
  void _finish_session(std::string_view status);

  // Read-only state.
  GameState state() const { return state_; }
  bool level_study_active() const;
  bool study_phase() const { return study_phase_; }
  int total_score() const { return total_score_; }
  int total_trials() const { return total_trials_; }
  int feedback_timer() const { return feedback_timer_; }
  // Whether nothing changes until the next input: tick() would change nothing.
  bool waits_for_input() const { return feedback_timer_ == 0; }
  const std::string& feedback_text() const { return feedback_text_; }
  Color feedback_color() const { return feedback_color_; }
  const std::vector<Rect>& option_rects() const { return option_rects_; }
  int keyboard_focus_index() const { return keyboard_focus_index_; }
  const std::vector<std::string>& summary_lines() const { return summary_lines_; }
  int license_scroll_offset() const { return license_scroll_offset_; }
  bool pending_advance() const { return pending_advance_; }
  const std::vector<StudyScreen>& study_screens() const { return study_screens_; }
  int study_index() const { return study_index_; }
  const Rect& board_rect() const { return board_rect_; }
  const Rect& prompt_rect() const { return prompt_rect_; }
  bool session_active() const { return session_.is_open(); }
  const LevelContent& level_manager() const { return *level_manager_; }
  const LanguageManager& language_manager() const { return language_manager_; }
  const FlowOptions& options() const { return options_; }

 private:
  // Tests put the flow straight into a screen they examine.
  friend struct ChoiceFlowTestAccess;

  FlowOptions options_;
  std::unique_ptr<LevelContent> level_manager_;
  SessionSink& session_;
  LanguageManager language_manager_;
  GameState state_ = GameState::Menu;
  int feedback_timer_ = 0;
  std::string feedback_text_;
  Color feedback_color_ = COLORS.SUCCESS;
  std::vector<Rect> option_rects_;
  int keyboard_focus_index_ = 0;
  std::vector<std::string> summary_lines_;
  int license_scroll_offset_ = 0;  // never below 0; capped far past the last line
  int total_score_ = 0;
  int total_trials_ = 0;
  bool pending_advance_ = false;
  bool study_phase_ = false;
  std::vector<StudyScreen> study_screens_;
  int study_index_ = 0;
  Rect board_rect_;
  Rect prompt_rect_;
  StartGuard start_guard_;
  std::string player_name_;
  bool clear_colours_ = false;

  // Whether a new game may start now (the guard, if any, agrees).
  bool may_start_new_game();
  // Whether the screen on display belongs to a player's game under way.
  bool in_game() const;
};
