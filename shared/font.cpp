// font.cpp: SDL2_ttf behind the Font handle.
#include "font.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

Font::Font(TTF_Font* font, int pixel_size)
    : face_(std::make_shared<Face>(font, pixel_size)), pixel_size_(pixel_size) {}

Font::Font(std::shared_ptr<Face> face, int pixel_size)
    : face_(std::move(face)), pixel_size_(pixel_size) {}

Font::Face::~Face() {
  // Fonts may outlive TTF_Quit at process end; closing then would be unsafe.
  if (font != nullptr && TTF_WasInit() != 0) TTF_CloseFont(font);
}

std::shared_ptr<Font> Font::with_size(int pixel_size) const {
  if (face_->font == nullptr || pixel_size <= 0) return nullptr;
  if (face_->size != pixel_size) {
    if (TTF_SetFontSize(face_->font, pixel_size) != 0) return nullptr;
    face_->size = pixel_size;
  }
  return std::shared_ptr<Font>(new Font(face_, pixel_size));
}

TTF_Font* Font::face() const {
  if (face_->size != pixel_size_ && face_->font != nullptr &&
      TTF_SetFontSize(face_->font, pixel_size_) == 0) {
    face_->size = pixel_size_;
  }
  return face_->font;
}

SurfacePtr Font::render(std::string_view text, Color color) const {
  const std::string owned(text);
  if (owned.empty()) {
    SurfacePtr empty(
        SDL_CreateRGBSurfaceWithFormat(0, 0, line_size(), 32, SDL_PIXELFORMAT_ARGB8888));
    return empty;
  }
  const SDL_Color c{color.r, color.g, color.b, 255};
  SurfacePtr image(TTF_RenderUTF8_Blended(face(), owned.c_str(), c));
  if (!image) {
    // Text the font cannot shape (for example invalid UTF-8) draws nothing
    // rather than failing the frame.
    image.reset(SDL_CreateRGBSurfaceWithFormat(0, 0, line_size(), 32, SDL_PIXELFORMAT_ARGB8888));
  }
  return image;
}

SharedSurface Font::render_cached(std::string_view text, Color color) const {
  if (CachedImage* entry = cached_entry(text, color)) return entry->image;
  return SharedSurface(render(text, color).release(), SurfaceDeleter{});
}

Font::CachedImage* Font::cached_entry(std::string_view text, Color color) const {
  if (cache_budget_ == 0) return nullptr;
  // The colour's three bytes, then the text: the key never mixes colours.
  std::string key{static_cast<char>(color.r), static_cast<char>(color.g),
                  static_cast<char>(color.b)};
  key.append(text);
  if (const auto found = cache_.find(key); found != cache_.end()) {
    cache_order_.splice(cache_order_.begin(), cache_order_, found->second);
    return &*found->second;
  }
  SharedSurface image(render(text, color).release(), SurfaceDeleter{});
  if (!image) return nullptr;
  const std::size_t bytes =
      static_cast<std::size_t>(image->pitch) * static_cast<std::size_t>(image->h) + key.size();
  // An image larger than the whole budget is drawn but not kept.
  if (bytes > cache_budget_) return nullptr;
  evict_to(cache_budget_ - bytes);
  cache_order_.push_front(CachedImage{key, std::move(image), bytes, {}});
  cache_.emplace(std::move(key), cache_order_.begin());
  cache_bytes_ += bytes;
  return &cache_order_.front();
}

namespace {

// The one pixel value every pixel of area holds, if they all hold one. Only
// 32-bit targets, and only areas wholly inside the clip rectangle.
std::optional<Uint32> plain_pixel_under(SDL_Surface* target, const Rect& area) {
  if (target == nullptr || target->format->BytesPerPixel != 4 || area.w <= 0 || area.h <= 0) {
    return std::nullopt;
  }
  const SDL_Rect& clip = target->clip_rect;
  if (area.x < clip.x || area.y < clip.y || area.right() > clip.x + clip.w ||
      area.bottom() > clip.y + clip.h) {
    return std::nullopt;
  }
  if (SDL_MUSTLOCK(target)) return std::nullopt;
  const auto row_at = [&](int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(target->pixels) +
                                           static_cast<std::ptrdiff_t>(y) * target->pitch) +
           area.x;
  };
  // Each row is compared with a row of the first pixel's value (memcmp is
  // far faster than a pixel loop).
  const Uint32 first = row_at(area.y)[0];
  thread_local std::vector<Uint32> plain_row;
  plain_row.assign(static_cast<std::size_t>(area.w), first);
  const std::size_t row_bytes = plain_row.size() * sizeof(Uint32);
  for (int y = area.y; y < area.bottom(); ++y) {
    if (std::memcmp(row_at(y), plain_row.data(), row_bytes) != 0) return std::nullopt;
  }
  return first;
}

}  // namespace

SDL_Surface* Font::composite_of(CachedImage& entry, const SDL_PixelFormat* format,
                                Uint32 under) const {
  for (auto it = entry.composites.begin(); it != entry.composites.end(); ++it) {
    if (it->format == format->format && it->under == under) {
      entry.composites.splice(entry.composites.begin(), entry.composites, it);
      return entry.composites.front().pixels.get();
    }
  }
  SDL_Surface* image = entry.image.get();
  SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormat(0, image->w, image->h, 32, format->format));
  if (!pixels) return nullptr;
  // The same blit as onto the target, onto pixels that all hold `under`.
  SDL_FillRect(pixels.get(), nullptr, under);
  if (SDL_BlitSurface(image, nullptr, pixels.get(), nullptr) != 0) return nullptr;
  constexpr std::size_t kCompositesPerText = 2;
  if (entry.composites.size() >= kCompositesPerText) {
    const Composite& oldest = entry.composites.back();
    const std::size_t freed =
        static_cast<std::size_t>(oldest.pixels->pitch) * static_cast<std::size_t>(oldest.pixels->h);
    entry.bytes -= freed;
    cache_bytes_ -= freed;
    entry.composites.pop_back();
  }
  const std::size_t bytes =
      static_cast<std::size_t>(pixels->pitch) * static_cast<std::size_t>(pixels->h);
  if (entry.bytes + bytes > cache_budget_) return nullptr;  // not kept: the plain blit will do
  entry.composites.push_front(Composite{format->format, under, std::move(pixels)});
  entry.bytes += bytes;
  cache_bytes_ += bytes;
  // Room is made from the least recently used texts; this entry is the most
  // recently used and stays.
  while (cache_bytes_ > cache_budget_ && cache_order_.size() > 1) {
    const CachedImage& oldest = cache_order_.back();
    cache_bytes_ -= oldest.bytes;
    cache_.erase(oldest.key);
    cache_order_.pop_back();
  }
  return entry.composites.front().pixels.get();
}

Rect Font::draw(SDL_Surface* target, std::string_view text, Color color, Anchor anchor,
                Point p) const {
  CachedImage* entry = cached_entry(text, color);
  if (entry == nullptr) {
    const SurfacePtr image = render(text, color);
    return blit_at(target, image.get(), anchor, p);
  }
  SDL_Surface* image = entry->image.get();
  const Rect placed = anchored_rect(anchor, p, image->w, image->h);
  if (const std::optional<Uint32> under = plain_pixel_under(target, placed)) {
    if (const SDL_Surface* done = composite_of(*entry, target->format, *under)) {
      const std::size_t row_bytes = static_cast<std::size_t>(placed.w) * 4;
      for (int row = 0; row < placed.h; ++row) {
        std::memcpy(static_cast<std::uint8_t*>(target->pixels) +
                        static_cast<std::ptrdiff_t>(placed.y + row) * target->pitch +
                        static_cast<std::ptrdiff_t>(placed.x) * 4,
                    static_cast<const std::uint8_t*>(done->pixels) +
                        static_cast<std::ptrdiff_t>(row) * done->pitch,
                    row_bytes);
      }
      return placed;
    }
  }
  return blit_at(target, image, anchor, p);
}

void Font::set_image_cache_budget(std::size_t bytes) {
  cache_budget_ = bytes;
  evict_to(bytes);
  if (bytes == 0) sizes_.clear();
}

void Font::evict_to(std::size_t budget) const {
  while (cache_bytes_ > budget && !cache_order_.empty()) {
    const CachedImage& oldest = cache_order_.back();
    cache_bytes_ -= oldest.bytes;
    cache_.erase(oldest.key);
    cache_order_.pop_back();
  }
}

std::pair<int, int> Font::size(std::string_view text) const {
  std::string owned(text);
  if (cache_budget_ > 0) {
    if (const auto found = sizes_.find(owned); found != sizes_.end()) return found->second;
  }
  int w = 0;
  int h = 0;
  std::pair<int, int> measured{w, h};
  if (owned.empty() || TTF_SizeUTF8(face(), owned.c_str(), &w, &h) != 0) {
    measured = {0, line_size()};
  } else {
    measured = {w, h};
  }
  if (cache_budget_ > 0) {
    if (sizes_.size() >= kKeptSizes) sizes_.clear();
    sizes_.emplace(std::move(owned), measured);
  }
  return measured;
}

int Font::line_size() const {
  // Asked for by every wrapped text, every frame: kept, so that fonts sharing
  // a face do not switch its size back and forth for it.
  if (line_size_ < 0) line_size_ = TTF_FontLineSkip(face());
  return line_size_;
}

std::string Font::family_name() const {
  const char* name = TTF_FontFaceFamilyName(face());
  return name != nullptr ? name : "";
}
