// platform.h: where the game runs: the platform identifier and its names,
// the browser-build flag, and the process preparation before SDL starts.
// Called by the entry point and the engine; knows nothing of the game.
#pragma once

#include <string>
#include <string_view>

#ifdef __EMSCRIPTEN__
inline constexpr bool IS_WEB_PLATFORM = true;
#else
inline constexpr bool IS_WEB_PLATFORM = false;
#endif

// The run time's platform identifier: "linux", "win32", "darwin", "emscripten", ...
std::string_view platform_identifier();

// Platform name for people; the pure rule is testable with any identifier.
std::string platform_name_for(std::string_view identifier);
std::string get_platform();
bool is_windows();
bool is_macos();
bool is_linux();
// This computer's name on its network (the host name), or "" when it has none:
// how a facility's server names a device whose settings give no name.
std::string computer_name();

// Prepares the process before SDL starts: DPI awareness on Windows; on Linux
// SDL_AUDIODRIVER=pulseaudio when the variable is absent (an empty value stays).
void prepare_environment();
// The Linux rule on its own, for a given identifier and browser flag.
void prepare_environment_for(std::string_view identifier, bool web);

// Makes standard output reach a Windows console as the UTF-8 text it is
// (the program is a windowed one: from a command prompt it writes to the
// prompt's console). Elsewhere, and when output goes to a file or pipe,
// nothing changes. Called once, before the first output.
void prepare_console();

// Before SDL starts on a Linux desktop. SDL's start connects to the session
// bus; when none can be found (no DBUS_SESSION_BUS_ADDRESS and no
// $XDG_RUNTIME_DIR/bus) D-Bus "autolaunches" one, running dbus-launch and
// waiting for it without a time limit, before any window can open. A bus
// started so offers the game nothing (no screensaver or input method serves
// on it), so the address is set to one that fails at once instead.
void avoid_session_bus_autolaunch();
// The same rule for a given identifier and browser flag.
void avoid_session_bus_autolaunch_for(std::string_view identifier, bool web);

// Writes "플랫폼: <name>" and the SDL version line to standard output.
void print_platform_info();
