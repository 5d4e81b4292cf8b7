// text_wrap.h: greedy word wrapping by measured width, with the measuring
// left to the caller so the line-breaking rules run without fonts or SDL.
// senior_helpers wraps with a Font; tests wrap with fake widths.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"

// Rendered width of a text in pixels.
using MeasureFn = std::function<int(std::string_view)>;

// True for the code points that separate words: ASCII \t \n \v \f \r, space
// and \x1c-\x1f, and the Unicode white space U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_word_separator(char32_t code_point);

// Words of one paragraph: runs of bytes between separators, decoded as UTF-8.
// Bytes that are not valid UTF-8 count as ordinary (non-space) characters.
std::vector<std::string> split_words(std::string_view paragraph);

// Wraps text into lines no wider than max_width where words allow it. Every
// '\n' starts a paragraph (empty paragraphs give empty lines); words are
// rejoined with one space; only candidates of two or more words are measured,
// so a single over-wide word stands alone. A width equal to max_width fits.
// The result always holds at least one line.
std::vector<std::string> wrap_text(std::string_view text, const MeasureFn& measure, int max_width);

// Top of the first line of a block of line_count lines, each line_size +
// line_gap high with no gap after the last, centred vertically in rect. A
// block taller than rect starts at rect's top.
int wrapped_block_top(const Rect& rect, int line_count, int line_size, int line_gap);
