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
// page's link to the research document and its hint to turn a phone. They are kept apart from
// TRANSLATIONS so that its 21 keys stay as they are: get_text of any key
// here still answers with the key itself.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 21> FIXED_TEXTS{{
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
    // Over the game on a small screen held upright.
    {"page_turn_sideways", "화면을 가로로 돌려서 해 주세요."},
}};

// The FIXED_TEXTS text for `key`. Evaluated while compiling: a key the table
// lacks stops the build instead of showing up on screen.
consteval std::string_view fixed_text(std::string_view key) {
  for (const auto& [k, text] : FIXED_TEXTS) {
    if (k == key) return text;
  }
  throw "fixed_text: no such key";
}

// The host page's own texts that the canvas never draws (so the font cut for
// the canvas need not carry their characters), its records view's apart:
// what its menu says while the game is still being prepared.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 1> PAGE_ONLY_TEXTS{{
    {"page_preparing", "게임을 준비 중입니다."},
}};

// The PAGE_ONLY_TEXTS text for `key`, checked while compiling like fixed_text.
consteval std::string_view page_only_text(std::string_view key) {
  for (const auto& [k, text] : PAGE_ONLY_TEXTS) {
    if (k == key) return text;
  }
  throw "page_only_text: no such key";
}

// The texts only the browser build's host page shows: its records view for
// caregivers (the sessions' table and chart, the CSV download, deleting the
// records) and its notice when records cannot be kept. Apart from FIXED_TEXTS
// because the canvas never draws them, so the font cut for the canvas need
// not carry their characters.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 30> RECORDS_TEXTS{{
    {"records_button", "기록"},
    {"records_title", "게임 기록"},
    {"records_close", "닫기"},
    {"records_download", "CSV 내려받기"},
    {"records_delete", "기록 모두 지우기"},
    {"records_empty", "아직 기록이 없습니다. 게임을 한 번 하고 나면 여기에 나타납니다."},
    // Also the page's one notice when the browser refuses to keep records.
    {"records_unavailable",
     "이 기기에서는 기록이 저장되지 않습니다. 게임은 그대로 할 수 있습니다."},
    {"records_count", "모두 {count}번의 게임 기록이 있습니다."},
    // The chart: its heading, axis titles and legend (the bars' parts are named by
    // the columns' texts), and its short description.
    {"records_chart_title", "최근 {count}번의 게임: 맞힌 비율과 답한 문항 수"},
    {"records_chart_share", "맞힌 비율 (%)"},
    {"records_chart_answers", "답한 문항 수"},
    {"records_chart_order", "게임 순서 (오른쪽이 가장 최근)"},
    {"records_chart_note", "같은 내용이 아래 표에 있습니다."},
    // The table's column headings.
    {"records_col_when", "날짜와 시각"},
    {"records_col_status", "결과"},
    {"records_col_duration", "걸린 시간"},
    {"records_col_correct", "맞힌 수"},
    {"records_col_wrong", "틀린 수"},
    {"records_col_score", "점수"},
    {"records_col_levels", "마친 단계"},
    // The log's status column, completed and stopped.
    {"records_status_completed", "완료"},
    {"records_status_stopped", "중단"},
    // Patterns the page fills in; {name} stands for a number.
    {"records_date", "{year}년 {month}월 {day}일 {hour}:{minute}"},
    {"records_duration_hours", "{hours}시간 {minutes}분"},
    {"records_duration_minutes", "{minutes}분 {seconds}초"},
    {"records_duration_seconds", "{seconds}초"},
    // Asked before every record is deleted.
    {"records_confirm_title", "기록을 모두 지울까요?"},
    {"records_confirm_body",
     "지운 기록은 되돌릴 수 없습니다. 남겨 두시려면 먼저 CSV 파일로 내려받아 주세요."},
    {"records_confirm_yes", "네, 모두 지웁니다"},
    {"records_confirm_no", "아니요, 그대로 둡니다"},
}};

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
