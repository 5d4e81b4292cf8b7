// page_texts_test.cpp: kettavo-texts.js, the host page's menu texts as the
// build wrote them, against the catalogue they come from. A file the build
// left stale, a text taken from the wrong key or a broken escape fails here.
#include "page_texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "language.h"
#include "utf8.h"

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;

// Reads the JSON string starting at text[i] == '"'; i ends past its closing quote.
std::string read_string(std::string_view text, size_t& i) {
  if (i >= text.size() || text[i] != '"') throw std::runtime_error("string expected");
  std::string out;
  for (++i; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) break;
    const char e = text[i];
    if (e == 'u') {
      char32_t c = std::stoul(std::string(text.substr(i + 1, 4)), nullptr, 16);
      i += 4;
      if (c >= 0xD800 && c < 0xDC00 && text.substr(i + 1, 2) == "\\u") {
        const char32_t low = std::stoul(std::string(text.substr(i + 3, 4)), nullptr, 16);
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
      append_utf8(out, c);
    } else {
      const std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
      const size_t at = from.find(e);
      if (at == std::string_view::npos) throw std::runtime_error("bad escape");
      out += to[at];
    }
  }
  if (i >= text.size()) throw std::runtime_error("unterminated string");
  ++i;
  return out;
}

// The members of the one flat object of strings in `script`, in order.
Texts read_object(std::string_view script) {
  const std::string_view open = "window.KETTAVO_TEXTS = Object.freeze({";
  const size_t start = script.find(open);
  if (start == std::string_view::npos) throw std::runtime_error("no KETTAVO_TEXTS");
  Texts members;
  size_t i = start + open.size();
  while (i < script.size() && script[i] != '}') {
    if (!members.empty()) {
      if (script.substr(i, 2) != ", ") throw std::runtime_error("separator expected");
      i += 2;
    }
    std::string key = read_string(script, i);
    if (script.substr(i, 2) != ": ") throw std::runtime_error("colon expected");
    i += 2;
    members.emplace_back(std::move(key), read_string(script, i));
  }
  if (script.substr(i) != "});\n") throw std::runtime_error("script does not end the object");
  return members;
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where each of the page's texts comes from, named here apart from the
// generator: the page's elements are filled by these names.
Texts catalogue_texts() {
  const LanguageManager lang;
  Texts texts = {
      {"title", lang.get_title()},
      {"subtitle", lang.get_subtitle()},
      {"press_space", lang.get_text("press_space")},
      {"press_i", lang.get_text("press_i")},
      {"research_link", std::string(fixed_text("page_research_link"))},
      {"guide_button", lang.get_text("license_title")},
      {"guide_kicker", std::string(fixed_text("dialog_guide_kicker"))},
      {"guide_title", std::string(fixed_text("dialog_guide_title"))},
      {"guide_lines", lang.get_license_text()},
      {"turn_sideways", std::string(fixed_text("page_turn_sideways"))},
      {"preparing", std::string(page_only_text("page_preparing"))},
  };
  for (const auto& [key, text] : RECORDS_TEXTS) texts.emplace_back(key, text);
  for (const auto& [key, text] : PLAYERS_TEXTS) texts.emplace_back(key, text);
  for (const auto& [key, text] : HUB_TEXTS) texts.emplace_back(key, text);
  for (const auto& [key, text] : HUB_PAGE_TEXTS) texts.emplace_back(key, text);
  return texts;
}

TEST(PageTexts, BuiltFileCarriesTheCatalogueTexts) {
  const std::string script = read_file(KETTAVO_PAGE_TEXTS_FILE);
  ASSERT_FALSE(script.empty()) << "the build wrote no " << KETTAVO_PAGE_TEXTS_FILE;
  // Plain ASCII: the page reads it right whatever character set it is served in.
  for (const char c : script) ASSERT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\n') << int(c);
  EXPECT_EQ(read_object(script), catalogue_texts());
  // The file is the generator's output as it stands, not an older one.
  EXPECT_EQ(script, page_texts_script());
}

}  // namespace
