// platform_utils.cpp: platform name, process preparation, resource paths and
// the UI font chain (candidate files, installed family, default face).
#include "platform_utils.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "system_fonts.h"

#ifdef _WIN32
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::optional<std::string>& base_override() {
  static std::optional<std::string> value;
  return value;
}

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// "assets", "fonts", "malgun.ttf" joined with the platform's separator.
const std::string& font_relative_path() {
  static const std::string path =
      std::string("assets") + kSeparator + "fonts" + kSeparator + "malgun.ttf";
  return path;
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// A font file mapped into memory. Read through SDL's file stream, every
// glyph and table costs a seek and a read; the Korean face opens with
// thousands of them, a good part of the start-up. Mapped, they are memory
// reads, and every size opened from the file shares one mapping (FreeType
// maps font files itself when it opens them by name).
class MappedFontFile {
 public:
  static std::shared_ptr<const MappedFontFile> of(const std::string& path) {
    static std::map<std::string, std::shared_ptr<const MappedFontFile>> mapped;
    if (const auto found = mapped.find(path); found != mapped.end()) return found->second;
    std::shared_ptr<const MappedFontFile> file(new MappedFontFile(path));
    if (file->data_ == nullptr) return nullptr;  // not remembered: it may appear later
    mapped.emplace(path, file);
    return file;
  }
  ~MappedFontFile() {
    if (data_ != nullptr) ::munmap(data_, size_);
  }
  MappedFontFile(const MappedFontFile&) = delete;
  MappedFontFile& operator=(const MappedFontFile&) = delete;

  const void* data() const { return data_; }
  int size() const { return static_cast<int>(size_); }

 private:
  explicit MappedFontFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        info.st_size <= std::numeric_limits<int>::max()) {
      void* data =
          ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (data != MAP_FAILED) {
        data_ = data;
        size_ = static_cast<std::size_t>(info.st_size);
      }
    }
    ::close(fd);
  }

  void* data_ = nullptr;
  std::size_t size_ = 0;
};
#endif

FontPtr open_font(const std::string& path, int pixel_size, long face_index) {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
  if (std::shared_ptr<const MappedFontFile> file = MappedFontFile::of(path)) {
    SDL_RWops* stream = SDL_RWFromConstMem(file->data(), file->size());
    if (stream == nullptr) return nullptr;
    TTF_Font* raw = TTF_OpenFontIndexRW(stream, 1, pixel_size, face_index);  // closes the stream
    if (raw == nullptr) return nullptr;
    return std::make_shared<Font>(raw, pixel_size, std::move(file));
  }
#endif
  TTF_Font* raw = TTF_OpenFontIndex(path.c_str(), pixel_size, face_index);
  if (raw == nullptr) return nullptr;
  return std::make_shared<Font>(raw, pixel_size);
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

std::string font_name_for(std::string_view identifier) {
  if (starts_with(identifier, "win")) return "malgungothic";
  if (starts_with(identifier, "darwin")) return "applegothic";
  return "notosanscjkkr";
}

std::string get_font_name() { return font_name_for(platform_identifier()); }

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
  if (starts_with(identifier, "linux") && !web && std::getenv("SDL_AUDIODRIVER") == nullptr) {
    setenv("SDL_AUDIODRIVER", "pulseaudio", 0);
  }
}

void prepare_environment() { prepare_environment_for(platform_identifier(), IS_WEB_PLATFORM); }

void print_platform_info() {
  SDL_version linked;
  SDL_GetVersion(&linked);
  std::cout << "플랫폼: " << get_platform() << "\n"
            << "SDL 버전: " << int(linked.major) << '.' << int(linked.minor) << '.'
            << int(linked.patch) << std::endl;
}

std::string get_resource_base() {
  if (base_override()) return *base_override();
  static const std::string base = [] {
    std::string dir;
    if (char* raw = SDL_GetBasePath()) {
      dir = raw;
      SDL_free(raw);
    } else {
      std::error_code ec;
      dir = std::filesystem::current_path(ec).string();
    }
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
  }();
  return base;
}

void set_resource_base_override(std::optional<std::string> base) {
  base_override() = std::move(base);
}

std::string get_resource_path(std::string_view relative_path) {
  return (std::filesystem::path(get_resource_base()) / std::filesystem::path(relative_path))
      .string();
}

std::optional<std::string> get_font_path() {
  const std::string candidates[] = {font_relative_path(), "malgun.ttf", "NotoSansKR-VF.ttf"};
  for (const std::string& candidate : candidates) {
    const std::string full = get_resource_path(candidate);
    std::error_code ec;
    if (std::filesystem::is_regular_file(full, ec)) return full;
  }
  return std::nullopt;
}

FontPtr load_ui_font_like(const FontPtr& opened, int pixel_size) {
  if (opened) {
    if (FontPtr font = opened->with_size(pixel_size)) return font;
  }
  return load_ui_font(pixel_size);
}

FontPtr load_ui_font(int pixel_size) {
  if (TTF_WasInit() == 0) TTF_Init();
  // A damaged candidate goes straight to the system font: later candidates
  // are only for when the earlier files are missing.
  if (const auto path = get_font_path()) {
    if (FontPtr font = open_font(*path, pixel_size, 0)) return font;
  }
  if (const auto face = find_system_font(get_font_name())) {
    if (FontPtr font = open_font(face->path, pixel_size, face->index)) return font;
  }
  if (const auto face = find_default_font()) {
    if (FontPtr font = open_font(face->path, pixel_size, face->index)) return font;
  }
  throw std::runtime_error("no usable font");
}
