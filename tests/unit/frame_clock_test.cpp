// The sleeping frame clock's schedule, on a fake counter whose sleeps last
// whole milliseconds plus a chosen oversleep, like a real scheduler's.
#include "frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kNs = 1'000'000'000;  // counter steps per second, as SDL's on Linux
constexpr std::uint64_t kMs = 1'000'000;

struct FakeTime {
  std::uint64_t now = 5 * kNs;  // a counter that did not start at zero
  std::uint64_t oversleep = 0;  // added to every sleep
  int sleeps = 0;

  FrameTimeSource source() {
    return {[this] { return now; }, kNs,
            [this](std::uint32_t ms) {
              ++sleeps;
              now += ms * kMs + oversleep;
            }};
  }
};

// When frame k after the schedule began at `origin` is due: k/60 s later.
std::uint64_t due(std::uint64_t origin, std::uint64_t k) { return origin + k * kNs / 60; }

TEST(FrameClock, FramesStartOnDeadlinesExactlyOneSixtiethApart) {
  struct Case {
    std::string name;
    std::uint64_t work;       // each frame's own time before it ticks
    std::uint64_t oversleep;  // each sleep's lateness beyond its whole milliseconds
  };
  const std::vector<Case> cases = {
      {"an empty loop", 0, 0},
      {"some work", 5 * kMs, 0},
      {"work of no whole milliseconds, late-waking sleeps", 3'300'000, 400'000},
      {"heavy work, waking almost a millisecond late", 12 * kMs, 900'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTime time;
    time.oversleep = c.oversleep;
    SdlFrameClock clock(time.source());
    clock.tick(60);  // the first frame starts the schedule at once
    EXPECT_EQ(time.sleeps, 0);
    const std::uint64_t origin = time.now;
    // A minute of frames: deadlines stay exact however the sleeps round.
    for (std::uint64_t k = 1; k <= 3600; ++k) {
      time.now += c.work;
      clock.tick(60);
      ASSERT_GE(time.now, due(origin, k)) << "frame " << k << " started before its deadline";
      // Never later than one sleep's rounding and oversleep: lateness does
      // not add up from frame to frame.
      ASSERT_LT(time.now, due(origin, k) + kMs + c.oversleep) << "frame " << k;
    }
  }
}

TEST(FrameClock, AFrameLessThanAFrameLateKeepsTheSchedule) {
  FakeTime time;
  SdlFrameClock clock(time.source());
  clock.tick(60);
  const std::uint64_t origin = time.now;
  clock.tick(60);
  time.now += 25 * kMs;  // frame 1 runs 25 ms: frame 2 is 8.3 ms late
  const int sleeps_before = time.sleeps;
  const std::uint64_t late = time.now;
  clock.tick(60);
  EXPECT_EQ(time.sleeps, sleeps_before);  // starts at once
  EXPECT_EQ(time.now, late);
  clock.tick(60);  // frame 3 is due at its usual deadline, not 1/60 s after frame 2
  EXPECT_GE(time.now, due(origin, 3));
  EXPECT_LT(time.now, due(origin, 3) + kMs);
}

TEST(FrameClock, AStallStartsAFreshScheduleWithoutABurst) {
  FakeTime time;
  SdlFrameClock clock(time.source());
  clock.tick(60);
  clock.tick(60);
  time.now += 100 * kMs;  // six frames' worth of stall
  const std::uint64_t restart = time.now;
  clock.tick(60);
  EXPECT_EQ(time.now, restart);  // the late frame starts at once...
  std::uint64_t previous = restart;
  for (std::uint64_t k = 1; k <= 10; ++k) {
    clock.tick(60);
    // ...and the ones after it are due 1/60 s apart, counted from the
    // restart: no short frames to catch up (only a sleep's rounding apart).
    EXPECT_GT(time.now - previous, kNs / 60 - kMs) << "frame " << k;
    EXPECT_GE(time.now, due(restart, k));
    EXPECT_LT(time.now, due(restart, k) + kMs);
    previous = time.now;
  }
}

TEST(FrameClock, ANewRateStartsAFreshScheduleAndNoRateNeverWaits) {
  FakeTime time;
  SdlFrameClock clock(time.source());
  clock.tick(0);
  clock.tick(-5);
  EXPECT_EQ(time.sleeps, 0);
  clock.tick(60);
  clock.tick(60);
  clock.tick(30);  // starts at once, then frames are 1/30 s apart
  const std::uint64_t origin = time.now;
  clock.tick(30);
  EXPECT_GE(time.now, origin + kNs / 30);
  EXPECT_LT(time.now, origin + kNs / 30 + kMs);
}

}  // namespace
