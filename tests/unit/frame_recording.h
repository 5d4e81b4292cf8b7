// frame_recording.h: what the frame tests keep of a presented frame: a 64-bit
// FNV-1a-based hash of the window's visible pixels (stable across runs,
// compilers and standard libraries), and a pixel-by-pixel comparison of two
// windows.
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

// Classic byte-wise FNV-1a, for texts and single values.
inline std::uint64_t fnv1a(std::string_view text, std::uint64_t hash = kFnvOffset) {
  for (unsigned char c : text) hash = (hash ^ c) * kFnvPrime;
  return hash;
}

inline std::uint64_t fnv1a_value(std::uint64_t value, std::uint64_t hash = kFnvOffset) {
  for (int i = 0; i < 8; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xff)) * kFnvPrime;
  return hash;
}

// One step of the block hash: FNV-1a's xor and multiplication on a whole
// word, then the high half folded onto the low one, because a multiplication
// only carries a difference upward and would leave it in the top bits, where
// the next xor of two lanes can cancel it. Both parts are bijections.
inline std::uint64_t fnv_word_step(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * kFnvPrime;
  return hash ^ (hash >> 32);
}

// A hash of megabytes of pixels: 8-byte words in four interleaved lanes (four
// independent multiplications run at once), each lane seeded apart, folded
// together at the end, then the tail bytes and the length. Every step is a
// bijection of one lane or of the running value, so a change in any one word
// always changes the result.
inline std::uint64_t block_hash(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint64_t lane[4] = {kFnvOffset, kFnvOffset ^ 0x9e3779b97f4a7c15ull,
                           kFnvOffset ^ 0xbf58476d1ce4e5b9ull, kFnvOffset ^ 0x94d049bb133111ebull};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i + 8 * k, 8);
      lane[k] = fnv_word_step(lane[k], word);
    }
  }
  std::uint64_t hash = lane[0];
  for (int k = 1; k < 4; ++k) hash = fnv_word_step(hash, lane[k]);
  for (; i < size; ++i) hash = fnv_word_step(hash, bytes[i]);
  return fnv_word_step(hash, size);
}

// The hash of a picture: its size and the visible bytes of its rows, never
// the padding at the end of a row.
inline std::uint64_t picture_hash(const void* pixels, int pitch, int w, int h,
                                  int bytes_per_pixel) {
  const std::size_t row_bytes =
      static_cast<std::size_t>(w) * static_cast<std::size_t>(bytes_per_pixel);
  const std::size_t total = row_bytes * static_cast<std::size_t>(h);
  std::uint64_t hash = fnv1a_value((std::uint64_t(std::uint32_t(w)) << 32) | std::uint32_t(h));
  if (static_cast<std::size_t>(pitch) == row_bytes)
    return fnv1a_value(block_hash(pixels, total), hash);
  std::vector<char> rows(total);
  for (int y = 0; y < h; ++y) {
    std::memcpy(rows.data() + static_cast<std::size_t>(y) * row_bytes,
                static_cast<const char*>(pixels) + std::ptrdiff_t{y} * pitch, row_bytes);
  }
  return fnv1a_value(block_hash(rows.data(), total), hash);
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
