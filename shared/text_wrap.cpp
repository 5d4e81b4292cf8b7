// text_wrap.cpp: UTF-8 word splitting and the greedy line breaker.
#include "text_wrap.h"

#include <algorithm>

#include "utf8.h"

bool is_word_separator(char32_t c) {
  if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return true;
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::vector<std::string> split_words(std::string_view paragraph) {
  std::vector<std::string> words;
  std::size_t word_start = 0;
  bool in_word = false;
  std::size_t pos = 0;
  while (pos < paragraph.size()) {
    const auto [code, length] = decode_utf8(paragraph, pos);
    const bool separator = is_word_separator(code);
    if (separator && in_word) {
      words.emplace_back(paragraph.substr(word_start, pos - word_start));
      in_word = false;
    } else if (!separator && !in_word) {
      word_start = pos;
      in_word = true;
    }
    pos += length;
  }
  if (in_word) words.emplace_back(paragraph.substr(word_start));
  return words;
}

std::vector<std::string> wrap_text(std::string_view text, const MeasureFn& measure, int max_width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view paragraph =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::vector<std::string> words = split_words(paragraph);
    if (words.empty()) {
      lines.emplace_back();
    } else {
      std::string current = words.front();
      for (std::size_t i = 1; i < words.size(); ++i) {
        std::string candidate = current + ' ' + words[i];
        if (measure(candidate) <= max_width) {
          current = std::move(candidate);
        } else {
          lines.push_back(std::move(current));
          current = words[i];
        }
      }
      lines.push_back(std::move(current));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

int wrapped_block_top(const Rect& rect, int line_count, int line_size, int line_gap) {
  const int line_height = line_size + line_gap;
  const int block_height = line_count * line_height - line_gap;
  return rect.y + std::max(0, Rect::floor_half(rect.h - block_height));
}
