// picture_quiz_content.h: a second, test-only member of the game family: a
// small picture quiz whose levels may open with study screens and whose
// questions use picture rows, single pictures and picture options. It runs on
// the unchanged choice engine through the LevelContent seam.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "level_content.h"
#include "trial.h"

struct PictureLevel {
  std::vector<StudyScreen> study_screens;  // may be empty
  std::vector<Trial> trials;               // at least one
};

class PictureQuiz final : public LevelContent {
 public:
  explicit PictureQuiz(std::vector<PictureLevel> levels) : levels_(std::move(levels)) {}

  void start_level(int level_index) override {
    level_ = std::clamp(level_index, 0, static_cast<int>(levels_.size()) - 1);
    trial_ = 0;
    score_ = 0;
    started_ = true;
  }
  const Trial* get_current_trial() const override {
    if (!started_) return nullptr;
    return &current().trials[static_cast<size_t>(trial_)];
  }
  bool check_answer(int option_index) override {
    const bool right =
        get_current_trial() != nullptr && option_index == get_current_trial()->correct_index;
    if (right) ++score_;
    return right;
  }
  bool next_trial() override {
    if (trial_ + 1 >= static_cast<int>(current().trials.size())) return false;
    ++trial_;
    return true;
  }
  bool is_last_level() const override { return level_ + 1 >= static_cast<int>(levels_.size()); }
  void next_level() override { ++level_; }
  LevelInfo get_level_info() const override {
    return {level_ + 1, trial_ + 1, static_cast<int>(current().trials.size()), score_};
  }
  int get_current_level() const override { return level_; }
  const std::vector<StudyScreen>* get_study_screens() const override {
    // A level without study screens offers none, as content without the
    // feature would.
    if (!started_ || current().study_screens.empty()) return nullptr;
    return &current().study_screens;
  }

 private:
  const PictureLevel& current() const { return levels_[static_cast<size_t>(level_)]; }

  std::vector<PictureLevel> levels_;
  int level_ = 0;
  int trial_ = 0;
  int score_ = 0;
  bool started_ = false;
};

// A text-free question with four options, its right answer first.
inline Trial picture_trial(std::string prompt) {
  Trial t;
  t.prompt = std::move(prompt);
  t.options = {"A", "B", "C", "D"};
  t.correct_index = 0;
  t.answer = "A";
  return t;
}
