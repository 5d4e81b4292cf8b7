// trial.h: the records a game's content hands to the choice engine: one
// question (Trial), the progress record (LevelInfo) and a level-start study
// screen (StudyScreen). Plain values; optional fields are empty when absent.
#pragma once

#include <string>
#include <vector>

struct Trial {
  std::string prompt;                      // may be empty for a picture question
  std::vector<std::string> options;        // option texts, in display order
  int correct_index = 0;                   // index of the right option
  std::string answer;                      // the right option's text
  std::string image;                       // icon file name, or empty
  std::string study_text;                  // shown before the options, or empty
  std::vector<std::string> images;         // icons in a row on the board, or empty
  std::vector<std::string> option_images;  // one icon per option, or empty
  friend bool operator==(const Trial&, const Trial&) = default;
};

struct LevelInfo {
  int level = 1;            // 1-based level number
  int question = 1;         // 1-based question number within the level
  int total_questions = 0;  // questions in the level
  int score = 0;            // correct answers in this level
  friend bool operator==(const LevelInfo&, const LevelInfo&) = default;
};

struct StudyScreen {
  std::string title;
  std::string image;
  std::vector<std::string> lines;
  friend bool operator==(const StudyScreen&, const StudyScreen&) = default;
};
