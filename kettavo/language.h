// language.h: this game's text catalogue (the short texts by key, the research
// lines and the guide text) and LanguageManager, the read-only access object
// that the choice engine and the screen renderer look texts up through.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

inline constexpr std::size_t TRANSLATION_COUNT = 21;

// The short on-screen texts by lower-case key.
extern const std::array<std::pair<std::string_view, std::string_view>, TRANSLATION_COUNT>
    TRANSLATIONS;
extern const std::string_view PAPER_BASIS;
extern const std::string_view PAPER_HINT;
// The guide screen's text: sixteen lines, each ended by '\n'.
extern const std::string_view LICENSE_TEXT;

// Korean is the only language; every request is answered from the tables above.
class LanguageManager {
 public:
  std::string current_language = "ko";

  // The text for `key`, or the key itself when the catalogue lacks it.
  std::string get_text(std::string_view key) const;
  std::string get_title() const;
  std::string get_subtitle() const;
  std::string get_license_text() const;
  std::string get_current_language() const;
  // Keeps the language at "ko" and returns the notice saying so.
  std::string toggle_language();
};
