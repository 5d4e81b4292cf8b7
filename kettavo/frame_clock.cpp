// frame_clock.cpp: the sleeping frame clock.
#include "frame_clock.h"

#include <SDL.h>

void SdlFrameClock::tick(int fps) {
  if (fps <= 0) return;
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  const std::uint64_t period = frequency / static_cast<std::uint64_t>(fps);
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (last_ != 0 && now - last_ < period) {
    // Rounded up to whole milliseconds: never faster than fps, and sleeping
    // rather than spinning keeps an idle game cheap.
    const std::uint64_t remaining = period - (now - last_);
    SDL_Delay(static_cast<Uint32>((remaining * 1000 + frequency - 1) / frequency));
  }
  last_ = SDL_GetPerformanceCounter();
}
