// random_source.h: the one process-wide pseudo-random generator behind every
// chance decision of the rhythm questions (levels.cpp). It starts from an
// unpredictable state; tests reseed it, or build their own, for repeatable runs.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

class RandomSource {
 public:
  // Seeded from the OS entropy source mixed with the clock: every run differs.
  RandomSource();
  explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

  void reseed(std::uint64_t seed) { engine_.seed(seed); }

  // Uniform whole number in [0, n); n must be positive. Unbiased rejection
  // sampling over mt19937_64, so a seed gives the same draws on every platform.
  std::uint64_t below(std::uint64_t n);
  int randrange(int n) { return static_cast<int>(below(static_cast<std::uint64_t>(n))); }

  // Two distinct positions drawn uniformly from [0, n); n must be at least 2.
  std::pair<int, int> two_distinct(int n);

  // One element picked uniformly; the list must not be empty.
  template <typename T>
  const T& choice(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(below(items.size()))];
  }

  // Uniform in-place shuffle (Fisher-Yates).
  template <typename T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[static_cast<std::size_t>(below(i))]);
    }
  }

 private:
  std::mt19937_64 engine_;
};

// The process-wide generator, created unpredictably seeded on first use.
RandomSource& random_source();
// Makes the process-wide generator repeatable from `seed` (tests only).
void reseed_random_source(std::uint64_t seed);
