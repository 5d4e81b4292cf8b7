// overlay_json.cpp: string escaping with a careful UTF-8 decoder, shortest
// round-trip doubles without std::to_chars (absent for doubles in some libc++
// builds the browser toolchain ships), and the two records' writers.
#include "overlay_json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace overlay_json {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t code_point;
  size_t length;  // bytes consumed, at least 1
};

// Decodes the character at text[i] by the table of well-formed UTF-8 byte
// sequences, which rules out overlong forms, surrogates and values above
// U+10FFFF. A broken sequence consumes its valid prefix (or one byte).
Decoded decode_utf8(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {lead, 1};
  int trailing = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {kReplacement, 1};
  }
  size_t length = 1;
  for (int k = 0; k < trailing; ++k) {
    if (i + length >= text.size()) return {kReplacement, length};
    const auto byte = static_cast<unsigned char>(text[i + length]);
    if (byte < low || byte > high) return {kReplacement, length};
    code_point = (code_point << 6) | (byte & 0x3F);
    ++length;
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, length};
}

void append_u_escape(std::string& out, unsigned unit) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
  out += buffer;
}

}  // namespace

void append_string(std::string& out, std::string_view utf8) {
  out += '"';
  for (size_t i = 0; i < utf8.size();) {
    const Decoded d = decode_utf8(utf8, i);
    i += d.length;
    const char32_t c = d.code_point;
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (c >= 0x20 && c <= 0x7E) {
      out += static_cast<char>(c);
    } else if (c > 0xFFFF) {
      const char32_t v = c - 0x10000;
      append_u_escape(out, 0xD800 + (v >> 10));
      append_u_escape(out, 0xDC00 + (v & 0x3FF));
    } else {
      append_u_escape(out, static_cast<unsigned>(c));
    }
  }
  out += '"';
}

std::string quote(std::string_view utf8) {
  std::string out;
  append_string(out, utf8);
  return out;
}

std::string shortest_double(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";

  // The fewest significant digits that read back exactly; 17 always do.
  char buffer[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }

  // Take "[-]d.ddde[+-]XX" apart into sign, digit string and exponent.
  const std::string_view text(buffer);
  const bool negative = text.front() == '-';
  const size_t e = text.find('e');
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] >= '0' && text[i] <= '9') digits += text[i];
  }
  const int exponent = std::atoi(buffer + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= -4 && exponent < 16) {
    // Positional, always with a fraction part ("2.0").
    if (exponent < 0) {
      out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
      const size_t int_len = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= int_len) {
        out += digits + std::string(int_len - digits.size(), '0') + ".0";
      } else {
        out += digits.substr(0, int_len) + "." + digits.substr(int_len);
      }
    }
  } else {
    // Scientific, with a sign and at least two exponent digits ("1e-05").
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    out += exp_text;
  }
  return out;
}

void append_number(std::string& out, long long value) { out += std::to_string(value); }

void append_number(std::string& out, double value) {
  out += std::isfinite(value) ? shortest_double(value) : "null";
}

}  // namespace overlay_json

namespace {

using overlay_json::append_number;
using overlay_json::append_string;

// Writes one object's members with the fixed separators.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~ObjectWriter() { out_ += '}'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  std::string& key(std::string_view name) {
    if (!first_) out_ += ", ";
    first_ = false;
    append_string(out_, name);
    out_ += ": ";
    return out_;
  }
  void member(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }
  void member(std::string_view name, int value) {
    append_number(key(name), static_cast<long long>(value));
  }
  void member(std::string_view name, double value) { append_number(key(name), value); }
  void member(std::string_view name, const std::string& value) { append_string(key(name), value); }
  // A literal would otherwise be taken as a bool.
  void member(std::string_view name, const char* value) = delete;
  void member(std::string_view name, const std::vector<std::string>& values) {
    std::string& out = key(name);
    out += '[';
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += ", ";
      append_string(out, values[i]);
    }
    out += ']';
  }

 private:
  std::string& out_;
  bool first_ = true;
};

void append_block(std::string& out, const ContentBlock& block) {
  ObjectWriter object(out);
  object.member("x", block.x);
  object.member("y", block.y);
  object.member("w", block.w);
  object.member("h", block.h);
  object.member("text", block.text);
  object.member("fontSize", block.fontSize);
  object.member("fontWeight", block.fontWeight);
  object.member("color", block.color);
  object.member("paddingX", block.paddingX);
  object.member("paddingY", block.paddingY);
  object.member("lineHeight", block.lineHeight);
  if (block.bgColor) object.member("bgColor", *block.bgColor);
  if (block.borderColor) object.member("borderColor", *block.borderColor);
}

}  // namespace

std::string encode_json(const ContentBlock& block) {
  std::string out;
  append_block(out, block);
  return out;
}

std::string encode_json(const OverlayPayload& p) {
  std::string out;
  out.reserve(512 + p.contentBlocks.size() * 200);
  {
    ObjectWriter object(out);
    object.member("menuVisible", p.menuVisible);
    object.member("hudVisible", p.hudVisible);
    object.member("modalVisible", p.modalVisible);
    object.member("blockPointer", p.blockPointer);
    object.member("leftLines", p.leftLines);
    object.member("rightLines", p.rightLines);
    object.member("centerLine", p.centerLine);
    std::string& blocks = object.key("contentBlocks");
    blocks += '[';
    for (size_t i = 0; i < p.contentBlocks.size(); ++i) {
      if (i > 0) blocks += ", ";
      append_block(blocks, p.contentBlocks[i]);
    }
    blocks += ']';
    object.member("toastText", p.toastText);
    object.member("modalKicker", p.modalKicker);
    object.member("modalTitle", p.modalTitle);
    object.member("modalBody", p.modalBody);
    object.member("modalLines", p.modalLines);
    object.member("primaryAction", p.primaryAction);
    object.member("primaryLabel", p.primaryLabel);
    object.member("secondaryAction", p.secondaryAction);
    object.member("secondaryLabel", p.secondaryLabel);
  }
  return out;
}
