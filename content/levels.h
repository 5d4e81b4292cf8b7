// levels.h: the rhythm content. The difficulty table (get_level_config), the
// question generator (namespace rhythm) and LevelManager, the LevelContent that
// the choice engine drives level by level and question by question.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "level_content.h"
#include "random_source.h"
#include "trial.h"

// The difficulty of one level's questions.
struct LevelConfig {
  int beats = 4;        // beats in every pattern of the level
  int groups = 1;       // groups the pattern text is split into; 1 = no split
  bool subtle = false;  // distractors: swap-or-flip (true), two-flips-or-flip (false)
  friend bool operator==(const LevelConfig&, const LevelConfig&) = default;
};

// The row of the difficulty table for a 0-based level index; indexes below 0
// get the first row, indexes above 16 the last.
LevelConfig get_level_config(int level_index);

namespace rhythm {

enum class Beat { kShort, kLong };
using Beats = std::vector<Beat>;

// The question every rhythm trial asks.
extern const std::string_view PROMPT;

// A random pattern of `count` (>= 2) beats holding both kinds of beat.
Beats _random_beats(int count, RandomSource& rng = random_source());
// The pattern text: marks one space apart, groups five spaces apart.
std::string _render(const Beats& beats, int groups);
// Distractor makers; each returns a new list and leaves its input unchanged.
Beats _one_change(const Beats& beats, RandomSource& rng = random_source());
Beats _two_changes(const Beats& beats, RandomSource& rng = random_source());
Beats _swap(const Beats& beats, RandomSource& rng = random_source());
// One question: the answer and three distinct distractors, shuffled.
Trial _build_trial(const LevelConfig& config, RandomSource& rng = random_source());
// The trial for an answer text and the final option list; correct_index is the
// answer's position in `options` (-1 if it is missing, which the generator never
// produces).
Trial make_trial(const std::string& answer_text, std::vector<std::string> options);

}  // namespace rhythm

// The level state of one game. Holds a pointer into its own trial list, so it
// is neither copyable nor movable. Its questions are drawn from the random
// source it is given (the process-wide one unless a caller wants its own, as
// two games played side by side from one seed do); the source must outlive it.
class LevelManager final : public LevelContent {
 public:
  explicit LevelManager(RandomSource& rng = random_source()) : rng_(&rng) {}
  LevelManager(const LevelManager&) = delete;
  LevelManager& operator=(const LevelManager&) = delete;

  void start_level(int level_index) override;
  const Trial* get_current_trial() const override { return current_trial; }
  bool check_answer(int option_index) override;
  bool next_trial() override;
  bool is_last_level() const override;
  void next_level() override { ++current_level; }
  LevelInfo get_level_info() const override;
  int get_current_level() const override { return current_level; }
  int get_total_levels() const;

  int current_level = 0;                 // 0-based; the player sees it plus 1
  int current_trial_index = 0;           // 0-based index into `trials`
  int score = 0;                         // right answers in the current level
  std::vector<Trial> trials;             // the current level's questions
  const Trial* current_trial = nullptr;  // the question on screen, or nullptr

 private:
  RandomSource* rng_;
};
