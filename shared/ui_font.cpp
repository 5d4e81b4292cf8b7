// ui_font.cpp: the UI font chain, and the reading of font files into
// memory, once per file for the run.
#include "ui_font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "fonts.h"
#include "startup_trace.h"

namespace {

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// A font file read whole into memory, kept for the run. Read through SDL's
// file stream, every glyph and table costs a seek and a read; the Korean face
// opens with thousands of them, a good part of the start-up. In memory they
// are memory reads, and every size opened from the file shares the one copy.
// Not mapped: a mapped file that is truncated or replaced in place while the
// game runs (a font package update) kills the process with SIGBUS at the next
// glyph read, and FreeType maps the files it opens by name.
class FontFileInMemory {
 public:
  static std::shared_ptr<const FontFileInMemory> of(const std::string& path) {
    static std::map<std::string, std::shared_ptr<const FontFileInMemory>> read;
    if (const auto found = read.find(path); found != read.end()) return found->second;
    std::shared_ptr<const FontFileInMemory> file(new FontFileInMemory(path));
    if (file->bytes_.empty()) return nullptr;  // not remembered: it may appear later
    read.emplace(path, file);
    return file;
  }
  FontFileInMemory(const FontFileInMemory&) = delete;
  FontFileInMemory& operator=(const FontFileInMemory&) = delete;

  const void* data() const { return bytes_.data(); }
  int size() const { return static_cast<int>(bytes_.size()); }

 private:
  explicit FontFileInMemory(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0 || size > std::numeric_limits<int>::max()) return;
    bytes_.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    // A file cut short meanwhile fails the read: better no font than half of one.
    if (!in.read(bytes_.data(), size)) bytes_.clear();
  }

  std::string bytes_;
};
#endif

FontPtr open_font(const std::string& path, int pixel_size, long face_index) {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
  if (std::shared_ptr<const FontFileInMemory> file = FontFileInMemory::of(path)) {
    SDL_RWops* stream = SDL_RWFromConstMem(file->data(), file->size());
    if (stream == nullptr) return nullptr;
    TTF_Font* raw = TTF_OpenFontIndexRW(stream, 1, pixel_size, face_index);  // closes the stream
    if (raw == nullptr) return nullptr;
    return std::make_shared<Font>(raw, pixel_size, std::move(file));
  }
  // Never opened by name here: FreeType would map the file after all.
  return nullptr;
#else

  TTF_Font* raw = TTF_OpenFontIndex(path.c_str(), pixel_size, face_index);
  if (raw == nullptr) return nullptr;
  return std::make_shared<Font>(raw, pixel_size);
#endif
}

}  // namespace

FontPtr load_ui_font_like(const FontPtr& opened, int pixel_size) {
  if (opened) {
    if (FontPtr font = opened->with_size(pixel_size)) return font;
  }
  return load_ui_font(pixel_size);
}

namespace {

// The face prepare_ui_font is opening; invalid once taken.
std::future<FontPtr>& prepared_face() {
  static std::future<FontPtr> face;
  return face;
}

FontPtr open_ui_font(int pixel_size);

}  // namespace

void prepare_ui_font() {
  if (prepared_face().valid()) return;
  prepared_face() = std::async(std::launch::async, []() -> FontPtr {
    try {
      // Any size: load_ui_font gives the face the size it needs.
      constexpr int kOpeningSize = 32;
      return open_ui_font(kOpeningSize);
    } catch (...) {
      return nullptr;
    }
  });
}

FontPtr load_ui_font(int pixel_size) {
  if (prepared_face().valid()) {
    const FontPtr face = prepared_face().get();
    trace_startup("prepared font taken");
    if (face) {
      if (FontPtr font = face->with_size(pixel_size)) return font;
    }
  }
  return open_ui_font(pixel_size);
}

namespace {

FontPtr open_ui_font(int pixel_size) {
  if (TTF_WasInit() == 0) TTF_Init();
  // A damaged candidate goes straight to the system font: later candidates
  // are only for when the earlier files are missing.
  if (const auto path = get_font_path()) {
    if (FontPtr font = open_font(*path, pixel_size, 0)) return font;
  }
  trace_startup("no font file of the game's own");
  const auto face = find_system_font(get_font_name());
  trace_startup("installed fonts looked up");
  if (face) {
    if (FontPtr font = open_font(face->path, pixel_size, face->index)) {
      trace_startup("installed font opened");
      return font;
    }
  }
  if (const auto face = find_default_font()) {
    if (FontPtr font = open_font(face->path, pixel_size, face->index)) return font;
  }
  throw std::runtime_error("no usable font");
}

}  // namespace
