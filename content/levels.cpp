// levels.cpp: the difficulty table, the rhythm question generator and the
// level manager. LevelManager::start_level builds a level's five trials with
// rhythm::_build_trial; the choice engine reads them through LevelContent.
#include "levels.h"

#include <algorithm>
#include <cstddef>

#include "constants.h"
#include "language.h"

// Turns a level index into a ready set of rhythm questions and keeps the score while they are
// answered. LevelManager::start_level looks up the difficulty row and has _build_trial draw one
// mixed pattern per question, alter copies of it into distractors and shuffle the texts. The
// distractor makers work on beats, while duplicates and the right answer are found by comparing
// rendered text. After start_level, check_answer and next_trial work on the stored list through
// current_trial, so start_level has to run first.
LevelConfig get_level_config(int level_index) {
  if (level_index <= 5) return {4, 1, false};
  if (level_index <= 11) return {5, 2, true};
  if (level_index <= 16) return {6, 2, true};
  return {7, 3, true};
}

namespace rhythm {

const std::string_view PROMPT = fixed_text("rhythm_prompt");

namespace {

const std::vector<Beat> kBothBeats{Beat::kShort, Beat::kLong};

Beat flipped(Beat b) { return b == Beat::kShort ? Beat::kLong : Beat::kShort; }

std::string_view mark(Beat b) { return b == Beat::kShort ? SHORT_MARK : LONG_MARK; }

using Maker = Beats (*)(const Beats&, RandomSource&);

}  // namespace

// Redraws the whole pattern until both kinds occur, which keeps every mixed pattern equally
// likely. With 4 beats only 2 of the 16 possible patterns are rejected, so retries are rare.
Beats _random_beats(int count, RandomSource& rng) {
  // Fewer than two beats can never hold both kinds; don't loop forever.
  if (count < 2) return Beats(static_cast<std::size_t>(std::max(count, 0)), Beat::kShort);
  Beats beats(static_cast<std::size_t>(count));
  for (;;) {
    for (auto& b : beats) b = rng.choice(kBothBeats);
    const bool has_short = std::find(beats.begin(), beats.end(), Beat::kShort) != beats.end();
    const bool has_long = std::find(beats.begin(), beats.end(), Beat::kLong) != beats.end();
    if (has_short && has_long) return beats;
  }
}

std::string _render(const Beats& beats, int groups) {
  const std::size_t n = beats.size();
  // Chunk boundaries: every beat but the last is followed by one space, or by
  // five where a group ends.
  std::vector<bool> group_ends(n, false);
  if (groups > 1) {
    // The size rounds down and the remainder goes to the end: 7 beats in 3 groups give size 2 and
    // ends after beats 2, 4 and 6. The last end would leave one mark alone, so it is dropped and
    // the groups become 2, 2 and 3.
    const std::size_t size = std::max<std::size_t>(1, n / static_cast<std::size_t>(groups));
    for (std::size_t end = size; end < n; end += size) group_ends[end - 1] = true;
    // A last chunk of a single mark joins the chunk before it.
    if (n >= 2 && group_ends[n - 2]) group_ends[n - 2] = false;
  }
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text += mark(beats[i]);
    if (i + 1 < n) text += group_ends[i] ? "     " : " ";
  }
  return text;
}

Beats _one_change(const Beats& beats, RandomSource& rng) {
  Beats result = beats;
  // randrange needs a positive bound, so an empty pattern is returned as it is.
  if (result.empty()) return result;
  auto& b = result[static_cast<std::size_t>(rng.randrange(static_cast<int>(beats.size())))];
  b = flipped(b);
  return result;
}

Beats _two_changes(const Beats& beats, RandomSource& rng) {
  if (beats.size() < 2) return _one_change(beats, rng);
  Beats result = beats;
  // The two positions differ, so the second flip can't undo the first and the result differs from
  // the input in exactly two beats.
  const auto [i, j] = rng.two_distinct(static_cast<int>(beats.size()));
  result[static_cast<std::size_t>(i)] = flipped(result[static_cast<std::size_t>(i)]);
  result[static_cast<std::size_t>(j)] = flipped(result[static_cast<std::size_t>(j)]);
  return result;
}

Beats _swap(const Beats& beats, RandomSource& rng) {
  for (int tries = 0; tries < 12 && beats.size() >= 2; ++tries) {
    // The bound is one less than the size because i + 1 is read as well. Only an unequal pair is
    // swapped, since swapping equal beats would give back the answer itself.
    const auto i = static_cast<std::size_t>(rng.randrange(static_cast<int>(beats.size()) - 1));
    if (beats[i] != beats[i + 1]) {
      Beats result = beats;
      std::swap(result[i], result[i + 1]);
      return result;
    }
  }
  // Reached when 12 draws hit only equal neighbours, or when there are fewer than two beats; a
  // single flip still gives a different pattern.
  return _one_change(beats, rng);
}

Trial make_trial(const std::string& answer_text, std::vector<std::string> options) {
  Trial trial;
  trial.prompt = PROMPT;
  // The position is looked up before options is moved into the trial, because the move leaves the
  // local list unusable for the search.
  const auto it = std::find(options.begin(), options.end(), answer_text);
  trial.correct_index = it == options.end() ? -1 : static_cast<int>(it - options.begin());
  trial.options = std::move(options);
  trial.answer = answer_text;
  trial.study_text = answer_text;
  return trial;
}

Trial _build_trial(const LevelConfig& config, RandomSource& rng) {
  const Beats answer = _random_beats(config.beats, rng);
  const std::string answer_text = _render(answer, config.groups);
  // A swap keeps the number of short and long beats, so subtle distractors can't be told apart by
  // counting, whereas a single flip changes the count by one.
  const std::vector<Maker> makers = config.subtle ? std::vector<Maker>{&_swap, &_one_change}
                                                  : std::vector<Maker>{&_two_changes, &_one_change};
  std::vector<std::string> options{answer_text};
  auto add_new = [&options](std::string text) {
    if (std::find(options.begin(), options.end(), text) == options.end())
      options.push_back(std::move(text));
  };
  const auto wanted = static_cast<std::size_t>(OPTION_COUNT);
  // A draw that repeats an existing option adds nothing but still uses up one of the 60 tries,
  // which keeps this loop bounded.
  for (int draw = 0; draw < 60 && options.size() < wanted; ++draw) {
    const Maker maker = rng.choice(makers);
    add_new(_render(maker(answer, rng), config.groups));
  }
  // Safety net that ordinary play never reaches: fresh random patterns.
  while (options.size() < wanted) add_new(_render(_random_beats(config.beats, rng), config.groups));
  rng.shuffle(options);
  return make_trial(answer_text, std::move(options));
}

}  // namespace rhythm

void LevelManager::start_level(int level_index) {
  current_level = level_index;
  current_trial_index = 0;
  score = 0;
  const LevelConfig config = get_level_config(level_index);
  std::vector<Trial> built;
  built.reserve(static_cast<std::size_t>(TRIALS_PER_LEVEL));
  for (int i = 0; i < TRIALS_PER_LEVEL; ++i) built.push_back(rhythm::_build_trial(config, *rng_));
  trials = std::move(built);
  // Set only after the new list is in place: replacing trials destroys the old questions, and a
  // pointer kept from the previous level would dangle.
  current_trial = trials.empty() ? nullptr : &trials.front();
}

// Repeated right answers would each add a point; ChoiceFlow prevents that by leaving the Playing
// state after the first choice.
bool LevelManager::check_answer(int option_index) {
  if (current_trial == nullptr || option_index != current_trial->correct_index) return false;
  ++score;
  return true;
}

// At the end of the list the index moves one past it, but current_trial stays on the last
// question, so it can still be read.
bool LevelManager::next_trial() {
  ++current_trial_index;
  if (current_trial_index >= 0 && static_cast<std::size_t>(current_trial_index) < trials.size()) {
    current_trial = &trials[static_cast<std::size_t>(current_trial_index)];
    return true;
  }
  return false;
}

bool LevelManager::is_last_level() const { return current_level >= TOTAL_LEVELS - 1; }

LevelInfo LevelManager::get_level_info() const {
  return {current_level + 1, current_trial_index + 1, static_cast<int>(trials.size()), score};
}

int LevelManager::get_total_levels() const { return TOTAL_LEVELS; }
