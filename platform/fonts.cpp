// fonts.cpp: the UI font chain (candidate files, installed family, default
// face) and the reading of font files, mapped into memory where the system
// allows it.
#include "fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform.h"
#include "resources.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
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

std::string font_name_for(std::string_view identifier) {
  if (starts_with(identifier, "win")) return "malgungothic";
  if (starts_with(identifier, "darwin")) return "applegothic";
  return "notosanscjkkr";
}

std::string get_font_name() { return font_name_for(platform_identifier()); }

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
