// font.h: a TrueType font at one pixel size (SDL2_ttf), and an owning handle
// for SDL surfaces. Fonts render antialiased text onto new images, measure
// text and give their line size, and keep the images of recently drawn texts
// for reuse. Shared by the family modules and the game.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "geometry.h"
#include "shapes.h"

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
// An image that may have several holders, such as a cache and a caller.
using SharedSurface = std::shared_ptr<SDL_Surface>;

class Font {
 public:
  // Takes ownership of an open TTF font loaded at pixel_size.
  Font(TTF_Font* font, int pixel_size);
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The same face at another pixel size. The two share the opened face,
  // which is set to each one's size before it is used: opening the Korean
  // face again costs some 10 ms and megabytes of tables per size. Null when
  // the face cannot change its size.
  std::shared_ptr<Font> with_size(int pixel_size) const;

  // Renders text antialiased (blended, with alpha) in the colour. An empty
  // text gives a transparent image of zero width and the line's height.
  SurfacePtr render(std::string_view text, Color color) const;
  // The same image, reused from the font's cache of recently drawn texts
  // when it holds (text, color). Screens redraw the same few texts every
  // frame; shaping and rasterising them again costs far more than drawing
  // them. The image is shared with the cache, so it must not be modified.
  SharedSurface render_cached(std::string_view text, Color color) const;
  // Draws text in color onto target with its anchor at p, as blit_at would
  // draw render(text, color), and returns where it landed. With the cache
  // on, a text landing on a plain colour (as most texts land on a panel or
  // the background) is copied from a kept image of it already drawn over
  // that colour: the same pixels for far less work than blending it anew.
  Rect draw(SDL_Surface* target, std::string_view text, Color color, Anchor anchor, Point p) const;
  // Most bytes of pixels the cache keeps; the least recently used images go
  // first. 0 keeps nothing, so render_cached renders every time.
  void set_image_cache_budget(std::size_t bytes);
  std::size_t image_cache_budget() const { return cache_budget_; }
  std::size_t cached_image_count() const { return cache_.size(); }
  std::size_t cached_image_bytes() const { return cache_bytes_; }
  static constexpr std::size_t kDefaultImageCacheBudget = 4u << 20;
  static constexpr std::size_t kKeptSizes = 4096;  // measured texts kept, at most
  // Rendered (width, height) of a text. Kept per text while the image cache
  // is on: wrapping measures the same candidate lines every frame, and each
  // measurement may read glyphs from the font file again.
  std::pair<int, int> size(std::string_view text) const;
  int width(std::string_view text) const { return size(text).first; }
  // Recommended distance between the tops of consecutive lines.
  int line_size() const;
  int pixel_size() const { return pixel_size_; }
  // The face's family name, e.g. "Noto Sans CJK KR"; empty when it has none.
  std::string family_name() const;

 private:
  // The image already drawn over a plain colour, in a target's format.
  struct Composite {
    Uint32 format;
    Uint32 under;  // the target's pixel value beneath
    SurfacePtr pixels;
  };
  struct CachedImage {
    std::string key;
    SharedSurface image;
    std::size_t bytes;
    std::list<Composite> composites;  // most recently used first, a few at most
  };
  // The cache's entry for (text, color), rendering it when missing; null
  // when the cache is off or the image is too large to keep.
  CachedImage* cached_entry(std::string_view text, Color color) const;
  SDL_Surface* composite_of(CachedImage& entry, const SDL_PixelFormat* format, Uint32 under) const;
  void evict_to(std::size_t budget) const;

  // One opened face and the size it is set to now, shared by the sizes.
  struct Face {
    Face(TTF_Font* opened, int pixel_size) : font(opened), size(pixel_size) {}
    // Closes the font, so a Face is shared, never copied.
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face();

    TTF_Font* font;
    int size;
  };
  Font(std::shared_ptr<Face> face, int pixel_size);
  // The face, set to this font's size.
  TTF_Font* face() const;

  std::shared_ptr<Face> face_;
  int pixel_size_;
  mutable int line_size_ = -1;  // not asked for yet
  std::size_t cache_budget_ = kDefaultImageCacheBudget;
  // Most recently used first; the map points into the list.
  mutable std::list<CachedImage> cache_order_;
  mutable std::unordered_map<std::string, std::list<CachedImage>::iterator> cache_;
  mutable std::size_t cache_bytes_ = 0;
  mutable std::unordered_map<std::string, std::pair<int, int>> sizes_;
};
using FontPtr = std::shared_ptr<Font>;
