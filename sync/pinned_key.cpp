// pinned_key.cpp: a facility certificate's key fingerprint, as a person
// copies it from openssl (hex, with or without colons) or in curl's own
// form, turned into the form curl pins.
#include <cctype>
#include <string>
#include <vector>

#include "http_client.h"

namespace {

// Turns a key fingerprint into the form curl pins, or into an empty string when it fits neither
// accepted form. Text that starts with curl's prefix is checked for length and digits and returned
// unchanged. Other text is read as pairs of hex digits, which must give 32 bytes, and these are
// encoded in base64 behind the prefix.
std::string base64(const std::vector<unsigned char>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned a = bytes[i];
    const unsigned b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const unsigned c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    // Three bytes give four 6-bit digits. 32 bytes leave two for the last group, so the result has
    // 44 characters and one '='.
    const unsigned triple = (a << 16) | (b << 8) | c;
    out += kDigits[(triple >> 18) & 63];
    out += kDigits[(triple >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(triple >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[triple & 63] : '=';
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

std::string pinned_key_form(const std::string& fingerprint) {
  constexpr std::string_view kPrefix = "sha256//";
  if (fingerprint.rfind(kPrefix, 0) == 0) {
    // 32 bytes in base64: 43 digits and one '='.
    const std::string digits = fingerprint.substr(kPrefix.size());
    if (digits.size() != 44 || digits.back() != '=') return {};
    for (std::size_t i = 0; i + 1 < digits.size(); ++i) {
      const char c = digits[i];
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/') return {};
    }
    return fingerprint;
  }
  std::vector<unsigned char> bytes;
  // The first digit of a pair, or -1 between pairs: "8f" becomes 8 * 16 + 15 = 143.
  int high = -1;
  for (const char c : fingerprint) {
    if (c == ':' || c == ' ') continue;
    const int v = hex_value(c);
    if (v < 0) return {};
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<unsigned char>(high * 16 + v));
      high = -1;
    }
  }
  // Refuses a digit left without its pair.
  if (high >= 0 || bytes.size() != 32) return {};
  return std::string(kPrefix) + base64(bytes);
}
