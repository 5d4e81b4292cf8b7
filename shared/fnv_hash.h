// fnv_hash.h: the FNV-1a hashes of bytes, for telling texts apart where no
// one attacks them: a journal's check of its own text, a checkpoint's note
// of what it had sent, a session document's id. Pure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

inline std::uint32_t fnv1a32(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

inline std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Sixteen lower-case hex digits.
inline std::string hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}
