// utf8.h: the one UTF-8 decoder of the code base, used by word wrapping and by
// the overlay's JSON strings, and its encoder, which the readers of JSON text
// (tests and fuzzers) use to turn escapes back into bytes. Pure, no SDL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What stands for a broken sequence.
inline constexpr char32_t kUtf8Replacement = 0xFFFD;

struct Utf8Char {
  char32_t code_point;
  std::size_t length;  // bytes consumed, at least 1
};

// Decodes the character at text[i] (i < text.size()) by the table of
// well-formed UTF-8 byte sequences, which rules out overlong forms,
// surrogates and values above U+10FFFF. A broken sequence gives
// kUtf8Replacement and consumes its valid prefix (or one byte): one
// replacement per maximal invalid subsequence, as UTF-8 decoders usually do.
Utf8Char decode_utf8(std::string_view text, std::size_t i);

// Appends code point c (at most U+10FFFF) as UTF-8.
void append_utf8(std::string& out, char32_t c);
