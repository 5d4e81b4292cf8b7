// fuzz_input.h: what the fuzz targets share: a check that aborts (so
// libFuzzer records the input) and a reader that takes values from the front
// of the input, every value past its end reading as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

inline void check(bool ok) {
  if (!ok) std::abort();
}

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  int integer() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return static_cast<int>(v);
  }
  double number() {
    std::uint8_t raw[sizeof(double)] = {};
    for (auto& b : raw) b = byte();
    double value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }
  // A number that is present when bit `bit` of `presence` is set.
  std::optional<double> maybe(unsigned presence, int bit) {
    const double value = number();
    if ((presence >> bit & 1U) == 0) return std::nullopt;
    return value;
  }
};
