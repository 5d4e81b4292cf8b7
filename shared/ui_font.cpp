// ui_font.cpp: the UI font chain, and the opening of font files as streams
// read on demand.
#include "ui_font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "file_stream.h"
#include "fonts.h"
#include "startup_trace.h"

namespace {

// The face reads the file through SDL's file stream, a seek and a read for
// each table and glyph it needs, as it needs them. Neither mapped nor read
// whole: a mapped file that is truncated in place while the game runs (a
// font package rewriting it) kills the process with SIGBUS at the next glyph
// read, where a stream's read merely fails and that text goes undrawn; and
// reading the Korean collection whole cost 20 MB kept for the run and some
// 20 ms of the start-up, where the menu reads about 5 MB of it, most of that
// into buffers freed again. The stream belongs to the face: whichever thread
// opened it, one thread at a time uses the face.
FontPtr open_font(const std::string& path, int pixel_size, long face_index) {
  SDL_RWops* stream = open_file_stream(path);
  if (stream == nullptr) return nullptr;
  TTF_Font* raw = TTF_OpenFontIndexRW(stream, 1, pixel_size, face_index);  // closes the stream
  if (raw == nullptr) return nullptr;
  return std::make_shared<Font>(raw, pixel_size);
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

// The face opened ahead, or null; a failure leaves load_ui_font to search.
FontPtr open_ui_face_ahead() {
  try {
    // Any size: load_ui_font gives the face the size it needs.
    constexpr int kOpeningSize = 32;
    return open_ui_font(kOpeningSize);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void prepare_ui_font() {
  if (prepared_face().valid()) return;
  prepared_face() = std::async(std::launch::async, open_ui_face_ahead);
}

void open_ui_font_ahead() {
  if (prepared_face().valid()) return;
  // Deferred and waited for at once: the opening runs here, on this thread.
  prepared_face() = std::async(std::launch::deferred, open_ui_face_ahead);
  prepared_face().wait();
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
