// fuzz_text_wrap.cpp: word wrapping of arbitrary bytes with a fake measure.
// The first two input bytes give the width limit, the rest is the text.
// Checked: at least one line and one per paragraph; no line holds a '\n';
// the words come out unchanged and in order; a line of two or more words
// fits the limit (only a lone over-wide word may stand wider).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "text_wrap.h"

namespace {

// Every byte is 1 to 8 pixels wide, so widths depend on the text itself.
int fake_width(std::string_view text) {
  int width = 0;
  for (unsigned char c : text) width += 1 + (c % 8);
  return width;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // -200 .. 823: negative and zero limits too.
  const int max_width = static_cast<int>((data[0] << 2) | (data[1] & 3)) - 200;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  int measured = 0;
  const MeasureFn measure = [&measured](std::string_view s) {
    ++measured;
    return fake_width(s);
  };
  const std::vector<std::string> lines = wrap_text(text, measure, max_width);

  check(!lines.empty());
  std::size_t newlines = 0;
  for (char c : text) newlines += c == '\n';
  check(lines.size() >= newlines + 1);

  std::vector<std::string> words_out;
  for (const std::string& line : lines) {
    check(line.find('\n') == std::string::npos);
    const std::vector<std::string> words = split_words(line);
    // Words are rejoined with exactly one space.
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    check(joined == line);
    if (words.size() >= 2) check(fake_width(line) <= max_width);
    words_out.insert(words_out.end(), words.begin(), words.end());
  }
  check(words_out == split_words(text));
  return 0;
}
