// font.cpp: SDL2_ttf behind the Font handle.
#include "font.h"

Font::Font(TTF_Font* font, int pixel_size) : font_(font), pixel_size_(pixel_size) {}

Font::~Font() {
  // Fonts may outlive TTF_Quit at process end; closing then would be unsafe.
  if (font_ != nullptr && TTF_WasInit() != 0) TTF_CloseFont(font_);
}

SurfacePtr Font::render(std::string_view text, Color color) const {
  const std::string owned(text);
  if (owned.empty()) {
    SurfacePtr empty(
        SDL_CreateRGBSurfaceWithFormat(0, 0, line_size(), 32, SDL_PIXELFORMAT_ARGB8888));
    return empty;
  }
  const SDL_Color c{color.r, color.g, color.b, 255};
  SurfacePtr image(TTF_RenderUTF8_Blended(font_, owned.c_str(), c));
  if (!image) {
    // Text the font cannot shape (for example invalid UTF-8) draws nothing
    // rather than failing the frame.
    image.reset(SDL_CreateRGBSurfaceWithFormat(0, 0, line_size(), 32, SDL_PIXELFORMAT_ARGB8888));
  }
  return image;
}

std::pair<int, int> Font::size(std::string_view text) const {
  const std::string owned(text);
  int w = 0;
  int h = 0;
  if (owned.empty() || TTF_SizeUTF8(font_, owned.c_str(), &w, &h) != 0) {
    return {0, line_size()};
  }
  return {w, h};
}

int Font::line_size() const { return TTF_FontLineSkip(font_); }
