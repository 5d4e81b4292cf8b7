// icon_cache.h: pictures from "assets/icons", loaded once per (file name,
// maximum size) for the whole process, fitted into that square with smooth
// down-scaling and kept with per-pixel alpha. The engine's picture drawing
// calls load_icon every frame; the cache makes that a map look-up.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "font.h"

// Whether a name stays inside the icon folder: not empty, relative, without
// "..", backslashes, drive colons or NUL bytes. Other names load nothing.
bool is_safe_icon_name(std::string_view file_name);

// The 32-bit format with alpha whose colour layout matches the frame's, so
// blits onto the frame blend and need no channel shuffling.
Uint32 icon_pixel_format(Uint32 frame_format);

// A new w x h copy of a 32-bit surface with alpha, each target pixel the
// area-weighted mean of the source pixels it covers (alpha-premultiplied, so
// transparent pixels lend no colour). Meant for shrinking; w and h >= 1.
SurfacePtr smooth_scale_down(SDL_Surface* image, int w, int h);

class IconCache {
 public:
  // The picture fitted into a square of max_size, or nullptr when it cannot
  // be loaded. A failure is remembered for the pair and never retried. The
  // surface belongs to the cache and stays valid until clear().
  SDL_Surface* load(const std::string& file_name, int max_size, Uint32 frame_format);
  // Whether the pair has an entry, loaded or absent.
  bool contains(const std::string& file_name, int max_size) const;
  std::size_t size() const { return entries_.size(); }
  // Drops every entry (for tests: the game itself never empties the cache).
  void clear() { entries_.clear(); }

 private:
  std::map<std::pair<std::string, int>, SurfacePtr> entries_;  // null: failed to load
};

// The process-wide cache, alive until the program ends.
IconCache& image_cache();

// image_cache().load(...): the call the engine uses.
SDL_Surface* load_icon(const std::string& file_name, int max_size, Uint32 frame_format);
