// overlay_json.cpp: string escaping (through the shared UTF-8 decoder), shortest
// round-trip doubles (std::to_chars, or a search over printf's forms where
// the standard library lacks it for doubles, as older libc++ builds of the
// browser toolchain do), and the two records' writers.
#include "overlay_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "utf8.h"

// libstdc++ announces a floating-point to_chars; libc++ has one from 14 on
// without announcing it.
#if defined(__cpp_lib_to_chars) || (defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 14000)
#define KETTAVO_HAS_FLOAT_TO_CHARS 1
#else
#define KETTAVO_HAS_FLOAT_TO_CHARS 0
#endif

namespace overlay_json {
namespace {

void append_u_escape(std::string& out, unsigned unit) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
  out += buffer;
}

// A finite double's decimal form: its significant digits without trailing
// zeros ("0" for zero) and the power of ten of the first digit.
struct Decimal {
  bool negative = false;
  std::string digits = "0";
  int exponent = 0;
};

// Takes "[-]d[.ddd]e[+-]XX", as printf's %e and to_chars write it, apart.
Decimal from_scientific(std::string_view text) {
  Decimal d;
  d.negative = !text.empty() && text.front() == '-';
  const size_t e = text.find('e');
  d.digits.clear();
  for (size_t i = d.negative ? 1 : 0; i < e; ++i) {
    if (text[i] >= '0' && text[i] <= '9') d.digits += text[i];
  }
  d.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Python's float repr: positional from 1e-4 up to below 1e16, always with a
// fraction part ("2.0"); otherwise scientific with a sign and at least two
// exponent digits ("1e-05", "1e+16").
std::string python_layout(const Decimal& d) {
  const std::string& digits = d.digits;
  const int exponent = d.exponent;
  std::string out = d.negative ? "-" : "";
  if (exponent >= -4 && exponent < 16) {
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
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    out += exp_text;
  }
  return out;
}

}  // namespace

void append_string(std::string& out, std::string_view utf8) {
  out += '"';
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char d = decode_utf8(utf8, i);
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
#if KETTAVO_HAS_FLOAT_TO_CHARS
  // Without a precision, to_chars gives the fewest digits that read back to
  // the same double, the nearest such decimal when there is a choice.
  char buffer[40];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return python_layout(from_scientific(std::string_view(buffer, result.ptr - buffer)));
#else
  return shortest_double_without_to_chars(value);
#endif
}

std::string shortest_double_without_to_chars(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // For each length, the decimals nearest to the value on either side are the
  // only candidates: printf's correctly rounded one, and its neighbour one
  // unit away on the value's other side. Next to a power of two the gaps to
  // the neighbouring doubles differ, so the rounded one can miss while the
  // neighbour reads back. 17 digits always do.
  const double magnitude = std::fabs(value);
  char buffer[40];
  Decimal found;
  for (int length = 1; length <= 17; ++length) {
    std::snprintf(buffer, sizeof buffer, "%.*e", length - 1, magnitude);
    found = from_scientific(buffer);
    const double rounded = std::strtod(buffer, nullptr);
    if (rounded == magnitude || length == 17) break;
    // The digits as an integer, scaled by 10^scale.
    unsigned long long mantissa = std::strtoull(found.digits.c_str(), nullptr, 10);
    for (size_t i = found.digits.size(); i < static_cast<size_t>(length); ++i) mantissa *= 10;
    const int scale = found.exponent - (length - 1);
    mantissa = rounded < magnitude ? mantissa + 1 : mantissa - 1;
    std::snprintf(buffer, sizeof buffer, "%llue%d", mantissa, scale);
    if (std::strtod(buffer, nullptr) == magnitude) {
      std::string digits = std::to_string(mantissa);
      found.exponent = scale + static_cast<int>(digits.size()) - 1;
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      found.digits = std::move(digits);
      break;
    }
  }
  found.negative = std::signbit(value);
  return python_layout(found);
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
