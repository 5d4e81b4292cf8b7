// platform.cpp: platform names and the process preparation; the only place
// that sets environment variables or asks Windows for DPI awareness.
#include "platform.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Sets name to value unless it is already set (even to an empty value).
void set_environment_default(const char* name, const char* value) {
  if (std::getenv(name) != nullptr) return;
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 0);
#endif
}

}  // namespace

std::string_view platform_identifier() {
#if defined(__EMSCRIPTEN__)
  return "emscripten";
#elif defined(_WIN32)
  return "win32";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(__linux__)
  return "linux";
#else
  return "unknown";
#endif
}

std::string platform_name_for(std::string_view identifier) {
  if (starts_with(identifier, "win")) return "Windows";
  if (starts_with(identifier, "darwin")) return "macOS";
  if (starts_with(identifier, "linux")) return "Linux";
  return std::string(identifier);
}

std::string get_platform() { return platform_name_for(platform_identifier()); }
bool is_windows() { return starts_with(platform_identifier(), "win"); }
bool is_macos() { return starts_with(platform_identifier(), "darwin"); }
bool is_linux() { return starts_with(platform_identifier(), "linux"); }

void prepare_environment_for(std::string_view identifier, bool web) {
  if (starts_with(identifier, "win")) {
#ifdef _WIN32
    // Reached at run time so an old system without the call still starts.
    if (HMODULE user32 = LoadLibraryA("user32.dll")) {
      using SetAware = BOOL(WINAPI*)();
      if (auto fn = reinterpret_cast<SetAware>(GetProcAddress(user32, "SetProcessDPIAware"))) {
        fn();
      }
    }
#endif
    return;
  }
  if (starts_with(identifier, "linux") && !web) {
    set_environment_default("SDL_AUDIODRIVER", "pulseaudio");
  }
}

void prepare_environment() { prepare_environment_for(platform_identifier(), IS_WEB_PLATFORM); }

void avoid_session_bus_autolaunch_for(std::string_view identifier, bool web) {
  if (!starts_with(identifier, "linux") || web) return;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return;
  // Where D-Bus looks for a per-user bus before it autolaunches one.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && *runtime != '\0') {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)) return;
  }
#ifndef _WIN32
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
#endif
}

void avoid_session_bus_autolaunch() {
  avoid_session_bus_autolaunch_for(platform_identifier(), IS_WEB_PLATFORM);
}

void print_platform_info() {
  SDL_version linked;
  SDL_GetVersion(&linked);
  std::cout << "플랫폼: " << get_platform() << "\n"
            << "SDL 버전: " << int(linked.major) << '.' << int(linked.minor) << '.'
            << int(linked.patch) << std::endl;
}
