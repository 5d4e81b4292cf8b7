// icon_cache.cpp: loading (platform/image_files), conversion to an alpha
// format that matches the frame, and an area-averaging shrink. SDL_BlitScaled
// picks the nearest pixel, which turns fine lines and edges of large pictures
// into jagged noise when they are reduced several times over; averaging keeps
// them.
#include "icon_cache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "image_files.h"
#include "picture_layout.h"
#include "resources.h"
#include "surface_lock.h"

namespace {

// Which source pixels one target pixel covers along an axis, and how much of
// each (fractions of the target pixel, summing to 1).
struct Span {
  // Index of the first source pixel covered; weights[k] belongs to pixel first + k.
  int first = 0;
  std::vector<double> weights;
};

// Cuts the source axis into equal stretches, one per target pixel. Shrinking 5 to 2 gives a ratio
// of 2.5: target 0 covers pixels 0 to 2 with weights 0.4, 0.4, 0.2, and target 1 starts at pixel 2
// with 0.2, 0.4, 0.4. The target must be at least 1, which smooth_scale_down checks before
// calling.
std::vector<Span> area_spans(int source, int target) {
  std::vector<Span> spans(static_cast<size_t>(target));
  const double ratio = static_cast<double>(source) / target;
  for (int d = 0; d < target; ++d) {
    const double start = d * ratio;
    // Rounding in the product could put the last end slightly past the source, so it is capped.
    const double end = std::min(static_cast<double>(source), (d + 1) * ratio);
    Span& span = spans[static_cast<size_t>(d)];
    span.first = static_cast<int>(start);
    // The end is exclusive: 2.5 touches pixel 2 last, while exactly 5 stops at pixel 4. The cap
    // keeps later reads inside the row.
    const int last = std::min(source - 1, static_cast<int>(std::ceil(end)) - 1);
    double total = 0.0;
    for (int i = span.first; i <= last; ++i) {
      const double w = std::min(end, i + 1.0) - std::max(start, static_cast<double>(i));
      // The overlap of pixel [i, i + 1) with the stretch [start, end).
      span.weights.push_back(std::max(0.0, w));
      total += span.weights.back();
    }
    // Dividing by the summed weights instead of the ratio keeps flat areas at their exact
    // brightness despite rounding.
    for (double& w : span.weights) w /= total > 0.0 ? total : 1.0;
  }
  return spans;
}

// The pitch counts bytes and may include padding after the pixels, so the row is found in bytes
// before the cast to 32-bit pixels.
const Uint32* row_of(const SDL_Surface* s, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                         static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// A mean can land a hair above 255 through rounding; without the clamp the cast would wrap it to a
// dark value.
Uint8 to_byte(double v) { return static_cast<Uint8>(std::clamp(std::lround(v), 0L, 255L)); }

// Checks the name before building a path from it. Each failing step returns null, which
// IconCache::load stores as the result for that picture and size.
SurfacePtr load_fitted(const std::string& file_name, int max_size, Uint32 frame_format) {
  if (!is_safe_icon_name(file_name)) return nullptr;
  const std::string path = get_resource_path("assets/icons/" + file_name);
  SurfacePtr loaded(load_image_file(path));
  if (!loaded) return nullptr;
  // Palette images with a colour key come out with that key as transparency.
  SurfacePtr image(SDL_ConvertSurfaceFormat(loaded.get(), icon_pixel_format(frame_format), 0));
  if (!image) return nullptr;
  SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_BLEND);
  const PixelSize fitted = fitted_icon_size(image->w, image->h, max_size);
  // A picture already at its fitted size skips the resampling and keeps its exact pixels.
  if (fitted.w == image->w && fitted.h == image->h) return image;
  return smooth_scale_down(image.get(), fitted.w, fitted.h);
}

}  // namespace

bool is_safe_icon_name(std::string_view file_name) {
  if (file_name.empty()) return false;
  // Two dots are refused anywhere, so "a..b.png" fails too; a forward slash inside the name is
  // accepted.
  if (file_name.find("..") != std::string_view::npos) return false;
  // The explicit length 3 is needed: built from the literal alone, the view would end before the
  // NUL and that byte would go unchecked.
  if (file_name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) {
    return false;
  }
  const std::filesystem::path path(file_name);
  // On Windows a name such as "/cat.png" has a root but is not absolute, so both tests are needed.
  return !path.is_absolute() && !path.has_root_path();
}

Uint32 icon_pixel_format(Uint32 frame_format) {
  switch (frame_format) {
    case SDL_PIXELFORMAT_XBGR8888:
    case SDL_PIXELFORMAT_ABGR8888:
      return SDL_PIXELFORMAT_ABGR8888;
    case SDL_PIXELFORMAT_RGBX8888:
    case SDL_PIXELFORMAT_RGBA8888:
      return SDL_PIXELFORMAT_RGBA8888;
    case SDL_PIXELFORMAT_BGRX8888:
    case SDL_PIXELFORMAT_BGRA8888:
      return SDL_PIXELFORMAT_BGRA8888;
    default:  // XRGB8888 (the usual frame) and anything unusual
      return SDL_PIXELFORMAT_ARGB8888;
  }
}

// A target pixel's area weight is its column weight times its row weight, so averaging along x and
// then y gives the full area mean. Doubles are kept between the passes so that rounding happens
// once, at the end.
SurfacePtr smooth_scale_down(SDL_Surface* image, int w, int h) {
  if (image == nullptr || w < 1 || h < 1 || image->format->BytesPerPixel != 4) return nullptr;
  const SDL_PixelFormat* f = image->format;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, f->format));
  if (!out) return nullptr;
  SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_BLEND);
  const int sw = image->w;
  const int sh = image->h;
  const std::vector<Span> columns = area_spans(sw, w);
  const std::vector<Span> rows = area_spans(sh, h);

  // Pass 1, along x: every source row to w premultiplied (a, r, g, b) values.
  std::vector<double> narrow(static_cast<size_t>(w) * sh * 4, 0.0);
  {
    const SurfaceLock lock(image);
    for (int y = 0; y < sh; ++y) {
      const Uint32* src = row_of(image, y);
      double* dst = &narrow[static_cast<size_t>(y) * w * 4];
      for (int x = 0; x < w; ++x) {
        const Span& span = columns[static_cast<size_t>(x)];
        double acc[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < span.weights.size(); ++k) {
          const Uint32 p = src[span.first + static_cast<int>(k)];
          const double a = f->Amask != 0 ? ((p & f->Amask) >> f->Ashift) / 255.0 : 1.0;
          // Colour counts only as far as it is opaque. Half opaque red and half transparent green
          // give alpha 0.5, red 127.5 and green 0; the division in pass 2 restores red to 255 with
          // no green fringe.
          const double wa = span.weights[k] * a;
          acc[0] += span.weights[k] * a;
          acc[1] += wa * ((p & f->Rmask) >> f->Rshift);
          acc[2] += wa * ((p & f->Gmask) >> f->Gshift);
          acc[3] += wa * ((p & f->Bmask) >> f->Bshift);
        }
        std::copy(acc, acc + 4, dst + static_cast<ptrdiff_t>(x) * 4);
      }
    }
  }

  // Pass 2, along y, then back from premultiplied to straight colour.
  const SurfaceLock lock(out.get());
  for (int y = 0; y < h; ++y) {
    const Span& span = rows[static_cast<size_t>(y)];
    Uint32* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                            static_cast<ptrdiff_t>(y) * out->pitch);
    for (int x = 0; x < w; ++x) {
      double acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < span.weights.size(); ++k) {
        // The row span selects source rows here, since the first pass narrowed the width but left
        // the height unchanged.
        const double* v =
            &narrow[(static_cast<size_t>(span.first) + k) * w * 4 + static_cast<size_t>(x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += span.weights[k] * v[c];
      }
      const double a = acc[0];
      // A fully transparent result has no colour to recover; zero is stored instead of dividing by
      // zero.
      const double r = a > 0.0 ? acc[1] / a : 0.0;
      const double g = a > 0.0 ? acc[2] / a : 0.0;
      const double b = a > 0.0 ? acc[3] / a : 0.0;
      dst[x] = (f->Amask != 0 ? static_cast<Uint32>(to_byte(a * 255.0)) << f->Ashift : 0u) |
               (static_cast<Uint32>(to_byte(r)) << f->Rshift) |
               (static_cast<Uint32>(to_byte(g)) << f->Gshift) |
               (static_cast<Uint32>(to_byte(b)) << f->Bshift);
    }
  }
  return out;
}

SDL_Surface* IconCache::load(const std::string& file_name, int max_size, Uint32 frame_format) {
  const auto key = std::make_pair(file_name, max_size);
  auto found = entries_.find(key);
  // The test is for an entry, not for a non-null surface, because a null entry is a valid answer.
  if (found == entries_.end()) {
    found = entries_.emplace(key, load_fitted(file_name, max_size, frame_format)).first;
  }
  return found->second.get();
}

bool IconCache::contains(const std::string& file_name, int max_size) const {
  return entries_.count(std::make_pair(file_name, max_size)) != 0;
}

IconCache& image_cache() {
  static IconCache cache;
  return cache;
}

SDL_Surface* load_icon(const std::string& file_name, int max_size, Uint32 frame_format) {
  return image_cache().load(file_name, max_size, frame_format);
}
