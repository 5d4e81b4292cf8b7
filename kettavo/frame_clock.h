// frame_clock.h: paces the frame loop to at most a given number of frames per
// second. The game owns one; tests hand in a clock that never waits.
#pragma once

#include <cstdint>

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Waits until 1/fps seconds have passed since the previous tick.
  virtual void tick(int fps) = 0;
};

// Sleeps on SDL's high-resolution counter; a late frame does not make the
// next one shorter, so the loop never runs faster than fps.
class SdlFrameClock final : public FrameClock {
 public:
  void tick(int fps) override;

 private:
  std::uint64_t last_ = 0;
};

// Never waits: for tests and benchmarks that drive frames directly.
class ImmediateFrameClock final : public FrameClock {
 public:
  void tick(int) override { ++ticks; }
  long ticks = 0;
};
