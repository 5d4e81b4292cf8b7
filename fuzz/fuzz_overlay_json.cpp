// fuzz_overlay_json.cpp: the overlay's JSON strings and numbers on arbitrary
// input. A string literal must be printable ASCII, open and close with the
// only unescaped quotes, and decode (with the small decoder below, not the
// encoder's own code) back to the input when the input is valid UTF-8, or
// to valid UTF-8 with U+FFFD in place of the broken bytes otherwise. A
// double's text must read back to the same double and be the shortest that
// does; a whole content block must stay printable ASCII with balanced quotes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "content_blocks.h"
#include "fuzz_input.h"
#include "overlay_json.h"
#include "utf8.h"

namespace {

// Valid UTF-8 by the definition: decode each sequence by its lead byte's bit
// pattern, then reject overlong forms, surrogates and values past U+10FFFF.
bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < minimum[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    i += n;
  }
  return true;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one JSON string literal that spans the whole text; nothing when it
// is not one (lone surrogates included).
std::optional<std::string> decode_json_string(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i + 1 < json.size();) {
    const char c = json[i++];
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 >= json.size()) return std::nullopt;
    const char e = json[i++];
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        const auto unit = [&](size_t at) -> long {
          if (at + 4 >= json.size()) return -1;
          long v = 0;
          for (size_t k = 0; k < 4; ++k) {
            const int h = hex(json[at + k]);
            if (h < 0) return -1;
            v = v * 16 + h;
          }
          return v;
        };
        const long first = unit(i);
        if (first < 0) return std::nullopt;
        i += 4;
        if (first >= 0xDC00 && first <= 0xDFFF) return std::nullopt;
        if (first >= 0xD800 && first <= 0xDBFF) {
          if (i + 1 >= json.size() || json[i] != '\\' || json[i + 1] != 'u') return std::nullopt;
          const long second = unit(i + 2);
          if (second < 0xDC00 || second > 0xDFFF) return std::nullopt;
          i += 6;
          append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        } else {
          append_utf8(out, static_cast<char32_t>(first));
        }
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

bool printable_ascii(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Unescaped quotes of a JSON text, which must come in pairs.
size_t unescaped_quotes(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      ++count;
    }
  }
  return count;
}

size_t count_of(std::string_view haystack, std::string_view needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

bool reads_back(const std::string& text, double value) {
  const double back = std::strtod(text.c_str(), nullptr);
  return std::memcmp(&back, &value, sizeof value) == 0;
}

void check_double(double value) {
  const std::string text = overlay_json::shortest_double(value);
  std::string number;
  overlay_json::append_number(number, value);
  if (std::isnan(value)) {
    check(text == "nan" && number == "null");
    return;
  }
  if (std::isinf(value)) {
    check(text == (value > 0 ? "inf" : "-inf") && number == "null");
    return;
  }
  check(number == text);
  check(reads_back(text, value));
  // Shortest: one significant digit fewer no longer reads back.
  std::string digits;
  for (char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.size() > 1) {
    char shorter[64];
    std::snprintf(shorter, sizeof shorter, "%.*e", static_cast<int>(digits.size()) - 2, value);
    check(!reads_back(shorter, value));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string quoted = overlay_json::quote(text);
  check(printable_ascii(quoted));
  check(unescaped_quotes(quoted) == 2);
  const std::optional<std::string> decoded = decode_json_string(quoted);
  check(decoded.has_value());
  check(valid_utf8(*decoded));
  if (valid_utf8(text)) {
    check(*decoded == text);
  } else {
    const std::string_view replacement = "\xEF\xBF\xBD";
    const size_t before = count_of(text, replacement);
    const size_t after = count_of(*decoded, replacement);
    check(after > before && after <= before + size);
  }

  if (size >= sizeof(double)) {
    double value;
    std::memcpy(&value, data, sizeof value);
    check_double(value);
  }

  ContentBlock block;
  block.text = std::string(text);
  block.color = std::string(text.substr(0, 9));
  if (size > 3) block.bgColor = std::string(text.substr(size / 2));
  block.lineHeight = size >= 8 ? std::strtod(std::string(text.substr(0, 8)).c_str(), nullptr) : 1.0;
  const std::string json = encode_json(block);
  check(printable_ascii(json));
  check(unescaped_quotes(json) % 2 == 0);
  check(json.front() == '{' && json.back() == '}');
  check(json.find(quoted) != std::string::npos);
  return 0;
}
