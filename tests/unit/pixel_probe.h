// pixel_probe.h: helpers for tests that draw on off-screen SDL surfaces:
// make a surface, read a pixel's colour, find where ink landed, save a PNG
// under KETTAVO_TEST_OUTPUT_DIR/screens for a person to look at.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "font.h"
#include "geometry.h"

namespace pixel_probe {

inline SurfacePtr make_surface(int w, int h, Color fill, Uint32 format = SDL_PIXELFORMAT_RGB888) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
  SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, fill.r, fill.g, fill.b));
  return s;
}

// Colour of a pixel of a 16- or 32-bit surface.
inline Color at(SDL_Surface* s, int x, int y) {
  const auto* row =
      static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
  const Uint32 value = s->format->BytesPerPixel == 2 ? reinterpret_cast<const Uint16*>(row)[x]
                                                     : reinterpret_cast<const Uint32*>(row)[x];
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return {r, g, b};
}

inline std::string describe(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Whether pixel (x, y) has the expected colour, each channel within tolerance.
inline testing::AssertionResult has_color(SDL_Surface* s, int x, int y, Color expected,
                                          int tolerance = 0) {
  const Color actual = at(s, x, y);
  const bool close = std::abs(actual.r - expected.r) <= tolerance &&
                     std::abs(actual.g - expected.g) <= tolerance &&
                     std::abs(actual.b - expected.b) <= tolerance;
  if (close) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe(actual)
                                     << ", expected " << describe(expected);
}

// Bounding box of the pixels in region whose colour is not background.
inline std::optional<Rect> ink_bounds(SDL_Surface* s, const Rect& region, Color background) {
  int left = region.right(), top = region.bottom(), right = region.x - 1, bottom = region.y - 1;
  for (int y = std::max(0, region.y); y < std::min(s->h, region.bottom()); ++y) {
    for (int x = std::max(0, region.x); x < std::min(s->w, region.right()); ++x) {
      if (at(s, x, y) == background) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < left) return std::nullopt;
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

// Saves the surface as <test output>/screens/<name>.png; returns success.
inline bool save_screen(SDL_Surface* s, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(KETTAVO_TEST_OUTPUT_DIR) / "screens";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return IMG_SavePNG(s, (dir / (name + ".png")).string().c_str()) == 0;
}

}  // namespace pixel_probe
