// rhythm_patterns_test.cpp: the rhythm question generator (pattern texts,
// distractor makers, whole trials) and the random source it draws from. All
// runs use fixed seeds, so a failure reproduces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "constants.h"
#include "levels.h"
#include "random_source.h"

namespace {

using rhythm::Beat;
using rhythm::Beats;
constexpr Beat S = Beat::kShort;
constexpr Beat L = Beat::kLong;

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::size_t code_points(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Reads a pattern text back into beats; fails the test on any other character.
Beats parse(const std::string& text) {
  Beats beats;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
    } else if (text.compare(i, SHORT_MARK.size(), SHORT_MARK) == 0) {
      beats.push_back(S);
      i += SHORT_MARK.size();
    } else if (text.compare(i, LONG_MARK.size(), LONG_MARK) == 0) {
      beats.push_back(L);
      i += LONG_MARK.size();
    } else {
      ADD_FAILURE() << "unexpected byte in pattern text: " << text;
      break;
    }
  }
  return beats;
}

std::vector<std::size_t> differing_positions(const Beats& a, const Beats& b) {
  std::vector<std::size_t> diff;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) diff.push_back(i);
  }
  return diff;
}

bool is_adjacent_swap(const Beats& answer, const Beats& other) {
  const auto diff = differing_positions(answer, other);
  return diff.size() == 2 && diff[1] == diff[0] + 1 && answer[diff[0]] == other[diff[1]] &&
         answer[diff[1]] == other[diff[0]];
}

// --- Rendering ---------------------------------------------------------------

TEST(RhythmRender, ShapesOfTheDifficultyTable) {
  struct Case {
    Beats beats;
    int groups;
    const char8_t* expected;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {{S, L, L, S}, 1, u8"\u25CF \u2501 \u2501 \u25CF", 7},
      {{S, L, L, S, L}, 2, u8"\u25CF \u2501     \u2501 \u25CF \u2501", 13},
      {{L, L, S, S, L, S}, 2, u8"\u2501 \u2501 \u25CF     \u25CF \u2501 \u25CF", 15},
      {{S, S, L, L, S, L, S}, 3, u8"\u25CF \u25CF     \u2501 \u2501     \u25CF \u2501 \u25CF", 21},
  };
  for (const auto& c : cases) {
    const std::string text = rhythm::_render(c.beats, c.groups);
    EXPECT_EQ(text, utf8(c.expected)) << c.beats.size() << " beats";
    EXPECT_EQ(code_points(text), c.length) << c.beats.size() << " beats";
  }
}

TEST(RhythmRender, SplitRules) {
  struct Case {
    Beats beats;
    int groups;
    const char8_t* expected;
  };
  const std::vector<Case> cases = {
      // Zero or one group: no wide gap.
      {{S, L, S}, 0, u8"\u25CF \u2501 \u25CF"},
      // Chunks of max(1, 3 / 2) = 1 give 1, 1, 1; the lone last mark joins its neighbour.
      {{S, L, S}, 2, u8"\u25CF     \u2501 \u25CF"},
      // More groups than beats: chunks of one, the last merged.
      {{L, S, L}, 5, u8"\u2501     \u25CF \u2501"},
      // Eight beats in three groups: chunks of 2 are cut on, with no single-mark tail.
      {{S, S, L, L, S, S, L, L},
       3,
       u8"\u25CF \u25CF     \u2501 \u2501     \u25CF \u25CF     \u2501 \u2501"},
      // A single beat never splits.
      {{L}, 3, u8"\u2501"},
      {{}, 2, u8""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rhythm::_render(c.beats, c.groups), utf8(c.expected))
        << c.beats.size() << " beats in " << c.groups << " groups";
  }
}

// --- Random patterns and distractor makers -----------------------------------

TEST(RhythmPatterns, RandomBeatsHoldBothKindsAndCoverEveryPattern) {
  RandomSource rng(11);
  std::set<Beats> seen;
  for (int i = 0; i < 3000; ++i) {
    const Beats beats = rhythm::_random_beats(4, rng);
    ASSERT_EQ(beats.size(), 4u);
    ASSERT_NE(std::ranges::count(beats, S), 0);
    ASSERT_NE(std::ranges::count(beats, L), 0);
    seen.insert(beats);
  }
  EXPECT_EQ(seen.size(), 14u);  // all 16 patterns but the two of one kind only
}

TEST(RhythmPatterns, OneChangeFlipsExactlyOneBeatAnywhere) {
  RandomSource rng(12);
  const Beats input{S, L, L, S, L};
  std::set<std::size_t> positions;
  for (int i = 0; i < 500; ++i) {
    const Beats out = rhythm::_one_change(input, rng);
    const auto diff = differing_positions(input, out);
    ASSERT_EQ(out.size(), input.size());
    ASSERT_EQ(diff.size(), 1u);
    positions.insert(diff[0]);
  }
  EXPECT_EQ(positions.size(), input.size());
  EXPECT_EQ(input, (Beats{S, L, L, S, L}));
}

TEST(RhythmPatterns, TwoChangesFlipTwoDistinctBeatsIncludingNeighbours) {
  RandomSource rng(13);
  const Beats input{S, S, L, S};
  std::set<std::pair<std::size_t, std::size_t>> pairs;
  for (int i = 0; i < 1000; ++i) {
    const auto diff = differing_positions(input, rhythm::_two_changes(input, rng));
    ASSERT_EQ(diff.size(), 2u);
    pairs.insert({diff[0], diff[1]});
  }
  EXPECT_EQ(pairs.size(), 6u);  // every pair of 4 positions, neighbours included
  EXPECT_TRUE(pairs.contains({0, 1}));
  EXPECT_EQ(input, (Beats{S, S, L, S}));
}

TEST(RhythmPatterns, SwapFindsTheOnlyUnequalNeighboursOrFallsBackToOneFlip) {
  const Beats input{S, S, S, S, L};
  int swaps = 0;
  int flips = 0;
  for (std::uint64_t seed = 0; seed < 2000; ++seed) {
    RandomSource rng(seed);
    const Beats out = rhythm::_swap(input, rng);
    if (out == Beats{S, S, S, L, S}) {
      ++swaps;
    } else {
      ASSERT_EQ(differing_positions(input, out).size(), 1u) << "seed " << seed;
      ++flips;
    }
  }
  // Each try hits the pair with chance 1/4, so all 12 miss about 3 % of the time.
  EXPECT_GT(swaps, 1850);
  EXPECT_GT(flips, 0);
  EXPECT_EQ(input, (Beats{S, S, S, S, L}));
}

TEST(RhythmPatterns, SwapKeepsTheCountsOfEachKind) {
  RandomSource rng(14);
  const Beats input{L, S, L, L, S, S, L};
  for (int i = 0; i < 500; ++i) {
    const Beats out = rhythm::_swap(input, rng);
    if (!is_adjacent_swap(input, out)) {
      ASSERT_EQ(differing_positions(input, out).size(), 1u);
    } else {
      ASSERT_EQ(std::ranges::count(out, S), std::ranges::count(input, S));
    }
  }
}

// --- Whole trials ----------------------------------------------------------------

TEST(RhythmTrials, MakeTrialLooksUpTheAnswer) {
  const Trial t = rhythm::make_trial("b", {"a", "c", "b", "d"});
  EXPECT_EQ(t.correct_index, 2);
  EXPECT_EQ(t.answer, "b");
  EXPECT_EQ(t.study_text, "b");
  EXPECT_EQ(t.options, (std::vector<std::string>{"a", "c", "b", "d"}));
  EXPECT_TRUE(t.image.empty());
  EXPECT_EQ(rhythm::make_trial("x", {"a", "b"}).correct_index, -1);
}

TEST(RhythmTrials, GeneratedTrialsHoldTheirPropertiesAtEveryDifficulty) {
  const std::string prompt = utf8(u8"\uC774 \uB9AC\uB4EC\uACFC \uAC19\uC740 \uAC83\uC740?");
  for (int level : {0, 6, 12, 17}) {
    const LevelConfig config = get_level_config(level);
    RandomSource rng(100 + static_cast<std::uint64_t>(level));
    int swap_distractors = 0;
    for (int i = 0; i < 500; ++i) {
      const Trial t = rhythm::_build_trial(config, rng);
      SCOPED_TRACE("level " + std::to_string(level) + ", answer " + t.answer);
      ASSERT_EQ(t.options.size(), 4u);
      ASSERT_GE(t.correct_index, 0);
      ASSERT_LT(t.correct_index, 4);
      EXPECT_EQ(t.options[static_cast<std::size_t>(t.correct_index)], t.answer);
      EXPECT_EQ(std::ranges::count(t.options, t.answer), 1);
      EXPECT_EQ(std::set<std::string>(t.options.begin(), t.options.end()).size(), 4u);
      EXPECT_EQ(t.study_text, t.answer);
      EXPECT_EQ(t.prompt, prompt);
      EXPECT_TRUE(t.image.empty());
      EXPECT_TRUE(t.images.empty() && t.option_images.empty());

      const Beats answer = parse(t.answer);
      ASSERT_EQ(answer.size(), static_cast<std::size_t>(config.beats));
      EXPECT_EQ(rhythm::_render(answer, config.groups), t.answer);
      EXPECT_NE(std::ranges::count(answer, S), 0);
      EXPECT_NE(std::ranges::count(answer, L), 0);
      for (const auto& option : t.options) {
        if (option == t.answer) continue;
        const Beats beats = parse(option);
        EXPECT_EQ(rhythm::_render(beats, config.groups), option);
        const std::size_t flips = differing_positions(answer, beats).size();
        if (config.subtle) {
          const bool swap = is_adjacent_swap(answer, beats);
          swap_distractors += swap;
          EXPECT_TRUE(flips == 1 || swap) << option;
        } else {
          EXPECT_TRUE(flips == 1 || flips == 2) << option;
        }
      }
    }
    if (config.subtle) {
      EXPECT_GT(swap_distractors, 0) << "level " << level;
    }
  }
}

TEST(RhythmTrials, AnswerPositionIsUniform) {
  RandomSource rng(2024);
  constexpr int kTrials = 4000;
  std::array<int, 4> counts{};
  for (int i = 0; i < kTrials; ++i) {
    const LevelConfig config = get_level_config(i % 20);
    ++counts[static_cast<std::size_t>(rhythm::_build_trial(config, rng).correct_index)];
  }
  double chi_square = 0;
  for (int c : counts) chi_square += (c - kTrials / 4.0) * (c - kTrials / 4.0) / (kTrials / 4.0);
  // 16.27 is the 0.1 % tail of the chi-square distribution with 3 degrees of freedom.
  EXPECT_LT(chi_square, 16.27) << counts[0] << " " << counts[1] << " " << counts[2] << " "
                               << counts[3];
}

TEST(RhythmTrials, PrintsOneSampleTrialPerDifficultyRow) {
  RandomSource rng(7);
  for (int level : {0, 6, 12, 17}) {
    const Trial t = rhythm::_build_trial(get_level_config(level), rng);
    std::cout << "level " << level + 1 << ": " << t.prompt << "\n  study: " << t.study_text << "\n";
    for (std::size_t i = 0; i < t.options.size(); ++i) {
      std::cout << "  " << i + 1 << ") " << t.options[i]
                << (static_cast<int>(i) == t.correct_index ? "   <- answer" : "") << "\n";
    }
    EXPECT_EQ(t.options.size(), 4u);
  }
}

// --- Random source ---------------------------------------------------------------

TEST(RandomSourceTest, SeededRunsRepeatAndUnseededRunsDiffer) {
  RandomSource a(99);
  RandomSource b(99);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(a.below(1000003), b.below(1000003));
  // Two unpredictably seeded generators agree on 4 draws of 2^62 with chance ~2^-248.
  RandomSource c;
  RandomSource d;
  bool differ = false;
  for (int i = 0; i < 4; ++i) differ |= c.below(1ULL << 62) != d.below(1ULL << 62);
  EXPECT_TRUE(differ);
}

TEST(RandomSourceTest, BoundedDrawIsTheStandardEngineReduced) {
  // mt19937_64's output is fixed by the standard; the bounded draw reduces it
  // without any standard library's own distributions, so a seed means the same on every
  // platform. For n = 6 only outputs below 4 are rejected, which never happens here.
  RandomSource rng(5);
  std::mt19937_64 mirror(5);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(rng.below(6), mirror() % 6);
}

TEST(RandomSourceTest, DrawsStayInRangeAndReachEveryValue) {
  RandomSource rng(3);
  std::map<int, int> below5;
  std::set<std::pair<int, int>> pairs;
  for (int i = 0; i < 2000; ++i) {
    const int v = rng.randrange(5);
    ASSERT_TRUE(v >= 0 && v < 5);
    ++below5[v];
    const auto [x, y] = rng.two_distinct(3);
    ASSERT_NE(x, y);
    ASSERT_TRUE(x >= 0 && x < 3 && y >= 0 && y < 3);
    pairs.insert({x, y});
  }
  EXPECT_EQ(below5.size(), 5u);
  EXPECT_EQ(pairs.size(), 6u);  // every ordered pair of distinct positions
  EXPECT_EQ(rng.randrange(1), 0);

  std::vector<int> items{1, 2, 3, 4, 5};
  std::set<std::vector<int>> orders;
  for (int i = 0; i < 2000; ++i) {
    rng.shuffle(items);
    std::vector<int> sorted = items;
    std::ranges::sort(sorted);
    ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5}));
    orders.insert(items);
  }
  EXPECT_EQ(orders.size(), 120u);
}

}  // namespace
