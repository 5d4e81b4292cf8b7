// choice_flow.cpp: the state machine's transitions (inputs, page actions,
// the frame tick), the game flow through levels, trials, answers and feedback
// with the session hooks, and the frame view built from it all.
#include "choice_flow.h"

#include <algorithm>
#include <stdexcept>

#include "board_layout.h"

namespace {
// Far beyond the guide's last line; keeps the renderer's arithmetic in range.
constexpr long long kMaxScrollOffset = 10'000'000;
}  // namespace

// Takes ownership of the content but only refers to the session, which must outlive the flow. No
// level is started here: the flow rests in the menu until an input begins a game.
ChoiceFlow::ChoiceFlow(FlowOptions options, std::unique_ptr<LevelContent> content,
                       SessionSink& session)
    : options_(options), level_manager_(std::move(content)), session_(session) {
  if (!level_manager_) throw std::invalid_argument("a game needs its content");
}

bool ChoiceFlow::apply(const GameInput& input) {
  using Kind = GameInput::Kind;
  // Worked out before the switch: the focus may move only while options can be picked, not while a
  // level study screen or the trial's study panel is up.
  const bool choosing = state_ == GameState::Playing && !study_phase_ && !level_study_active();
  switch (input.kind) {
    case Kind::Close:
      // Closing is the one input that returns false. A session that is still open is ended first,
      // so it isn't left without a status.
      _finish_session("stopped");
      return false;
    case Kind::Guide:
      if (state_ == GameState::Menu) state_ = GameState::License;
      return true;
    case Kind::Back:
      if (state_ == GameState::License) {
        state_ = GameState::Menu;
      } else if (state_ == GameState::Playing || state_ == GameState::Feedback) {
        // Leaving in the middle of a level ends the session as stopped. The timer has to be
        // cleared too, since view() shows the toast while it runs, even over the first question of
        // a game started right afterwards.
        _finish_session("stopped");
        feedback_timer_ = 0;
        feedback_text_.clear();
        state_ = GameState::Menu;
      }
      return true;
    case Kind::MoveFocus:
      if (choosing) {
        keyboard_focus_index_ = move_focus(option_rects_, keyboard_focus_index_, input.direction);
      }
      return true;
    case Kind::Confirm:
      if (state_ == GameState::Menu) {
        _start_new_game();
      } else if (state_ == GameState::Playing) {
        // One press does one thing: if it ended a study step, it must not also answer the question
        // with the focused option.
        if (!_end_study_step()) _handle_choice(keyboard_focus_index_);
      } else if (state_ == GameState::LevelComplete) {
        _go_next_level();
      } else if (state_ == GameState::GameComplete) {
        state_ = GameState::Menu;
      }
      return true;
    case Kind::PressAt:
      _pointer_pressed(input.point);
      return true;
    case Kind::Scroll:
      if (state_ == GameState::License) {
        // Widened to long long so that the subtraction can't overflow int. The clamp brings the
        // result back into int range, and a positive scroll value lowers the offset towards 0.
        const long long next = static_cast<long long>(license_scroll_offset_) - input.scroll;
        license_scroll_offset_ = static_cast<int>(std::clamp(next, 0LL, kMaxScrollOffset));
      }
      return true;
    case Kind::PageAction:
      apply_page_action(input.action);
      return true;
  }
  return true;
}

bool ChoiceFlow::apply_page_action(std::string_view action) {
  // The page's buttons: each acts only on the screen that shows it. Unlike
  // Space and Escape, leaving for a game or the menu from a page button also
  // clears the guide's scroll position and the texts of the screen left.
  const auto clear_screen_texts = [this] {
    license_scroll_offset_ = 0;
    summary_lines_.clear();
    feedback_text_.clear();
    feedback_timer_ = 0;
  };
  if (action == "start" && state_ == GameState::Menu) {
    if (!may_start_new_game()) return true;  // taken: the front end asks who plays first
    total_score_ = 0;
    total_trials_ = 0;
    clear_screen_texts();
    // Called directly and not through _start_new_game, which would ask the start guard a second
    // time.
    start_level(0);
  } else if (action == "guide" && state_ == GameState::Menu) {
    // The page's guide button: the guide key's own transition.
    state_ = GameState::License;
  } else if (action == "next" && state_ == GameState::LevelComplete) {
    if (level_manager_->is_last_level()) {
      state_ = GameState::GameComplete;
      _finish_session("completed");
    } else {
      _go_next_level();
    }
  } else if (action == "menu" &&
             (state_ == GameState::LevelComplete || state_ == GameState::GameComplete ||
              state_ == GameState::License)) {
    // GameComplete is left out because its session was already ended as completed when that screen
    // was entered.
    if (state_ != GameState::GameComplete) _finish_session("stopped");
    clear_screen_texts();
    state_ = GameState::Menu;
  } else {
    // Unknown names and buttons of another screen end up here with nothing changed, so the caller
    // can tell that the action was not taken.
    return false;
  }
  return true;
}

void ChoiceFlow::tick() {
  // Acts only on the step from 1 to 0, so a timer set to 3 moves the game on at the third tick.
  // The state is checked as well, so a countdown ending on another screen advances nothing.
  if (feedback_timer_ > 0) {
    feedback_timer_ -= 1;
    if (feedback_timer_ == 0 && state_ == GameState::Feedback) _advance_after_feedback();
  }
}

// ---------------------------------------------------------------------- flow

bool ChoiceFlow::level_study_active() const {
  // The index counts the screens already passed. With two screens, 0 and 1 are active and 2 means
  // the level study is over; an empty list is never active.
  return !study_screens_.empty() && study_index_ < static_cast<int>(study_screens_.size());
}

// Without a guard every start is allowed. The guard is called anew at each attempt, so it may
// refuse once and agree later.
bool ChoiceFlow::may_start_new_game() { return !start_guard_ || start_guard_(); }

void ChoiceFlow::set_player_look(std::string name, bool clear_colours) {
  player_name_ = std::move(name);
  clear_colours_ = clear_colours;
}

bool ChoiceFlow::in_game() const {
  // Both summary screens count as part of the game, so the player's name and clearer palette stay
  // until the menu returns.
  return state_ != GameState::Menu && state_ != GameState::License;
}

const Palette& ChoiceFlow::palette() const {
  return clear_colours_ && in_game() ? CLEAR_COLORS : COLORS;
}

void ChoiceFlow::_start_new_game() {
  // Asked before anything is reset, so a refused start leaves the totals and the menu as they
  // were.
  if (!may_start_new_game()) return;
  total_score_ = 0;
  total_trials_ = 0;
  start_level(0);
}

void ChoiceFlow::start_level(int level_index) {
  // The order matters: the session is open before any answer can be counted, and the content
  // builds its level before the study screens and the first trial are read from it.
  _ensure_session_started();
  level_manager_->start_level(level_index);
  const std::vector<StudyScreen>* screens = level_manager_->get_study_screens();
  // The flow keeps its own copy of the list; a null pointer stands for a level without study
  // screens.
  study_screens_ = screens != nullptr ? *screens : std::vector<StudyScreen>{};
  study_index_ = 0;
  _prepare_trial();
}

void ChoiceFlow::_go_next_level() {
  // The content's level number has to be raised first, because the next line reads it back to
  // choose the level to build.
  level_manager_->next_level();
  start_level(level_manager_->get_current_level());
  if (session_.is_open()) session_.note_progress();
}

void ChoiceFlow::_prepare_trial() {
  const Trial* trial = level_manager_->get_current_trial();
  // Without a current trial the layout is still computed, with no option rectangles, and the study
  // panel is skipped.
  const int option_count = trial != nullptr ? static_cast<int>(trial->options.size()) : 0;
  const int prompt_lines = trial != nullptr ? count_prompt_lines(trial->prompt) : 1;
  BoardLayout layout = compute_board_layout(options_.screen_width, options_.screen_height,
                                            option_count, options_.option_columns, prompt_lines);
  board_rect_ = layout.board_rect;
  prompt_rect_ = layout.prompt_rect;
  option_rects_ = std::move(layout.option_rects);
  // The old focus could lie outside the new option list, so each question starts on its first
  // option.
  keyboard_focus_index_ = 0;
  pending_advance_ = false;
  // Rhythm trials carry their answer as study text, so each of them opens with the pattern on show
  // and the options held back.
  study_phase_ = trial != nullptr && !trial->study_text.empty();
  state_ = GameState::Playing;
}

void ChoiceFlow::_advance_study() { study_index_ += 1; }

bool ChoiceFlow::_end_study_step() {
  // Level screens come before the trial's own panel, one press each. With two screens and a study
  // text, presses one and two pass the screens, the third reveals the options and only the fourth
  // can answer.
  if (level_study_active()) {
    _advance_study();
    return true;
  }
  if (study_phase_) {
    study_phase_ = false;  // the options appear; this press answers nothing
    return true;
  }
  return false;
}

void ChoiceFlow::_handle_choice(int option_index) {
  // Repeats the checks that callers may already have made, so an answer counts only while options
  // are open, whichever input it came from.
  if (state_ != GameState::Playing || study_phase_ || level_study_active()) return;
  // Also covers a question without options, where the focus index 0 is already out of range.
  if (option_index < 0 || option_index >= static_cast<int>(option_rects_.size())) return;
  const bool correct = level_manager_->check_answer(option_index);
  total_trials_ += 1;
  if (correct) {
    total_score_ += 1;
    session_.count("correct_actions");
    _set_feedback("correct", palette().SUCCESS);
  } else {
    session_.count("wrong_actions");
    _set_feedback("wrong", palette().ERROR);
  }
  session_.set_metric("score", total_score_);
  pending_advance_ = true;
  // Leaving Playing is what blocks a second answer to the same question while the toast is shown.
  state_ = GameState::Feedback;
}

void ChoiceFlow::_set_feedback(std::string_view message_key, Color color) {
  feedback_text_ = language_manager_.get_text(message_key);
  feedback_color_ = color;
  // The countdown that ends the feedback starts here. tick() reacts only to a running timer, so
  // feedback_frames must be at least 1.
  feedback_timer_ = options_.feedback_frames;
}

void ChoiceFlow::_advance_after_feedback() {
  // Feedback with no answer behind it returns to the same question; _handle_choice sets the flag
  // when the game should move on.
  if (!pending_advance_) {
    state_ = GameState::Playing;
    return;
  }
  // A false result means the level has no more questions, so what follows closes the level.
  if (level_manager_->next_trial()) {
    _prepare_trial();
    return;
  }
  const LevelInfo info = level_manager_->get_level_info();
  // Stored now as finished text, because the content's score is reset when the next level starts.
  // Four right out of five ends the line with "4 / 5".
  summary_lines_ = {std::string(fixed_text("summary_level_score")) + std::to_string(info.score) +
                    " / " + std::to_string(info.total_questions)};
  if (level_manager_->is_last_level()) {
    state_ = GameState::GameComplete;
    // The last level skips LevelComplete, and the session ends as completed before the player
    // leaves the total screen.
    _finish_session("completed");
  } else {
    state_ = GameState::LevelComplete;
  }
}

void ChoiceFlow::_pointer_pressed(Point pointer_pos) {
  if (state_ == GameState::Menu) {
    _start_new_game();
  } else if (state_ == GameState::Playing) {
    // A press that ends a study step is used up by it, so it can't pick the option whose rectangle
    // happens to lie under the pointer.
    if (!_end_study_step()) {
      for (size_t i = 0; i < option_rects_.size(); ++i) {
        if (option_rects_[i].contains(pointer_pos)) {
          _handle_choice(static_cast<int>(i));
          break;
        }
      }
    }
  } else if (state_ == GameState::LevelComplete) {
    _go_next_level();
  } else if (state_ == GameState::GameComplete || state_ == GameState::License) {
    state_ = GameState::Menu;
  }
}

void ChoiceFlow::_ensure_session_started() {
  // Every level start passes through here, so one session spans all levels of a game and is opened
  // only for the first.
  if (session_.is_open()) return;
  session_.open(language_manager_.get_current_language());
}

void ChoiceFlow::_finish_session(std::string_view status) {
  // Lets several exits call this freely: once the session is closed, a later "stopped" can't
  // replace an earlier "completed".
  if (!session_.is_open()) return;
  session_.close(status);
}

// ---------------------------------------------------------------- frame view

FrameView ChoiceFlow::view() const {
  FrameView v;
  v.state = state_;
  v.language = language_manager_.get_current_language();
  if (in_game()) {
    v.player_name = player_name_;
    v.clear_colours = clear_colours_;
  }
  // Each state fills only the fields its screen needs; the others keep their defaults.
  switch (state_) {
    case GameState::Playing:
    case GameState::Feedback:
      if (const Trial* trial = level_manager_->get_current_trial()) v.trial = *trial;
      v.level_info = level_manager_->get_level_info();
      v.study_phase = study_phase_;
      if (level_study_active() && study_index_ >= 0) {
        v.study_screen = study_screens_[static_cast<size_t>(study_index_)];
      }
      v.study_index = study_index_;
      v.study_count = static_cast<int>(study_screens_.size());
      v.board_rect = board_rect_;
      v.prompt_rect = prompt_rect_;
      v.option_rects = option_rects_;
      v.focus_index = keyboard_focus_index_;
      // The text stays stored after the countdown ends, so the timer and not the text decides
      // whether a toast is shown.
      if (feedback_timer_ > 0) {
        v.toast_text = feedback_text_;
        v.toast_color = feedback_color_;
      }
      break;
    case GameState::LevelComplete:
      v.summary_lines = summary_lines_;
      break;
    case GameState::GameComplete:
      // Built from the running totals over all levels, unlike the level summary, which was saved
      // when its level ended.
      v.game_total_lines = {std::string(fixed_text("summary_game_score")) +
                            std::to_string(total_score_) + " / " + std::to_string(total_trials_)};
      break;
    case GameState::License:
      v.license_scroll_offset = license_scroll_offset_;
      break;
    case GameState::Menu:
      break;
  }
  return v;
}
