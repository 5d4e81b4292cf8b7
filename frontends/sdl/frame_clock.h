// frame_clock.h: paces the frame loop to at most a given number of frames per
// second. The game owns one; tests hand in a clock that never waits, or the
// sleeping clock with a fake time source.
#pragma once

#include <cstdint>
#include <functional>

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Waits until the next frame is due, 1/fps seconds after the previous one.
  virtual void tick(int fps) = 0;
  // Waits for the next input event, instead of a frame's time, while the
  // screen cannot change without one; may return early without an event.
  virtual void wait_for_event() = 0;
};

// Where the sleeping clock reads the time and how it waits.
struct FrameTimeSource {
  std::function<std::uint64_t()> now;  // a monotonic counter
  std::uint64_t frequency = 1;         // counter steps per second
  // Sleeps about this many milliseconds; may wake late, never much early.
  std::function<void(std::uint32_t milliseconds)> sleep_ms;
};

// Sleeps until each frame's deadline. The deadlines lie exactly 1/fps apart
// on the counter, counted from where the schedule started, so a sleep that
// wakes late (sleeps are whole milliseconds, rounded up) delays only that
// frame and the loop keeps fps on average; no frame starts before its
// deadline. A frame less than a whole frame late keeps the schedule (the next
// frame is due at its usual deadline); more than a frame late (a stall, a
// suspended machine) starts a fresh schedule, so no burst of short frames
// follows to catch up.
class SdlFrameClock final : public FrameClock {
 public:
  // SDL's high-resolution counter and SDL_Delay.
  SdlFrameClock();
  explicit SdlFrameClock(FrameTimeSource time);
  void tick(int fps) override;
  // SDL's event wait: the process sleeps until the window system has an event.
  void wait_for_event() override;

 private:
  // The counter reading at which frame n of the schedule is due.
  std::uint64_t deadline(std::uint64_t frame) const;
  void restart(std::uint64_t now, int fps);

  FrameTimeSource time_;
  int fps_ = 0;  // 0: no schedule yet
  std::uint64_t origin_ = 0;
  std::uint64_t frame_ = 0;  // frames since origin_, below fps_ + 1
};

// Never waits: for tests and benchmarks that drive frames directly.
class ImmediateFrameClock final : public FrameClock {
 public:
  void tick(int) override { ++ticks; }
  void wait_for_event() override { ++waits; }
  long ticks = 0;
  long waits = 0;
};
