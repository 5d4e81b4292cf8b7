// json_value.cpp: the JSON reader (a recursive descent over the text, RFC 8259)
// and writer.
#include "json_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "utf8.h"

namespace {

constexpr int kMaxDepth = 64;

// Whether every byte sequence is well-formed UTF-8: a replacement character
// from the decoder counts only where the text really holds U+FFFD.
bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = decode_utf8(text, i);
    if (c.code_point == kUtf8Replacement && text.substr(i, 3) != "\xEF\xBF\xBD") return false;
    i += c.length;
  }
  return true;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> document() {
    auto value = parse_value(0);
    skip_space();
    if (!value || pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool take(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::optional<JsonValue> parse_value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    skip_space();
    if (pos_ >= text_.size()) return std::nullopt;
    const char c = text_[pos_];
    if (c == '{') return parse_object(depth);
    if (c == '[') return parse_array(depth);
    if (c == '"') {
      auto s = parse_string();
      if (!s) return std::nullopt;
      return JsonValue(std::move(*s));
    }
    if (take("true")) return JsonValue(true);
    if (take("false")) return JsonValue(false);
    if (take("null")) return JsonValue();
    return parse_number();
  }

  std::optional<JsonValue> parse_object(int depth) {
    ++pos_;  // {
    JsonValue::Object members;
    skip_space();
    if (take("}")) return JsonValue(std::move(members));
    while (true) {
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
      auto name = parse_string();
      if (!name) return std::nullopt;
      skip_space();
      if (!take(":")) return std::nullopt;
      auto value = parse_value(depth + 1);
      if (!value) return std::nullopt;
      members.insert_or_assign(std::move(*name), std::move(*value));
      skip_space();
      if (take("}")) return JsonValue(std::move(members));
      if (!take(",")) return std::nullopt;
    }
  }

  std::optional<JsonValue> parse_array(int depth) {
    ++pos_;  // [
    JsonValue::Array items;
    skip_space();
    if (take("]")) return JsonValue(std::move(items));
    while (true) {
      auto value = parse_value(depth + 1);
      if (!value) return std::nullopt;
      items.push_back(std::move(*value));
      skip_space();
      if (take("]")) return JsonValue(std::move(items));
      if (!take(",")) return std::nullopt;
    }
  }

  std::optional<unsigned> hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return value;
  }

  std::optional<std::string> parse_string() {
    ++pos_;  // "
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') {
        if (!is_valid_utf8(out)) return std::nullopt;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return std::nullopt;
      const char e = text_[pos_++];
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
          auto cp = hex4();
          if (!cp) return std::nullopt;
          if (*cp >= 0xD800 && *cp < 0xDC00) {
            // A high surrogate must be followed by its low half.
            if (!take("\\u")) return std::nullopt;
            auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
            *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
          } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
            return std::nullopt;
          }
          append_utf8(out, static_cast<char32_t>(*cp));
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<JsonValue> parse_number() {
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    const auto digits = [this] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    const std::size_t int_start = pos_;
    const std::size_t int_digits = digits();
    if (int_digits == 0) return std::nullopt;
    if (int_digits > 1 && text_[int_start] == '0') return std::nullopt;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) return std::nullopt;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (digits() == 0) return std::nullopt;
    }
    // strtod on a copy: from_chars for doubles is missing from some of the
    // standard libraries the game is built with.
    const std::string number(text_.substr(start, pos_ - start));
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
    return JsonValue(value);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", u);
      out += code;
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (std::abs(value) < 9007199254740992.0 && value == std::floor(value)) {
    out += std::to_string(static_cast<long long>(value));
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  out += text;
}

void append_value(std::string& out, const JsonValue& value) {
  if (const bool* b = value.as_bool()) {
    out += *b ? "true" : "false";
  } else if (const double* n = value.as_number()) {
    append_number(out, *n);
  } else if (const std::string* s = value.as_string()) {
    append_quoted(out, *s);
  } else if (const JsonValue::Array* a = value.as_array()) {
    out += '[';
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (i > 0) out += ',';
      append_value(out, (*a)[i]);
    }
    out += ']';
  } else if (const JsonValue::Object* o = value.as_object()) {
    out += '{';
    bool first = true;
    for (const auto& [name, member] : *o) {
      if (!first) out += ',';
      first = false;
      append_quoted(out, name);
      out += ':';
      append_value(out, member);
    }
    out += '}';
  } else {
    out += "null";
  }
}

}  // namespace

const JsonValue::Array* JsonValue::as_array() const {
  const auto* p = std::get_if<std::shared_ptr<Array>>(&value_);
  return p ? p->get() : nullptr;
}

const JsonValue::Object* JsonValue::as_object() const {
  const auto* p = std::get_if<std::shared_ptr<Object>>(&value_);
  return p ? p->get() : nullptr;
}

const JsonValue* JsonValue::find(std::string_view name) const {
  const Object* object = as_object();
  if (!object) return nullptr;
  const auto it = object->find(name);
  return it != object->end() ? &it->second : nullptr;
}

std::optional<std::string> JsonValue::string_member(std::string_view name) const {
  const JsonValue* member = find(name);
  const std::string* s = member ? member->as_string() : nullptr;
  if (!s) return std::nullopt;
  return *s;
}

std::optional<bool> JsonValue::bool_member(std::string_view name) const {
  const JsonValue* member = find(name);
  const bool* b = member ? member->as_bool() : nullptr;
  if (!b) return std::nullopt;
  return *b;
}

std::optional<std::int64_t> JsonValue::integer_member(std::string_view name, std::int64_t min,
                                                      std::int64_t max) const {
  const JsonValue* member = find(name);
  const double* n = member ? member->as_number() : nullptr;
  // Compared as doubles before converting: a huge or NaN value must never
  // reach the integer conversion, whose result would be undefined.
  if (!n || !(*n >= static_cast<double>(min) && *n <= static_cast<double>(max)) ||
      *n != std::floor(*n)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*n);
}

std::string JsonValue::text() const {
  std::string out;
  append_value(out, *this);
  return out;
}

std::optional<JsonValue> parse_json(std::string_view text) { return Reader(text).document(); }
