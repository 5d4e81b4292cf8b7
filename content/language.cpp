// language.cpp: the text catalogue's tables and LanguageManager. The Korean
// texts are UTF-8; every lookup is a linear scan of 21 entries, done a few
// times per frame at most.
#include "language.h"

#include "constants.h"

namespace {
constexpr std::string_view PAPER_BASIS_TEXT = "리듬 기억 훈련 · 관련 연구를 참고했습니다";
constexpr std::string_view LANGUAGE_NOTICE = "한글 안내를 사용합니다.";
}  // namespace

const std::string_view PAPER_BASIS = PAPER_BASIS_TEXT;
const std::string_view PAPER_HINT =
    "연구 힌트: 고령자에게 리듬은 기억을 돕지만, 음높이나 가락은 오히려 방해가 된다는 보고가 "
    "있습니다.";

const std::array<std::pair<std::string_view, std::string_view>, TRANSLATION_COUNT> TRANSLATIONS{{
    {"press_space", "화면을 눌러 시작하세요"},
    {"controls", GAME_SUBTITLE},
    {"level", "단계"},
    {"question", "문항"},
    {"score", "점수"},
    {"study_hint", "연구 힌트"},
    {"paper_basis", PAPER_BASIS_TEXT},
    {"study_now", "잘 보아 두세요."},
    {"study_continue", "다 외우셨으면 화면을 누르거나 스페이스를 누르세요."},
    {"ready", "준비되시면 화면을 눌러 주세요."},
    {"watch", "잘 보아 두세요."},
    {"complete", "단계를 마쳤습니다."},
    {"all_complete", "모든 단계를 마쳤습니다."},
    {"next_level", "화면을 누르면 다음 단계로 갑니다."},
    {"menu", "화면을 누르면 처음 화면으로 돌아갑니다."},
    {"press_i", "I: 게임 안내"},
    {"license_title", "게임 안내"},
    {"press_esc", "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다."},
    {"pick_answer", "같은 리듬을 골라 주세요."},
    {"correct", "맞았습니다."},
    {"wrong", "길고 짧은 차례를 다시 떠올려 보세요."},
}};

const std::string_view LICENSE_TEXT =
    "Kettavo 안내\n"
    "\n"
    "연구 힌트\n"
    "- 고령자에게 리듬은 기억을 돕지만, 음높이나 가락은 오히려 방해가 된다는 보고가 있습니다.\n"
    "- 그래서 소리의 높낮이는 쓰지 않고 리듬의 길이와 묶음만 다룹니다.\n"
    "- ● 은 짧은 마디, ━ 은 긴 마디입니다. 넓게 벌어진 곳은 묶음이 나뉘는 자리입니다.\n"
    "\n"
    "조작 방법\n"
    "- 리듬 무늬가 잠깐 나옵니다. 다 외우셨으면 화면을 눌러 주세요.\n"
    "- 무늬가 사라지면 같은 리듬을 골라 누르세요.\n"
    "- 뒤 단계의 오답은 이웃한 두 마디의 자리만 바뀐 것이라 더 촘촘히 살펴야 합니다.\n"
    "- 시간 제한이 없습니다.\n"
    "\n"
    "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.\n"
    "특정 기관의 검사나 프로그램과는 관련이 없습니다.\n"
    "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.\n";

namespace {
template <typename Table>
std::string_view look_up(const Table& table, std::string_view key) {
  for (const auto& [k, text] : table) {
    if (k == key) return text;
  }
  return key;
}
}  // namespace

std::string_view players_text_at(std::string_view key) { return look_up(PLAYERS_TEXTS, key); }
std::string_view records_text_at(std::string_view key) { return look_up(RECORDS_TEXTS, key); }
std::string_view hub_text_at(std::string_view key) { return look_up(HUB_TEXTS, key); }

std::string fill_in_text(std::string_view pattern, std::string_view name, std::string_view value) {
  std::string out(pattern);
  const std::string mark = "{" + std::string(name) + "}";
  if (const auto at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), value);
  return out;
}

std::string LanguageManager::get_text(std::string_view key) const {
  for (const auto& [k, text] : TRANSLATIONS) {
    if (k == key) return std::string(text);
  }
  return std::string(key);
}

std::string LanguageManager::get_title() const { return std::string(GAME_TITLE); }

std::string LanguageManager::get_subtitle() const { return std::string(GAME_SUBTITLE); }

std::string LanguageManager::get_license_text() const { return std::string(LICENSE_TEXT); }

std::string LanguageManager::get_current_language() const { return "ko"; }

std::string LanguageManager::toggle_language() {
  current_language = "ko";
  return std::string(LANGUAGE_NOTICE);
}
