// levels_test.cpp: the difficulty table and LevelManager as the choice engine
// drives it: level starts, answers, question steps, level steps and the
// progress record, including the states before the first level and after the last question.
#include "levels.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "constants.h"
#include "level_content.h"
#include "random_source.h"

namespace {

static_assert(!std::is_copy_constructible_v<LevelManager>);
static_assert(!std::is_copy_assignable_v<LevelManager>);

std::size_t code_points(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

TEST(LevelConfigTable, RowsByLevelIndex) {
  const LevelConfig first{4, 1, false};
  const LevelConfig second{5, 2, true};
  const LevelConfig third{6, 2, true};
  const LevelConfig last{7, 3, true};
  const std::vector<std::pair<int, LevelConfig>> cases = {
      {-100, first}, {-1, first}, {0, first}, {5, first}, {6, second}, {11, second},
      {12, third},   {16, third}, {17, last}, {19, last}, {20, last},  {1000, last},
  };
  for (const auto& [index, expected] : cases) {
    EXPECT_EQ(get_level_config(index), expected) << "level index " << index;
  }
}

TEST(LevelManagerTest, BeforeTheFirstLevel) {
  LevelManager levels;
  EXPECT_EQ(levels.get_current_trial(), nullptr);
  EXPECT_EQ(levels.get_level_info(), (LevelInfo{1, 1, 0, 0}));
  EXPECT_FALSE(levels.check_answer(0));  // no trial yet: no crash, no point
  EXPECT_EQ(levels.score, 0);
  EXPECT_FALSE(levels.next_trial());
  EXPECT_EQ(levels.get_current_trial(), nullptr);
  EXPECT_FALSE(levels.is_last_level());
  EXPECT_EQ(levels.get_total_levels(), 20);
}

TEST(LevelManagerTest, StartLevelBuildsFiveTrialsOfTheLevelsDifficulty) {
  // Answer text lengths in code points for 4/1, 5/2, 6/2 and 7/3 beats/groups.
  const std::vector<std::pair<int, std::size_t>> cases = {{0, 7},   {5, 7},   {6, 13},  {11, 13},
                                                          {12, 15}, {16, 15}, {17, 21}, {19, 21}};
  LevelManager levels;
  for (const auto& [index, length] : cases) {
    levels.start_level(index);
    ASSERT_EQ(levels.trials.size(), 5u);
    EXPECT_EQ(levels.current_level, index);
    EXPECT_EQ(levels.get_current_level(), index);
    EXPECT_EQ(levels.get_current_trial(), &levels.trials[0]);
    EXPECT_EQ(levels.get_level_info(), (LevelInfo{index + 1, 1, 5, 0}));
    for (const Trial& t : levels.trials) {
      EXPECT_EQ(code_points(t.answer), length) << "level index " << index;
      EXPECT_EQ(t.options.size(), 4u);
    }
  }
}

TEST(LevelManagerTest, PlayingALevelThroughToItsEnd) {
  LevelManager levels;
  levels.start_level(3);
  // Right on questions 1, 2 and 4; wrong on 3 and 5.
  const std::vector<bool> right = {true, true, false, true, false};
  for (int q = 0; q < 5; ++q) {
    const Trial* trial = levels.get_current_trial();
    ASSERT_EQ(trial, &levels.trials[static_cast<std::size_t>(q)]);
    const int pick =
        right[static_cast<std::size_t>(q)] ? trial->correct_index : (trial->correct_index + 1) % 4;
    const int before = levels.score;
    EXPECT_EQ(levels.check_answer(pick), right[static_cast<std::size_t>(q)]);
    EXPECT_EQ(levels.score, before + (right[static_cast<std::size_t>(q)] ? 1 : 0));
    EXPECT_EQ(levels.get_level_info().question, q + 1);  // answering does not move on
    EXPECT_EQ(levels.next_trial(), q < 4);
  }
  // After the last question: one past the end, still showing the fifth trial.
  EXPECT_EQ(levels.get_level_info(), (LevelInfo{4, 6, 5, 3}));
  EXPECT_EQ(levels.get_current_trial(), &levels.trials[4]);
  EXPECT_FALSE(levels.check_answer(-1));
  EXPECT_FALSE(levels.check_answer(4));
}

TEST(LevelManagerTest, AllRightScoresFiveAndANewLevelStartsAfresh) {
  LevelManager levels;
  levels.start_level(0);
  do {
    EXPECT_TRUE(levels.check_answer(levels.get_current_trial()->correct_index));
  } while (levels.next_trial());
  EXPECT_EQ(levels.score, TRIALS_PER_LEVEL);

  const std::vector<Trial> old_trials = levels.trials;
  levels.next_level();
  // next_level only moves the index; the finished level stays until started.
  EXPECT_EQ(levels.current_level, 1);
  EXPECT_EQ(levels.current_trial_index, 5);
  EXPECT_EQ(levels.score, 5);
  EXPECT_EQ(levels.trials.size(), 5u);

  levels.start_level(levels.get_current_level());
  EXPECT_EQ(levels.get_level_info(), (LevelInfo{2, 1, 5, 0}));
  EXPECT_EQ(levels.get_current_trial(), &levels.trials[0]);
  // The new trial list is a fresh draw, not the old one reused.
  bool any_differs = false;
  for (std::size_t i = 0; i < 5; ++i)
    any_differs |= levels.trials[i].options != old_trials[i].options;
  EXPECT_TRUE(any_differs);
}

TEST(LevelManagerTest, LastLevelAndUnboundedNextLevel) {
  LevelManager levels;
  const std::vector<std::pair<int, bool>> cases = {{0, false}, {18, false}, {19, true}, {25, true}};
  for (const auto& [index, last] : cases) {
    levels.current_level = index;
    EXPECT_EQ(levels.is_last_level(), last) << "level index " << index;
  }
  levels.current_level = 19;
  levels.next_level();
  EXPECT_EQ(levels.current_level, 20);
}

TEST(LevelManagerTest, WorksThroughTheEngineInterface) {
  LevelManager manager;
  LevelContent& content = manager;
  EXPECT_EQ(content.get_study_screens(), nullptr);
  content.start_level(7);
  EXPECT_EQ(content.get_current_level(), 7);
  ASSERT_NE(content.get_current_trial(), nullptr);
  EXPECT_TRUE(content.check_answer(content.get_current_trial()->correct_index));
  EXPECT_EQ(content.get_level_info(), (LevelInfo{8, 1, 5, 1}));
}

TEST(LevelManagerTest, ReseedingTheSharedSourceRepeatsALevel) {
  LevelManager a;
  LevelManager b;
  reseed_random_source(42);
  a.start_level(12);
  reseed_random_source(42);
  b.start_level(12);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(a.trials[i].options, b.trials[i].options);
    EXPECT_EQ(a.trials[i].correct_index, b.trials[i].correct_index);
  }
}

}  // namespace

namespace {

TEST(LevelManagerTest, AGivenSourceMakesLevelsRepeatableWhateverElseDraws) {
  RandomSource first(7);
  RandomSource second(7);
  LevelManager a(first);
  LevelManager b(second);
  a.start_level(15);
  // Draws from the shared source, or from another game's, between the two
  // must not change what a game with its own source asks.
  for (int i = 0; i < 100; ++i) random_source().below(1000);
  LevelManager other;
  other.start_level(15);
  b.start_level(15);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(a.trials[i].options, b.trials[i].options);
    EXPECT_EQ(a.trials[i].correct_index, b.trials[i].correct_index);
  }
  // And the source is really used: another seed asks other questions.
  RandomSource third(8);
  LevelManager c(third);
  c.start_level(15);
  bool differs = false;
  for (std::size_t i = 0; i < 5; ++i)
    differs = differs || c.trials[i].options != a.trials[i].options;
  EXPECT_TRUE(differs);
}

}  // namespace
