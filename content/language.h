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

// The texts of a shared device's players, on both builds: who plays (asked
// before a game), the caregivers' area where players are set up, and the
// records view's choice of whose records to show. {name} and {path} are
// filled in by whoever shows them.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 43> PLAYERS_TEXTS{{
    {"players_who", "누가 하시나요?"},
    {"players_guest", "손님"},
    {"players_who_hint", "이름을 누르거나, 화살표로 고른 뒤 스페이스나 엔터를 누르세요."},
    {"players_who_back", "Esc: 처음 화면으로"},
    // The records view's choice of whose records, and the guest's records.
    {"records_player", "누구의 기록"},
    {"records_guest", "손님 (이 기기의 공용 기록)"},
    {"records_title_of", "{name} 님의 게임 기록"},
    // A player taken off the list whose records are kept, in that choice.
    {"records_removed_player", "{name} (목록에서 뺀 분)"},
    // The desktop records view: saving the chosen player's file as a copy.
    {"records_save_copy", "CSV 사본 저장"},
    {"records_saved", "{path} 에 저장했습니다."},
    {"records_save_failed", "저장하지 못했습니다. 기록 폴더를 여는 중입니다: {path}"},
    {"records_open_folder", "기록 폴더 열기"},
    {"records_view_hint", "위아래 화살표: 사람 고르기 · Esc: 닫기"},
    // The caregivers' area, reached by holding its button.
    {"caregiver_button", "돌보는 분 설정"},
    {"caregiver_hold", "2초 동안 길게 누르면 열립니다."},
    {"caregiver_title", "돌보는 분 설정"},
    {"caregiver_back", "마치려면 '닫기'나 Esc 키를 누르세요. 기록 화면으로 돌아갑니다."},
    {"caregiver_close", "닫기"},
    {"players_title", "참여자"},
    {"players_none", "아직 참여자가 없습니다. 이름을 적고 '추가하기'를 누르세요."},
    {"players_name_label", "새 참여자 이름"},
    {"players_add", "추가하기"},
    {"players_rename", "이름 바꾸기"},
    {"players_rename_label", "바꿀 이름"},
    {"players_rename_save", "바꾸기"},
    {"players_remove", "목록에서 빼기"},
    {"players_remove_title", "{name} 님을 목록에서 뺄까요?"},
    {"players_remove_body", "지금까지의 기록은 지워지지 않고 그대로 남습니다."},
    {"players_remove_yes", "네, 뺍니다"},
    {"players_remove_no", "아니요"},
    {"players_clear_colours", "선명한 색"},
    {"players_clear_on", "켜짐"},
    {"players_clear_off", "꺼짐"},
    {"players_cancel", "취소"},
    // Why a name is not taken.
    {"players_name_empty", "이름을 적어 주세요."},
    {"players_name_too_long", "이름은 20자까지 쓸 수 있습니다."},
    {"players_name_bad", "쓸 수 없는 글자가 들어 있습니다."},
    {"players_name_taken", "같은 이름이 이미 있습니다."},
    {"players_full", "더 추가할 수 없습니다."},
    {"players_prev_page", "앞 쪽"},
    {"players_next_page", "다음 쪽"},
    {"players_added", "{name} 님을 추가했습니다."},
    {"records_loading", "기록을 읽는 중입니다."},
}};

// The PLAYERS_TEXTS text for `key`; a key the table lacks stops the build.
consteval std::string_view players_text(std::string_view key) {
  for (const auto& [k, text] : PLAYERS_TEXTS) {
    if (k == key) return text;
  }
  throw "players_text: no such key";
}

// The texts of a facility's server, on both builds: connecting a device in
// the caregivers' area (the form, "연결 확인" and what is wrong, in words a
// caregiver can act on), the link for the next tablet, and the records
// view's line on sending. {name}, {when} and {count} are filled in by
// whoever shows them.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 33> HUB_TEXTS{{
    {"hub_button", "기관 서버 연결"},
    {"hub_title", "기관 서버 연결"},
    {"hub_intro",
     "여러 기기의 기록을 기관의 서버 한곳에 모읍니다. 서버를 관리하는 분께 받은 내용을 적어 주세요."},
    {"hub_url_label", "서버 주소"},
    {"hub_database_label", "데이터베이스 이름"},
    {"hub_user_label", "기기 사용자 이름"},
    {"hub_password_label", "비밀번호"},
    {"hub_device_label", "이 기기의 이름"},
    {"hub_fingerprint_label", "기관 인증서 지문 (필요할 때만)"},
    {"hub_check", "연결 확인"},
    {"hub_save", "저장하고 연결하기"},
    {"hub_disconnect", "연결 끊기"},
    {"hub_checking", "서버에 연결하는 중입니다."},
    {"hub_ok", "연결되었습니다. 이 기기의 기록을 서버로 보낼 수 있습니다."},
    {"hub_saved", "저장했습니다. 기록을 서버로 보냅니다."},
    {"hub_disconnected", "연결을 끊었습니다. 기록은 이 기기에 그대로 남습니다."},
    // Why a connection does not work.
    {"hub_error_missing", "'{name}' 칸을 채워 주세요."},
    {"hub_error_address", "서버 주소가 올바르지 않습니다. 예: https://server.example:6984"},
    {"hub_error_https",
     "안전한 연결(https://) 주소만 쓸 수 있습니다. 이 컴퓨터 안의 서버(localhost)만 예외입니다."},
    {"hub_error_unreachable",
     "서버에 연결할 수 없습니다. 주소가 맞는지, 서버가 켜져 있는지, 와이파이나 인터넷이 연결되어 있는지 확인해 주세요."},
    {"hub_error_certificate",
     "서버의 인증서를 믿을 수 없습니다. 기관 인증서의 지문이 맞는지 확인해 주세요."},
    {"hub_error_password", "사용자 이름이나 비밀번호가 맞지 않습니다."},
    {"hub_error_database", "서버에 그런 이름의 데이터베이스가 없습니다. 데이터베이스 이름을 확인해 주세요."},
    {"hub_error_forbidden",
     "이 사용자는 이 데이터베이스에 기록을 쓸 수 없습니다. 서버를 관리하는 분께 쓰기 권한을 받아 주세요."},
    {"hub_error_server", "서버가 요청을 처리하지 못했습니다. 잠시 뒤에 다시 해 주세요."},
    // The link that sets up the next tablet, shown as a QR code.
    {"hub_link_title", "다음 태블릿 준비하기"},
    {"hub_link_hint",
     "다음 태블릿의 카메라로 이 QR 코드를 찍으면 같은 서버에 연결됩니다. 비밀번호가 들어 있으니 다른 분께 보이지 마세요."},
    // The records view's line on sending the records.
    {"hub_status_off", "기관 서버에 연결되어 있지 않습니다. 기록은 이 기기에만 있습니다."},
    {"hub_status_never", "아직 서버로 보낸 적이 없습니다."},
    {"hub_status_last", "마지막으로 서버와 맞춘 때: {when}"},
    {"hub_status_waiting", "서버로 보낼 기록 {count}개가 남아 있습니다."},
    {"hub_status_all_sent", "기록을 모두 서버로 보냈습니다."},
    {"hub_status_retrying",
     "지금은 서버에 연결되지 않아 다시 시도하고 있습니다. 기록은 이 기기에 안전하게 남아 있습니다."},
}};

// The HUB_TEXTS text for `key`; a key the table lacks stops the build.
consteval std::string_view hub_text(std::string_view key) {
  for (const auto& [k, text] : HUB_TEXTS) {
    if (k == key) return text;
  }
  throw "hub_text: no such key";
}

// The caregivers' page of a facility's server (hub.html in the browser
// build's site): logging in to the server, every player's last session,
// this week's sessions and share of right answers by week, a player's
// sessions from every device, and the CSV downloads. Only that page shows
// them; its table, chart and errors also use RECORDS_TEXTS and HUB_TEXTS.
// {name}, {count}, {values} and the date's parts are filled in by the page.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 30> HUB_PAGE_TEXTS{{
    {"hub_page_title", "기관 기록 모아 보기"},
    {"hub_page_intro", "여러 기기에서 한 게임 기록을 참여자마다 한곳에 모아 봅니다."},
    {"hub_page_login_title", "서버에 로그인"},
    {"hub_page_user_label", "돌보는 분 사용자 이름"},
    {"hub_page_login", "로그인"},
    {"hub_page_logging_in", "서버에 로그인하는 중입니다."},
    {"hub_page_logout", "로그아웃"},
    {"hub_page_logged_out", "로그아웃했습니다."},
    {"hub_page_error_read",
     "이 사용자는 이 데이터베이스의 기록을 볼 수 없습니다. 서버를 관리하는 분께 읽기 권한을 받아 주세요."},
    {"hub_page_error_design",
     "서버에 기록을 모아 볼 준비가 되어 있지 않습니다. 서버를 관리하는 분께 설정 명령을 실행해 달라고 해 주세요."},
    {"hub_page_session_over", "로그인이 끝났습니다. 다시 로그인해 주세요."},
    {"hub_page_players_title", "참여자 목록"},
    {"hub_page_none", "서버에 아직 기록이 없습니다. 기기를 서버에 연결하면 여기에 나타납니다."},
    {"hub_page_count", "참여자 {count}명"},
    {"hub_page_col_name", "이름"},
    {"hub_page_col_last", "마지막 게임"},
    {"hub_page_col_week", "이번 주 게임"},
    {"hub_page_col_trend", "주별 맞힌 비율 (최근 12주)"},
    {"hub_page_col_device", "기기"},
    {"hub_page_times", "{count}번"},
    {"hub_page_never", "없음"},
    // The text alternative of a player's small chart by week.
    {"hub_page_trend_label", "주별 맞힌 비율: {values}"},
    {"hub_page_trend_week", "{month}월 {day}일 주 {percent}%"},
    {"hub_page_trend_none", "최근 12주 동안 답한 게임이 없습니다."},
    {"hub_page_open", "{name} 님의 기록 보기"},
    {"hub_page_back", "참여자 목록으로"},
    {"hub_page_download_player", "이 분의 CSV 내려받기"},
    {"hub_page_download_all", "모든 참여자의 CSV 내려받기"},
    {"hub_page_downloading", "파일을 만드는 중입니다."},
    {"hub_page_guests", "손님 (여러 기기의 공용 기록)"},
}};

// The HUB_PAGE_TEXTS text for `key`; a key the table lacks stops the build.
consteval std::string_view hub_page_text(std::string_view key) {
  for (const auto& [k, text] : HUB_PAGE_TEXTS) {
    if (k == key) return text;
  }
  throw "hub_page_text: no such key";
}

// The same lookups at run time, for keys held in variables: the key itself
// when a table lacks it.
std::string_view players_text_at(std::string_view key);
std::string_view records_text_at(std::string_view key);
std::string_view hub_text_at(std::string_view key);
// A catalogue pattern with its first {name} replaced by value.
std::string fill_in_text(std::string_view pattern, std::string_view name, std::string_view value);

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
