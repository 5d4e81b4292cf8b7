// json_value.h: a small JSON reader and writer for the documents the game
// keeps and exchanges (the players list, settings files), which may come
// from another device or a person's editor: reading never throws, refuses
// anything that is not one whole JSON value, and bounds nesting depth.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  // Members in name order; a name given twice keeps its last value, as most readers do.
  using Object = std::map<std::string, JsonValue, std::less<>>;

  JsonValue() = default;  // null
  JsonValue(std::nullptr_t) {}
  JsonValue(bool value) : value_(value) {}
  JsonValue(double value) : value_(value) {}
  JsonValue(int value) : value_(static_cast<double>(value)) {}
  JsonValue(std::int64_t value) : value_(static_cast<double>(value)) {}
  JsonValue(std::string value) : value_(std::move(value)) {}
  JsonValue(std::string_view value) : value_(std::string(value)) {}
  JsonValue(const char* value) : value_(std::string(value)) {}
  JsonValue(Array value) : value_(std::make_shared<Array>(std::move(value))) {}
  JsonValue(Object value) : value_(std::make_shared<Object>(std::move(value))) {}

  bool is_null() const { return std::holds_alternative<std::monostate>(value_); }
  const bool* as_bool() const { return std::get_if<bool>(&value_); }
  const double* as_number() const { return std::get_if<double>(&value_); }
  const std::string* as_string() const { return std::get_if<std::string>(&value_); }
  const Array* as_array() const;
  const Object* as_object() const;

  // A member of an object, or nothing (also when this is no object).
  const JsonValue* find(std::string_view name) const;
  // Convenience reads of a member; nothing when absent or of another type.
  std::optional<std::string> string_member(std::string_view name) const;
  std::optional<bool> bool_member(std::string_view name) const;
  // A whole number in range; nothing for 1.5, NaN or out-of-range values.
  std::optional<std::int64_t> integer_member(std::string_view name, std::int64_t min,
                                             std::int64_t max) const;

  // The value as compact JSON text: UTF-8 kept as it is (control
  // characters, quotes and backslashes escaped), members in name order.
  std::string text() const;

 private:
  std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>,
               std::shared_ptr<Object>>
      value_;
};

// The value of a JSON text, or nothing when the text is not exactly one JSON
// value (surrounding whitespace allowed), is not valid UTF-8, or nests deeper
// than 64 levels.
std::optional<JsonValue> parse_json(std::string_view text);
