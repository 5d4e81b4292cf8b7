// language.h: this game's text catalogue (the short texts by key, the texts
// placed by name, the research lines and the guide text) and LanguageManager, the read-only access
// object that the choice engine and the screen renderer look texts up through.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

// The texts the program places by name rather than through get_text: the
// title and subtitle, the rhythm question, the start of the score lines the
// engine composes around numbers, the browser dialogs' texts and the host
// page's link to the research document. They are kept apart from
// TRANSLATIONS so that its 21 keys stay as they are: get_text of any key
// here still answers with the key itself.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 20> FIXED_TEXTS{{
    {"title", "Kettavo"},
    {"subtitle", "길고 짧은 리듬 무늬를 외운 뒤 같은 것을 골라 보세요."},
    {"rhythm_prompt", "이 리듬과 같은 것은?"},
    // Each is followed by "<score> / <total>".
    {"summary_level_score", "이번 단계 점수 "},
    {"summary_game_score", "전체 점수 "},
    {"dialog_level_kicker", "ROUND CLEAR"},
    {"dialog_level_title", "단계를 마쳤습니다"},
    {"dialog_level_body", "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다."},
    {"dialog_level_next", "다음 단계"},
    {"dialog_last_level_title", "마지막 단계를 마쳤습니다"},
    {"dialog_last_level_body", "버튼이나 스페이스바로 마무리 화면으로 넘어갑니다."},
    {"dialog_last_level_next", "마무리 보기"},
    {"dialog_game_kicker", "COMPLETE"},
    {"dialog_game_title", "모든 단계를 마쳤습니다"},
    {"dialog_game_body", "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다."},
    {"dialog_guide_kicker", "GUIDE"},
    {"dialog_guide_title", "게임 안내"},
    {"dialog_guide_body", "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다."},
    {"dialog_to_menu", "메인으로"},
    {"page_research_link", "참고한 연구 보기"},
}};

// The FIXED_TEXTS text for `key`. Evaluated while compiling: a key the table
// lacks stops the build instead of showing up on screen.
consteval std::string_view fixed_text(std::string_view key) {
  for (const auto& [k, text] : FIXED_TEXTS) {
    if (k == key) return text;
  }
  throw "fixed_text: no such key";
}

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
