// frame_recording.h: what the frame tests keep of a presented frame: a 64-bit
// FNV-1a hash of the window's visible pixels (stable across runs, compilers
// and standard libraries), and a pixel-by-pixel comparison of two windows.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
inline constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a over 8-byte words in four interleaved lanes (a window's pixels are
// megabytes; four independent multiplications run at once), folded into one
// value at the end; the tail byte by byte. Every step, the fold included, is
// a bijection of one lane or of the running value, so a change in any one
// word always changes the result.
inline std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash = kFnvOffset) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  if (size >= 32) {
    std::uint64_t lane[4] = {hash, hash + 1, hash + 2, hash + 3};
    for (; i + 32 <= size; i += 32) {
      for (int k = 0; k < 4; ++k) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i + 8 * k, 8);
        lane[k] = (lane[k] ^ word) * kFnvPrime;
      }
    }
    hash = lane[0];
    for (int k = 1; k < 4; ++k) hash = (hash ^ lane[k]) * kFnvPrime;
  }
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * kFnvPrime;
  }
  for (; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

inline std::uint64_t fnv1a(std::string_view text, std::uint64_t hash = kFnvOffset) {
  return fnv1a(text.data(), text.size(), hash);
}

inline std::uint64_t fnv1a_value(std::uint64_t value, std::uint64_t hash = kFnvOffset) {
  return fnv1a(&value, sizeof value, hash);
}

// The hash of a picture: its size, then each row's visible bytes, never the
// padding at the end of a row.
inline std::uint64_t picture_hash(const void* pixels, int pitch, int w, int h,
                                  int bytes_per_pixel) {
  std::uint64_t hash = fnv1a_value((std::uint64_t(std::uint32_t(w)) << 32) | std::uint32_t(h));
  const std::size_t row_bytes =
      static_cast<std::size_t>(w) * static_cast<std::size_t>(bytes_per_pixel);
  for (int y = 0; y < h; ++y) {
    hash = fnv1a(static_cast<const char*>(pixels) + std::ptrdiff_t{y} * pitch, row_bytes, hash);
  }
  return hash;
}

// The pixels on screen, hashed; 0 when the window has no surface.
inline std::uint64_t window_hash(SDL_Window* window) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (s == nullptr) return 0;
  SDL_LockSurface(s);
  const std::uint64_t hash =
      picture_hash(s->pixels, s->pitch, s->w, s->h, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  return hash;
}

// window_hash for a run of frames: it keeps the last frame it hashed, and a
// frame whose pixels equal it (most frames: nothing changed) is compared, a
// few times faster than hashing it again, above all in sanitizer builds.
class WindowHasher {
 public:
  std::uint64_t operator()(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s == nullptr) return 0;
    const std::size_t row_bytes = static_cast<std::size_t>(s->w) * s->format->BytesPerPixel;
    SDL_LockSurface(s);
    const auto row = [s](int y) {
      return static_cast<const char*>(s->pixels) + std::ptrdiff_t{y} * s->pitch;
    };
    bool same = s->w == w_ && s->h == h_ && s->format->BytesPerPixel == bpp_;
    for (int y = 0; same && y < s->h; ++y) {
      same = std::memcmp(row(y), last_.data() + static_cast<std::size_t>(y) * row_bytes,
                         row_bytes) == 0;
    }
    if (!same) {
      w_ = s->w;
      h_ = s->h;
      bpp_ = s->format->BytesPerPixel;
      last_.resize(row_bytes * static_cast<std::size_t>(s->h));
      for (int y = 0; y < s->h; ++y) {
        std::memcpy(last_.data() + static_cast<std::size_t>(y) * row_bytes, row(y), row_bytes);
      }
      hash_ = picture_hash(last_.data(), static_cast<int>(row_bytes), w_, h_, bpp_);
    }
    SDL_UnlockSurface(s);
    return hash_;
  }

 private:
  std::vector<char> last_;
  int w_ = -1, h_ = -1, bpp_ = 0;
  std::uint64_t hash_ = 0;
};

// Where two windows' presented pixels first differ ("size 1440x900 vs
// 1000x700", "pixel (12, 40): 0x00ffffff vs 0x00fefefe"); nothing when the same.
inline std::optional<std::string> first_pixel_difference(SDL_Window* a, SDL_Window* b) {
  SDL_Surface* sa = SDL_GetWindowSurface(a);
  SDL_Surface* sb = SDL_GetWindowSurface(b);
  if (sa == nullptr || sb == nullptr) {
    if (sa == sb) return std::nullopt;
    return std::string("only one window has a surface");
  }
  if (sa->w != sb->w || sa->h != sb->h || sa->format->format != sb->format->format) {
    return "size " + std::to_string(sa->w) + "x" + std::to_string(sa->h) + " " +
           SDL_GetPixelFormatName(sa->format->format) + " vs " + std::to_string(sb->w) + "x" +
           std::to_string(sb->h) + " " + SDL_GetPixelFormatName(sb->format->format);
  }
  const int bpp = sa->format->BytesPerPixel;
  const std::size_t row_bytes = static_cast<std::size_t>(sa->w) * static_cast<std::size_t>(bpp);
  for (int y = 0; y < sa->h; ++y) {
    const auto* ra = static_cast<const unsigned char*>(sa->pixels) + std::ptrdiff_t{y} * sa->pitch;
    const auto* rb = static_cast<const unsigned char*>(sb->pixels) + std::ptrdiff_t{y} * sb->pitch;
    if (std::memcmp(ra, rb, row_bytes) == 0) continue;
    for (int x = 0; x < sa->w; ++x) {
      Uint32 pa = 0, pb = 0;
      std::memcpy(&pa, ra + x * bpp, static_cast<std::size_t>(bpp));
      std::memcpy(&pb, rb + x * bpp, static_cast<std::size_t>(bpp));
      if (pa == pb) continue;
      char text[96];
      std::snprintf(text, sizeof text, "pixel (%d, %d): 0x%08x vs 0x%08x", x, y, unsigned(pa),
                    unsigned(pb));
      return std::string(text);
    }
  }
  return std::nullopt;
}
