// level_content.h: the one seam between the choice engine and a game's
// content. The engine asks its content only these questions, so any member of
// the game family (the rhythm levels here, a picture quiz in the tests) runs on
// the unchanged engine. Calling order: start_level, then per question
// get_current_trial / get_level_info every frame, check_answer once,
// next_trial; at the level's end is_last_level, then next_level and
// start_level(get_current_level()).
#pragma once

#include <vector>

#include "trial.h"

class LevelContent {
 public:
  virtual ~LevelContent() = default;

  // Starts the level with the given 0-based index and builds its questions.
  virtual void start_level(int level_index) = 0;
  // The question on screen; nullptr before the first start_level.
  virtual const Trial* get_current_trial() const = 0;
  // True when option_index is the right answer; counts the level score.
  virtual bool check_answer(int option_index) = 0;
  // Moves to the next question; false when the level has none left.
  virtual bool next_trial() = 0;
  virtual bool is_last_level() const = 0;
  // Moves the level index on by one without starting the level.
  virtual void next_level() = 0;
  virtual LevelInfo get_level_info() const = 0;
  // The readable 0-based index of the current level.
  virtual int get_current_level() const = 0;
  // Level-start study screens; content without them returns nullptr.
  virtual const std::vector<StudyScreen>* get_study_screens() const { return nullptr; }
};
