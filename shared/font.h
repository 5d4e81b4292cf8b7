// font.h: a TrueType font at one pixel size (SDL2_ttf), and an owning handle
// for SDL surfaces. Fonts render antialiased text onto new images, measure
// text and give their line size. Shared by the family modules and the game.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "geometry.h"

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class Font {
 public:
  // Takes ownership of an open TTF font loaded at pixel_size.
  Font(TTF_Font* font, int pixel_size);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Renders text antialiased (blended, with alpha) in the colour. An empty
  // text gives a transparent image of zero width and the line's height.
  SurfacePtr render(std::string_view text, Color color) const;
  // Rendered (width, height) of a text.
  std::pair<int, int> size(std::string_view text) const;
  int width(std::string_view text) const { return size(text).first; }
  // Recommended distance between the tops of consecutive lines.
  int line_size() const;
  int pixel_size() const { return pixel_size_; }
  TTF_Font* raw() const { return font_; }

 private:
  TTF_Font* font_;
  int pixel_size_;
};
using FontPtr = std::shared_ptr<Font>;
