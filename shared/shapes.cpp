// shapes.cpp: rounded rectangles and ellipses rasterised by pixel coverage.
// Straight parts are solid fill_rect spans; only corner squares (and the
// ellipse's box) are evaluated per pixel against a signed distance, so a
// full-screen panel costs about as much as a plain rectangle fill.
#include "shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <tuple>
#include <vector>

#include "surface_lock.h"

namespace {

std::uint8_t* pixel_address(SDL_Surface* s, int x, int y) {
  return static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
         static_cast<std::ptrdiff_t>(x) * s->format->BytesPerPixel;
}

Uint32 read_pixel(SDL_Surface* s, int x, int y) {
  const std::uint8_t* p = pixel_address(s, x, y);
  switch (s->format->BytesPerPixel) {
    case 1:
      return *p;
    case 2:
      return *reinterpret_cast<const Uint16*>(p);
    case 3:
      return SDL_BYTEORDER == SDL_BIG_ENDIAN ? (p[0] << 16 | p[1] << 8 | p[2])
                                             : (p[0] | p[1] << 8 | p[2] << 16);
    default:
      return *reinterpret_cast<const Uint32*>(p);
  }
}

void write_pixel(SDL_Surface* s, int x, int y, Uint32 value) {
  std::uint8_t* p = pixel_address(s, x, y);
  switch (s->format->BytesPerPixel) {
    case 1:
      *p = static_cast<std::uint8_t>(value);
      break;
    case 2:
      *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(value);
      break;
    case 3:
      for (int i = 0; i < 3; ++i) {
        const int shift = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 16 - 8 * i : 8 * i;
        p[i] = static_cast<std::uint8_t>(value >> shift);
      }
      break;
    default:
      *reinterpret_cast<Uint32*>(p) = value;
      break;
  }
}

// Paints colour over the pixel in proportion to coverage (0..1).
void blend_pixel(SDL_Surface* s, int x, int y, Color c, double coverage) {
  if (coverage <= 0.0) return;
  const SDL_Rect& clip = s->clip_rect;
  if (x < clip.x || y < clip.y || x >= clip.x + clip.w || y >= clip.y + clip.h) return;
  if (coverage >= 1.0) {
    write_pixel(s, x, y, SDL_MapRGB(s->format, c.r, c.g, c.b));
    return;
  }
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(read_pixel(s, x, y), s->format, &r, &g, &b);
  const auto mix = [coverage](Uint8 src, Uint8 dst) {
    return static_cast<Uint8>(std::lround(src * coverage + dst * (1.0 - coverage)));
  };
  write_pixel(s, x, y, SDL_MapRGB(s->format, mix(c.r, r), mix(c.g, g), mix(c.b, b)));
}

void fill_span(SDL_Surface* s, int x, int y, int w, int h, Color c) {
  if (w <= 0 || h <= 0) return;
  const Rect r{x, y, w, h};
  fill_rect(s, &r, c);
}

// A rounded rectangle in continuous coordinates, where pixel (i, j) is the
// unit square whose centre is (i + 0.5, j + 0.5).
struct RoundedShape {
  double cx, cy, half_w, half_h, radius;
  bool empty;

  RoundedShape(const Rect& r, int corner_radius)
      : cx(r.x + r.w / 2.0),
        cy(r.y + r.h / 2.0),
        half_w(r.w / 2.0),
        half_h(r.h / 2.0),
        radius(corner_radius),
        empty(r.w <= 0 || r.h <= 0) {}

  // Share of the pixel inside the shape, from its signed distance (negative
  // inside): exact 0 or 1 along straight edges, smooth along the arcs.
  double coverage(int px, int py) const {
    if (empty) return 0.0;
    const double qx = std::fabs(px + 0.5 - cx) - (half_w - radius);
    const double qy = std::fabs(py + 0.5 - cy) - (half_h - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    const double inside = std::min(std::max(qx, qy), 0.0);
    const double distance = outside + inside - radius;
    return std::clamp(0.5 - distance, 0.0, 1.0);
  }
};

int clamp_radius(const Rect& r, int radius) {
  return std::clamp(radius, 0, std::min(r.w, r.h) / 2);
}

// Calls paint(x, y) for every pixel of the four radius x radius corner squares.
template <typename Paint>
void for_each_corner_pixel(const Rect& r, int radius, Paint paint) {
  const int xs[2] = {r.x, r.x + r.w - radius};
  const int ys[2] = {r.y, r.y + r.h - radius};
  for (int y0 : ys)
    for (int x0 : xs)
      for (int y = y0; y < y0 + radius; ++y)
        for (int x = x0; x < x0 + radius; ++x) paint(x, y);
}

// A corner pixel that the shape covers at least in part, by its offset from
// the rectangle's top-left corner.
struct CoveredPixel {
  int dx;
  int dy;
  double cover;  // (0, 1]
};

// The covered pixels of the four corner squares. They depend only on the
// rectangle's size, the radius and the outline width (0 for a filled
// shape), and the screens draw the same few panels every frame, so each list
// is computed once and kept. Computing at the origin gives the same values
// as at the rectangle's place: only offsets within the rectangle enter the
// distances, and those are exact in floating point.
const std::vector<CoveredPixel>& corner_pixels(int w, int h, int radius, int outline_width) {
  using Key = std::tuple<int, int, int, int>;
  thread_local std::map<Key, std::vector<CoveredPixel>> kept;
  const Key key{w, h, radius, outline_width};
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  if (kept.size() >= 256) kept.clear();  // a bound for odd callers; screens use a dozen
  const Rect at_origin{0, 0, w, h};
  const RoundedShape outer(at_origin, radius);
  const RoundedShape inner(at_origin.inflate(-2 * outline_width, -2 * outline_width),
                           std::max(0, radius - outline_width));
  std::vector<CoveredPixel> pixels;
  for_each_corner_pixel(at_origin, radius, [&](int x, int y) {
    const double cover =
        outline_width == 0 ? outer.coverage(x, y) : outer.coverage(x, y) - inner.coverage(x, y);
    if (cover > 0.0) pixels.push_back({x, y, cover});
  });
  return kept.emplace(key, std::move(pixels)).first->second;
}

// Paints the corner pixels of rect by their kept coverage, exactly as
// blend_pixel would one by one.
void paint_corners(SDL_Surface* surface, const Rect& rect, int radius, int outline_width,
                   Color color) {
  const std::vector<CoveredPixel>& pixels = corner_pixels(rect.w, rect.h, radius, outline_width);
  const SDL_PixelFormat* f = surface->format;
  const SDL_Rect& clip = surface->clip_rect;
  const bool inside_clip = rect.x >= clip.x && rect.y >= clip.y &&
                           rect.right() <= clip.x + clip.w && rect.bottom() <= clip.y + clip.h;
  SurfaceLock lock(surface);
  if (!inside_clip || f->BytesPerPixel != 4 || f->Rloss != 0 || f->Gloss != 0 || f->Bloss != 0) {
    for (const CoveredPixel& p : pixels)
      blend_pixel(surface, rect.x + p.dx, rect.y + p.dy, color, p.cover);
    return;
  }
  // 8-bit channels in 32-bit pixels, all inside the clip: SDL_GetRGB and
  // SDL_MapRGB come down to these shifts and masks.
  const Uint32 solid = SDL_MapRGB(f, color.r, color.g, color.b);
  std::uint8_t* origin = pixel_address(surface, rect.x, rect.y);
  for (const CoveredPixel& p : pixels) {
    auto* pixel =
        reinterpret_cast<Uint32*>(origin + static_cast<std::ptrdiff_t>(p.dy) * surface->pitch +
                                  static_cast<std::ptrdiff_t>(p.dx) * 4);
    if (p.cover >= 1.0) {
      *pixel = solid;
      continue;
    }
    const Uint32 under = *pixel;
    const auto mix = [cover = p.cover](Uint32 src, Uint32 dst) {
      return static_cast<Uint32>(
          static_cast<Uint8>(std::lround(src * cover + dst * (1.0 - cover))));
    };
    *pixel = mix(color.r, (under & f->Rmask) >> f->Rshift) << f->Rshift |
             mix(color.g, (under & f->Gmask) >> f->Gshift) << f->Gshift |
             mix(color.b, (under & f->Bmask) >> f->Bshift) << f->Bshift | f->Amask;
  }
}

}  // namespace

void fill_rect(SDL_Surface* surface, const Rect* area, Color color) {
  if (surface == nullptr) return;
  const Uint32 value = SDL_MapRGB(surface->format, color.r, color.g, color.b);
  SDL_Rect wanted{0, 0, surface->w, surface->h};
  if (area != nullptr) wanted = {area->x, area->y, area->w, area->h};
  SDL_Rect target;
  if (SDL_IntersectRect(&wanted, &surface->clip_rect, &target) == SDL_FALSE) return;
  if constexpr (sizeof(wchar_t) == sizeof(Uint32)) {
    if (surface->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(surface)) {
      // wmemset stores 32-bit units with the C library's vector code.
      for (int y = target.y; y < target.y + target.h; ++y) {
        std::wmemset(reinterpret_cast<wchar_t*>(pixel_address(surface, target.x, y)),
                     static_cast<wchar_t>(value), static_cast<std::size_t>(target.w));
      }
      return;
    }
  }
  SDL_FillRect(surface, &target, value);
}

void fill_rounded_rect(SDL_Surface* surface, const Rect& rect, Color color, int radius) {
  if (surface == nullptr || rect.w <= 0 || rect.h <= 0) return;
  const int r = clamp_radius(rect, radius);
  // The cross between the corners is solid.
  fill_span(surface, rect.x + r, rect.y, rect.w - 2 * r, rect.h, color);
  fill_span(surface, rect.x, rect.y + r, r, rect.h - 2 * r, color);
  fill_span(surface, rect.x + rect.w - r, rect.y + r, r, rect.h - 2 * r, color);
  if (r == 0) return;
  paint_corners(surface, rect, r, 0, color);
}

void rounded_rect_outline(SDL_Surface* surface, const Rect& rect, Color color, int width,
                          int radius) {
  if (surface == nullptr || rect.w <= 0 || rect.h <= 0 || width <= 0) return;
  const int r = clamp_radius(rect, radius);
  const int across_w = std::min(width, rect.w);  // band widths never leave rect
  const int across_h = std::min(width, rect.h);
  // Straight bands between the corners.
  fill_span(surface, rect.x + r, rect.y, rect.w - 2 * r, across_h, color);
  fill_span(surface, rect.x + r, rect.y + rect.h - across_h, rect.w - 2 * r, across_h, color);
  fill_span(surface, rect.x, rect.y + r, across_w, rect.h - 2 * r, color);
  fill_span(surface, rect.x + rect.w - across_w, rect.y + r, across_w, rect.h - 2 * r, color);
  if (r == 0) return;
  // Corners: what lies inside the outer shape but outside the inner one.
  paint_corners(surface, rect, r, width, color);
}

void ellipse_outline(SDL_Surface* surface, const Rect& rect, Color color, int width) {
  if (surface == nullptr || rect.w <= 0 || rect.h <= 0 || width <= 0) return;
  const double cx = rect.x + rect.w / 2.0;
  const double cy = rect.y + rect.h / 2.0;
  // Signed distance to an ellipse of semi-axes (a, b), to first order:
  // f / |grad f| with f = (x/a)^2 + (y/b)^2 - 1. Good enough within a pixel or
  // two of the curve, which is all that coverage needs.
  const auto coverage = [&](double a, double b, int px, int py) {
    if (a <= 0.0 || b <= 0.0) return 0.0;
    const double x = px + 0.5 - cx;
    const double y = py + 0.5 - cy;
    const double f = (x * x) / (a * a) + (y * y) / (b * b) - 1.0;
    const double gradient = 2.0 * std::hypot(x / (a * a), y / (b * b));
    const double distance = gradient > 1e-9 ? f / gradient : -std::min(a, b);
    return std::clamp(0.5 - distance, 0.0, 1.0);
  };
  const double a = rect.w / 2.0;
  const double b = rect.h / 2.0;
  SurfaceLock lock(surface);
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const double cover = coverage(a, b, x, y) - coverage(a - width, b - width, x, y);
      blend_pixel(surface, x, y, color, cover);
    }
  }
}

void blend_layer(SDL_Surface* surface, const Rect& area, Color color, Uint8 alpha) {
  if (surface == nullptr) return;
  const SDL_Rect wanted{area.x, area.y, area.w, area.h};
  SDL_Rect target;
  if (SDL_IntersectRect(&wanted, &surface->clip_rect, &target) == SDL_FALSE) return;
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel != 4 || f->Rloss != 0 || f->Gloss != 0 || f->Bloss != 0) {
    // Uncommon formats: let SDL blend a layer surface of the colour.
    SDL_Surface* layer = SDL_CreateRGBSurfaceWithFormat(0, target.w, target.h, 32, f->format);
    if (layer == nullptr) return;
    SDL_FillRect(layer, nullptr, SDL_MapRGB(layer->format, color.r, color.g, color.b));
    SDL_SetSurfaceBlendMode(layer, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(layer, alpha);
    SDL_BlitSurface(layer, nullptr, surface, &target);
    SDL_FreeSurface(layer);
    return;
  }
  // 8-bit channels in 32-bit pixels (the window's RGB888 or BGR888): blend
  // each channel through a table, rounded to nearest. SDL's own blitter
  // divides by 256 and comes out up to two levels darker.
  const auto table_for = [alpha](Uint8 source) {
    std::array<Uint32, 256> table{};
    for (int v = 0; v < 256; ++v)
      table[v] = static_cast<Uint32>((v * (255 - alpha) + source * alpha + 127) / 255);
    return table;
  };
  const auto red = table_for(color.r);
  const auto green = table_for(color.g);
  const auto blue = table_for(color.b);
  const Uint32 keep = ~(f->Rmask | f->Gmask | f->Bmask);
  const int rs = f->Rshift;
  const int gs = f->Gshift;
  const int bs = f->Bshift;
  const auto blend = [&](Uint32 p) {
    return (p & keep) | red[(p >> rs) & 0xFF] << rs | green[(p >> gs) & 0xFF] << gs |
           blue[(p >> bs) & 0xFF] << bs;
  };
  // A veil usually lies over large plain areas: a row equal to the last row
  // blended gets that row's result copied, and within a row a pixel equal to
  // its predecessor gets its predecessor's result.
  const std::size_t row_bytes = static_cast<std::size_t>(target.w) * sizeof(Uint32);
  std::vector<Uint32> last_input(static_cast<std::size_t>(target.w));
  const Uint32* last_output = nullptr;
  SurfaceLock lock(surface);
  for (int y = target.y; y < target.y + target.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(pixel_address(surface, target.x, y));
    if (last_output != nullptr && std::memcmp(row, last_input.data(), row_bytes) == 0) {
      std::memcpy(row, last_output, row_bytes);
      continue;
    }
    std::memcpy(last_input.data(), row, row_bytes);
    Uint32 run_input = row[0];
    Uint32 run_output = blend(run_input);
    for (int i = 0; i < target.w; ++i) {
      const Uint32 p = row[i];
      if (p != run_input) {
        run_input = p;
        run_output = blend(p);
      }
      row[i] = run_output;
    }
    last_output = row;
  }
}

Rect blit_at(SDL_Surface* surface, SDL_Surface* image, Anchor anchor, Point p) {
  if (image == nullptr) return {p.x, p.y, 0, 0};
  const Rect placed = anchored_rect(anchor, p, image->w, image->h);
  if (surface != nullptr && placed.w > 0 && placed.h > 0) {
    SDL_Rect target{placed.x, placed.y, placed.w, placed.h};  // SDL clips this copy
    SDL_BlitSurface(image, nullptr, surface, &target);
  }
  return placed;
}
