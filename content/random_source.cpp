// random_source.cpp: seeding and the bounded draws of the process-wide
// generator used by the rhythm question generator (levels.cpp).
#include "random_source.h"

#include <array>
#include <chrono>

namespace {

std::mt19937_64 unpredictable_engine() {
  const auto now = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  std::array<std::uint32_t, 6> words{};
  try {
    std::random_device device;
    for (auto& w : words) w = device();
  } catch (...) {
    // No entropy source on this platform: the clock alone still varies per run.
  }
  words[4] ^= static_cast<std::uint32_t>(now);
  words[5] ^= static_cast<std::uint32_t>(now >> 32);
  std::seed_seq seq(words.begin(), words.end());
  return std::mt19937_64(seq);
}

}  // namespace

RandomSource::RandomSource() : engine_(unpredictable_engine()) {}

std::uint64_t RandomSource::below(std::uint64_t n) {
  // Values below `threshold` would make the low residues more likely; the
  // accepted range is an exact multiple of n. (2^64 - n) % n == 2^64 % n.
  const std::uint64_t threshold = (0 - n) % n;
  for (;;) {
    const std::uint64_t x = engine_();
    if (x >= threshold) return x % n;
  }
}

std::pair<int, int> RandomSource::two_distinct(int n) {
  const int first = randrange(n);
  int second = randrange(n - 1);
  if (second >= first) ++second;
  return {first, second};
}

RandomSource& random_source() {
  static RandomSource source;
  return source;
}

void reseed_random_source(std::uint64_t seed) { random_source().reseed(seed); }
