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

#include <streambuf>
#include <string>
#else
#include <unistd.h>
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

#ifdef _WIN32
// Standard output on a Windows console. Through the C run time the console
// gets the UTF-8 bytes one by one in its own code page, and Korean turns to
// garbage; as UTF-16 through WriteConsoleW it shows whatever the code page.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n') flush_complete();
    return c;
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    pending_.append(data, static_cast<std::size_t>(size));
    if (pending_.find('\n') != std::string::npos) flush_complete();
    return size;
  }
  int sync() override {
    flush_complete();
    return 0;
  }

 private:
  // Writes every whole UTF-8 sequence; a sequence cut at the end waits for its rest.
  void flush_complete() {
    std::size_t end = pending_.size();
    std::size_t lead = end;
    while (lead > 0 && end - lead < 4 && (pending_[lead - 1] & 0xC0) == 0x80) --lead;
    if (lead > 0) {
      const auto byte = static_cast<unsigned char>(pending_[lead - 1]);
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length > end - (lead - 1)) end = lead - 1;
    }
    if (end == 0) return;
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(end), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(end), wide.data(), units);
    DWORD written = 0;
    WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    pending_.erase(0, end);
  }

  HANDLE console_;
  std::string pending_;
};

// The console standard output should go to: its own when it is one, else,
// when it goes nowhere (a windowed program started from a prompt), the
// prompt's. Null when output is redirected or there is no console.
HANDLE output_console() {
  DWORD mode = 0;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    return GetConsoleMode(out, &mode) ? out : nullptr;
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  return console != INVALID_HANDLE_VALUE ? console : nullptr;
}
#endif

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
      // Through void*: GetProcAddress's type names no particular signature.
      if (auto fn = reinterpret_cast<SetAware>(
              reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")))) {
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

void prepare_console() {
#ifdef _WIN32
  if (const HANDLE console = output_console()) {
    // Never freed: std::cout is flushed through it after static objects are gone.
    static ConsoleBuffer* const buffer = new ConsoleBuffer(console);
    std::cout.flush();
    std::cout.rdbuf(buffer);
  }
#endif
}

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

std::string computer_name() {
#ifdef _WIN32
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) return {};
  return std::string(name, size);
#else
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
#endif
}
