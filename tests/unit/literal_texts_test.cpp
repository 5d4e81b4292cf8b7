// literal_texts_test.cpp: every fixed text a player reads, written out here
// byte for byte: the catalogue's short texts, the subtitle, the research lines,
// the guide's lines, the texts placed by name and the browser dialogs'
// headings, sentences and buttons.
// Comparing a text with the constant it comes from passes any typo; these
// tables catch one.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "constants.h"
#include "language.h"
#include "levels.h"
#include "overlay_records.h"
#include "overlay_test_support.h"

namespace {

TEST(LiteralTexts, EveryCatalogueKeyGivesItsText) {
  struct Entry {
    std::string_view key;
    std::string_view text;
  };
  const Entry entries[] = {
      {"press_space", "화면을 눌러 시작하세요"},
      {"controls", "길고 짧은 리듬 무늬를 외운 뒤 같은 것을 골라 보세요."},
      {"level", "단계"},
      {"question", "문항"},
      {"score", "점수"},
      {"study_hint", "연구 힌트"},
      {"paper_basis", "리듬 기억 훈련 · 관련 연구를 참고했습니다"},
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
  };
  ASSERT_EQ(std::size(entries), TRANSLATIONS.size()) << "a key without a row here";
  const LanguageManager lang;
  for (const Entry& e : entries) EXPECT_EQ(lang.get_text(e.key), e.text) << e.key;
}

// The texts placed by name: the engine's score lines start with these, the
// dialogs and the host page show them. None of their keys is a get_text key.
TEST(LiteralTexts, EveryFixedTextGivesItsText) {
  const std::pair<std::string_view, std::string_view> entries[] = {
      {"title", "Kettavo"},
      {"subtitle", "길고 짧은 리듬 무늬를 외운 뒤 같은 것을 골라 보세요."},
      {"rhythm_prompt", "이 리듬과 같은 것은?"},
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
      {"page_turn_sideways", "화면을 가로로 돌려서 해 주세요."},
  };
  ASSERT_EQ(std::size(entries), FIXED_TEXTS.size()) << "a key without a row here";
  const LanguageManager lang;
  for (const auto& [key, text] : entries) {
    const auto found = std::find_if(FIXED_TEXTS.begin(), FIXED_TEXTS.end(),
                                    [&](const auto& entry) { return entry.first == key; });
    ASSERT_NE(found, FIXED_TEXTS.end()) << key;
    EXPECT_EQ(found->second, text) << key;
    EXPECT_EQ(lang.get_text(key), key) << "get_text must still show the key itself";
  }
  EXPECT_EQ(rhythm::PROMPT, "이 리듬과 같은 것은?");
}

// The records view's texts whose wording is agreed beyond this catalogue: the
// menu's button, the download button, the statuses of the log's rows and the
// notice shown when the browser keeps no records.
TEST(LiteralTexts, AgreedRecordsTexts) {
  const std::pair<std::string_view, std::string_view> entries[] = {
      {"records_button", "기록"},
      {"records_download", "CSV 내려받기"},
      {"records_status_completed", "완료"},
      {"records_status_stopped", "중단"},
      {"records_unavailable",
       "이 기기에서는 기록이 저장되지 않습니다. 게임은 그대로 할 수 있습니다."},
  };
  for (const auto& [key, text] : entries) {
    const auto found = std::find_if(RECORDS_TEXTS.begin(), RECORDS_TEXTS.end(),
                                    [&](const auto& entry) { return entry.first == key; });
    ASSERT_NE(found, RECORDS_TEXTS.end()) << key;
    EXPECT_EQ(found->second, text) << key;
  }
}

// The players' texts whose wording is agreed beyond this catalogue.
TEST(LiteralTexts, AgreedPlayersTexts) {
  const std::pair<std::string_view, std::string_view> entries[] = {
      {"players_who", "누가 하시나요?"},
      {"players_guest", "손님"},
      {"players_clear_colours", "선명한 색"},
  };
  for (const auto& [key, text] : entries) {
    const auto found = std::find_if(PLAYERS_TEXTS.begin(), PLAYERS_TEXTS.end(),
                                    [&](const auto& entry) { return entry.first == key; });
    ASSERT_NE(found, PLAYERS_TEXTS.end()) << key;
    EXPECT_EQ(found->second, text) << key;
  }
}

TEST(LiteralTexts, SubtitleAndResearchLines) {
  const LanguageManager lang;
  struct Case {
    const char* what;
    std::string actual;
    std::string_view expected;
  };
  const Case cases[] = {
      {"get_subtitle", lang.get_subtitle(), "길고 짧은 리듬 무늬를 외운 뒤 같은 것을 골라 보세요."},
      {"GAME_SUBTITLE", std::string(GAME_SUBTITLE),
       "길고 짧은 리듬 무늬를 외운 뒤 같은 것을 골라 보세요."},
      {"PAPER_BASIS", std::string(PAPER_BASIS), "리듬 기억 훈련 · 관련 연구를 참고했습니다"},
      {"PAPER_HINT", std::string(PAPER_HINT),
       "연구 힌트: 고령자에게 리듬은 기억을 돕지만, 음높이나 가락은 오히려 방해가 된다는 보고가 "
       "있습니다."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(LiteralTexts, GuideTextLineByLine) {
  const std::string_view lines[] = {
      "Kettavo 안내",
      "",
      "연구 힌트",
      "- 고령자에게 리듬은 기억을 돕지만, 음높이나 가락은 오히려 방해가 된다는 보고가 있습니다.",
      "- 그래서 소리의 높낮이는 쓰지 않고 리듬의 길이와 묶음만 다룹니다.",
      "- ● 은 짧은 마디, ━ 은 긴 마디입니다. 넓게 벌어진 곳은 묶음이 나뉘는 자리입니다.",
      "",
      "조작 방법",
      "- 리듬 무늬가 잠깐 나옵니다. 다 외우셨으면 화면을 눌러 주세요.",
      "- 무늬가 사라지면 같은 리듬을 골라 누르세요.",
      "- 뒤 단계의 오답은 이웃한 두 마디의 자리만 바뀐 것이라 더 촘촘히 살펴야 합니다.",
      "- 시간 제한이 없습니다.",
      "",
      "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.",
      "특정 기관의 검사나 프로그램과는 관련이 없습니다.",
      "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.",
  };
  // Every line ends with a break, so splitting at the breaks leaves one
  // empty piece after the last line.
  const std::string text = LanguageManager().get_license_text();
  std::vector<std::string_view> pieces;
  for (size_t from = 0, at; from <= text.size(); from = at + 1) {
    at = std::min(text.find('\n', from), text.size());
    pieces.emplace_back(text.data() + from, at - from);
  }
  ASSERT_EQ(pieces.size(), std::size(lines) + 1);
  for (size_t i = 0; i < std::size(lines); ++i) EXPECT_EQ(pieces[i], lines[i]) << "line " << i + 1;
  EXPECT_EQ(pieces.back(), "");
}

// The dialogs as the page receives them, in the frames that show each one.
TEST(LiteralTexts, DialogsSentToThePage) {
  struct Case {
    std::string state;
    bool last_level;
    ModalRecord expected;  // without lines: none was captured
  };
  const Case cases[] = {
      {"level_complete",
       false,
       {"ROUND CLEAR",
        "단계를 마쳤습니다",
        "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.",
        {},
        "next",
        "다음 단계",
        "menu",
        "메인으로"}},
      {"level_complete",
       true,
       {"ROUND CLEAR",
        "마지막 단계를 마쳤습니다",
        "버튼이나 스페이스바로 마무리 화면으로 넘어갑니다.",
        {},
        "next",
        "마무리 보기",
        "menu",
        "메인으로"}},
      {"game_complete",
       false,
       {"COMPLETE",
        "모든 단계를 마쳤습니다",
        "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.",
        {},
        "menu",
        "메인으로",
        "",
        ""}},
      {"license",
       false,
       {"GUIDE",
        "게임 안내",
        "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.",
        {},
        "menu",
        "메인으로",
        "",
        ""}},
  };
  using Field = std::string ModalRecord::*;
  using Sent = std::string OverlayPayload::*;
  const std::tuple<const char*, Sent, Field> fields[] = {
      {"kicker", &OverlayPayload::modalKicker, &ModalRecord::modalKicker},
      {"title", &OverlayPayload::modalTitle, &ModalRecord::modalTitle},
      {"body", &OverlayPayload::modalBody, &ModalRecord::modalBody},
      {"primary action", &OverlayPayload::primaryAction, &ModalRecord::primaryAction},
      {"primary label", &OverlayPayload::primaryLabel, &ModalRecord::primaryLabel},
      {"secondary action", &OverlayPayload::secondaryAction, &ModalRecord::secondaryAction},
      {"secondary label", &OverlayPayload::secondaryLabel, &ModalRecord::secondaryLabel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state + (c.last_level ? ", last level" : ""));
    PlainGame game;
    game.state = c.state;
    game.last_level = c.last_level;
    const OverlayPayload p = build_payload(game.target());
    EXPECT_TRUE(p.modalVisible);
    EXPECT_TRUE(p.modalLines.empty());
    for (const auto& [name, sent, field] : fields) EXPECT_EQ(p.*sent, c.expected.*field) << name;
  }
}

}  // namespace
