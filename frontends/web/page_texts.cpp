// page_texts.cpp: the host page's texts, taken from the catalogue through the
// same lookups the desktop menu uses, and the script that carries them.
#include "page_texts.h"

#include "language.h"
#include "overlay_json.h"

std::vector<std::pair<std::string_view, std::string>> page_texts() {
  const LanguageManager lang;
  return {
      {"title", lang.get_title()},
      {"subtitle", lang.get_subtitle()},
      {"press_space", lang.get_text("press_space")},
      {"press_i", lang.get_text("press_i")},
      {"research_link", std::string(fixed_text("page_research_link"))},
  };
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
