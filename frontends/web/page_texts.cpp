// page_texts.cpp: the host page's texts, taken from the catalogue through the
// same lookups the desktop menu uses, and the script that carries them.
#include "page_texts.h"

#include <cstdio>

#include "constants.h"
#include "language.h"
#include "overlay_json.h"

std::vector<std::pair<std::string_view, std::string>> page_texts() {
  const LanguageManager lang;
  std::vector<std::pair<std::string_view, std::string>> texts = {
      {"title", lang.get_title()},
      {"subtitle", lang.get_subtitle()},
      {"press_space", lang.get_text("press_space")},
      {"press_i", lang.get_text("press_i")},
      {"research_link", std::string(fixed_text("page_research_link"))},
      {"guide_button", lang.get_text("license_title")},
      // The guide dialog shows the guide's lines under the record's texts,
      // which name it.
      {"guide_kicker", std::string(fixed_text("dialog_guide_kicker"))},
      {"guide_title", std::string(fixed_text("dialog_guide_title"))},
      {"guide_lines", lang.get_license_text()},
      {"turn_sideways", std::string(fixed_text("page_turn_sideways"))},
      {"preparing", std::string(page_only_text("page_preparing"))},
  };
  // The records view and its notice: the page knows them by their catalogue keys.
  for (const auto& [key, text] : RECORDS_TEXTS) texts.emplace_back(key, std::string(text));
  for (const auto& [key, text] : PLAYERS_TEXTS) texts.emplace_back(key, std::string(text));
  for (const auto& [key, text] : HUB_TEXTS) texts.emplace_back(key, std::string(text));
  for (const auto& [key, text] : HUB_PAGE_TEXTS) texts.emplace_back(key, std::string(text));
  return texts;
}

std::string page_texts_script() {
  // Escaped to ASCII like the state record, so the page reads the same texts
  // whatever character set the server announces for a script.
  std::string json = "{";
  bool first = true;
  for (const auto& [name, text] : page_texts()) {
    if (!first) json += ", ";
    first = false;
    overlay_json::append_string(json, name);
    json += ": ";
    overlay_json::append_string(json, text);
  }
  json += "}";
  return "// kettavo-texts.js: written by the build from the text catalogue "
         "(content/language.h, language.cpp).\n"
         "'use strict';\n"
         "window.KETTAVO_TEXTS = Object.freeze(" +
         json + ");\n";
}

namespace {

std::string css_colour(const Color& c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
  return hex;
}

}  // namespace

std::string web_app_manifest() {
  const LanguageManager lang;
  std::string json = "{\n";
  const auto member = [&json](std::string_view name, std::string_view value) {
    json += "  ";
    overlay_json::append_string(json, name);
    json += ": ";
    overlay_json::append_string(json, value);
    json += ",\n";
  };
  member("id", "./");
  member("name", lang.get_title());
  member("short_name", lang.get_title());
  member("description", lang.get_subtitle());
  member("lang", lang.get_current_language());
  member("dir", "ltr");
  member("start_url", "./");
  member("scope", "./");
  // Standalone rather than fullscreen: the tablet's clock and battery stay in
  // sight, and the game's own layout already fills the rest.
  member("display", "standalone");
  member("orientation", "landscape");
  // The page's own background, so the splash screen and the first frame match.
  member("background_color", css_colour(COLORS.BACKGROUND));
  member("theme_color", css_colour(COLORS.BACKGROUND));
  // Drawn at build time from packaging/kettavo.svg; the maskable one keeps the
  // picture inside the middle 80 % that every mask shape leaves.
  json +=
      "  \"icons\": [\n"
      "    {\"src\": \"kettavo-icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\", "
      "\"purpose\": \"any\"},\n"
      "    {\"src\": \"kettavo-icon-512.png\", \"sizes\": \"512x512\", \"type\": \"image/png\", "
      "\"purpose\": \"any\"},\n"
      "    {\"src\": \"kettavo-icon-maskable-512.png\", \"sizes\": \"512x512\", "
      "\"type\": \"image/png\", \"purpose\": \"maskable\"}\n"
      "  ]\n}\n";
  return json;
}
