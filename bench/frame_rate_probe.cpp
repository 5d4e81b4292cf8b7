// frame_rate_probe.cpp: measures the frame rate the real frame clock holds the
// loop to, with no frame work at all, on SDL's high-resolution counter.
//   frame_rate_probe [frames]   (default 600) prints "fps <rate>" and the
//                               shortest and longest frame in milliseconds
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "constants.h"
#include "frame_clock.h"

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 600;
  if (SDL_Init(SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  SdlFrameClock clock;
  clock.tick(FPS);  // the first tick only starts the schedule
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 start = SDL_GetPerformanceCounter();
  Uint64 previous = start;
  double shortest = 1e9;
  double longest = 0;
  for (long i = 0; i < frames; ++i) {
    clock.tick(FPS);
    const Uint64 now = SDL_GetPerformanceCounter();
    const double ms = static_cast<double>(now - previous) * 1000.0 / frequency;
    shortest = std::min(shortest, ms);
    longest = std::max(longest, ms);
    previous = now;
  }
  const double seconds = static_cast<double>(previous - start) / frequency;
  std::printf("fps %.3f\nframes %ld\nshortest_frame_ms %.3f\nlongest_frame_ms %.3f\n",
              static_cast<double>(frames) / seconds, frames, shortest, longest);
  SDL_Quit();
  return 0;
}
