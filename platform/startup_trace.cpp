// startup_trace.cpp: the start-up step log behind KETTAVO_TRACE_STARTUP.
#include "startup_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

bool tracing() {
  static const bool on = [] {
    const char* value = std::getenv("KETTAVO_TRACE_STARTUP");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
  }();
  return on;
}

}  // namespace

void trace_startup(std::string_view step) {
  if (!tracing()) return;
  static std::mutex steps;  // the font is prepared on a thread of its own
  const std::lock_guard<std::mutex> lock(steps);
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point first = Clock::now();
  static Clock::time_point last = first;
  const Clock::time_point now = Clock::now();
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  // The monotonic reading lets a caller line the steps up with its own clock.
  const double since_boot = std::chrono::duration<double>(now.time_since_epoch()).count();
  std::fprintf(stderr, "kettavo-startup: %8.1f ms (+%7.1f) %.*s [%.6f]\n", ms(now - first),
               ms(now - last), static_cast<int>(step.size()), step.data(), since_boot);
  std::fflush(stderr);
  last = now;
}
