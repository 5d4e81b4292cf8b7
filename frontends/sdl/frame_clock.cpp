// frame_clock.cpp: the sleeping frame clock and its deadline schedule.
#include "frame_clock.h"

#include <SDL.h>

#include <utility>

SdlFrameClock::SdlFrameClock()
    : SdlFrameClock(FrameTimeSource{[] { return std::uint64_t{SDL_GetPerformanceCounter()}; },
                                    SDL_GetPerformanceFrequency(),
                                    [](std::uint32_t ms) { SDL_Delay(ms); }}) {}

SdlFrameClock::SdlFrameClock(FrameTimeSource time) : time_(std::move(time)) {
  if (time_.frequency == 0) time_.frequency = 1;
}

std::uint64_t SdlFrameClock::deadline(std::uint64_t frame) const {
  // Whole seconds are folded into origin_, so frame stays below fps + 2 and
  // the product cannot overflow for any real counter.
  return origin_ + frame * time_.frequency / static_cast<std::uint64_t>(fps_);
}

void SdlFrameClock::restart(std::uint64_t now, int fps) {
  fps_ = fps;
  origin_ = now;
  frame_ = 0;
}

void SdlFrameClock::tick(int fps) {
  if (fps <= 0) return;
  std::uint64_t now = time_.now();
  if (fps != fps_ || now >= deadline(frame_ + 2)) {
    // The first frame, a new rate, or more than a whole frame late: this
    // frame starts now and the schedule counts from here.
    restart(now, fps);
    return;
  }
  const std::uint64_t due = deadline(frame_ + 1);
  const std::uint64_t frequency = time_.frequency;
  while (now < due) {
    // Rounded up to whole milliseconds: waking early would start the frame
    // before its deadline, and the lateness does not carry over to the next.
    const std::uint64_t remaining = due - now;
    time_.sleep_ms(static_cast<std::uint32_t>((remaining * 1000 + frequency - 1) / frequency));
    now = time_.now();
  }
  if (++frame_ == static_cast<std::uint64_t>(fps_)) {
    origin_ += frequency;  // exactly fps frames
    frame_ = 0;
  }
}

void SdlFrameClock::wait_for_event() {
  // Bounded, so a signal that SDL turns into a quit event only at its next
  // pump is still seen within the bound.
  constexpr int kLongestWaitMs = 500;
  SDL_WaitEventTimeout(nullptr, kLongestWaitMs);
  // The next tick starts a fresh schedule: this frame is far past its deadline.
}
