// Page buttons as the game's own inputs: for every screen and every action
// name, the game applying the action itself ends exactly where the family's
// field-writing overlay path ends (state, counters, texts, scroll, session
// rows, whether it was taken), so moving the transitions into the game
// changed nothing a player or a caregiver sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "fake_host_page.h"
#include "flow_test_access.h"
#include "web_dom_overlay.h"

namespace {

using namespace engine_fixture;

enum class Screen {
  kMenu,
  kGuideScrolled,
  kStudy,
  kChoosing,
  kFeedback,
  kLevelComplete,
  kLastLevelComplete,
  kGameComplete
};

const char* name_of(Screen s) {
  switch (s) {
    case Screen::kMenu:
      return "menu";
    case Screen::kGuideScrolled:
      return "guide, scrolled";
    case Screen::kStudy:
      return "study phase";
    case Screen::kChoosing:
      return "choosing";
    case Screen::kFeedback:
      return "feedback";
    case Screen::kLevelComplete:
      return "level complete";
    case Screen::kLastLevelComplete:
      return "level complete, last level";
    case Screen::kGameComplete:
      return "game complete";
  }
  return "?";
}

void finish_feedback(ChoiceGame& game) {
  for (int i = 0; i < 200 && game.flow().state() == GAME_STATES.FEEDBACK; ++i) game.update();
}

// One question, answered by the game's own inputs.
void answer_one(ChoiceGame& game) {
  game.apply(GameInput::confirm());  // hide the pattern
  game.apply(GameInput::confirm());  // answer the focused option
  finish_feedback(game);
}

// Games of two levels of one question each.
void reach(ChoiceGame& game, StubContent& stub, Screen screen) {
  switch (screen) {
    case Screen::kMenu:
      return;
    case Screen::kGuideScrolled:
      game.apply(GameInput::guide());
      game.apply(GameInput::scroll_by(-4));
      return;
    case Screen::kStudy:
      game.apply(GameInput::confirm());
      return;
    case Screen::kChoosing:
      game.apply(GameInput::confirm());
      game.apply(GameInput::confirm());
      return;
    case Screen::kFeedback:
      reach(game, stub, Screen::kChoosing);
      game.apply(GameInput::confirm());
      return;
    case Screen::kLevelComplete:
      game.apply(GameInput::confirm());
      answer_one(game);
      return;
    case Screen::kLastLevelComplete:
      // The engine goes from the last level's last answer straight to the
      // game's end; the page can still meet a level dialog whose level turned
      // out to be the last, e.g. with content that shortens itself.
      reach(game, stub, Screen::kLevelComplete);
      stub.levels = 1;
      return;
    case Screen::kGameComplete:
      reach(game, stub, Screen::kLevelComplete);
      game.apply(GameInput::confirm());
      answer_one(game);
      return;
  }
}

// The target the overlay builds for a game that leaves page actions to it,
// written out field by field as the family's overlay path expects them.
OverlayTarget field_writing_target(ChoiceGame& game) {
  OverlayTarget target = overlay_target_of(game);
  ChoiceGame* g = &game;
  target.apply_page_action = nullptr;
  target.set_state = [g](std::string_view name) {
    for (GameState s : {GameState::Menu, GameState::Playing, GameState::Feedback,
                        GameState::LevelComplete, GameState::GameComplete, GameState::License}) {
      if (state_name(s) == name) {
        flow_fields(*g).state = s;
        return;
      }
    }
    ADD_FAILURE() << "the overlay set an unknown state: " << name;
  };
  target.total_score = &flow_fields(game).total_score;
  target.total_trials = &flow_fields(game).total_trials;
  target.license_scroll_offset = &flow_fields(game).license_scroll_offset;
  target.summary_lines = &flow_fields(game).summary_lines;
  target.feedback_text = &flow_fields(game).feedback_text;
  target.feedback_timer = &flow_fields(game).feedback_timer;
  target.finish_session = [g](std::string_view status) { g->flow()._finish_session(status); };
  target.start_level = [g](int level_index) { g->start_level(level_index); };
  target.level_manager = OverlayLevelHooks{
      [g] { return g->flow().level_manager().get_current_level(); },
      [g] { flow_fields(*g).level_manager.next_level(); },
      [g] { return g->flow().level_manager().is_last_level(); },
  };
  return target;
}

struct Outcome {
  bool taken;
  GameState state;
  int total_score, total_trials, scroll, feedback_timer, focus_calls;
  std::string feedback_text;
  TextLines summary;
  bool session_active;
  int level;
  std::vector<std::string> statuses;
  bool operator==(const Outcome&) const = default;
};

Outcome outcome(ChoiceGame& game, StubContent& stub, bool taken, const FakeHostPage& page) {
  std::vector<std::string> statuses;
  for (const Row& row : session_rows(game)) statuses.push_back(row.at("status"));
  return {taken,
          game.flow().state(),
          game.flow().total_score(),
          game.flow().total_trials(),
          game.flow().license_scroll_offset(),
          game.flow().feedback_timer(),
          page.focus_calls,
          game.flow().feedback_text(),
          game.flow().summary_lines(),
          game.flow().session_active(),
          stub.level,
          statuses};
}

TEST(PageActionsAsInputs, EndWhereTheFieldWritingPathEnds) {
  const std::vector<Screen> screens = {Screen::kMenu,
                                       Screen::kGuideScrolled,
                                       Screen::kStudy,
                                       Screen::kChoosing,
                                       Screen::kFeedback,
                                       Screen::kLevelComplete,
                                       Screen::kLastLevelComplete,
                                       Screen::kGameComplete};
  const std::vector<std::string> actions = {"start", "next", "restart", "menu",
                                            "Menu",  "",     "start ",  "quit"};
  int taken = 0;
  for (Screen screen : screens) {
    for (const std::string& action : actions) {
      SCOPED_TRACE(std::string(name_of(screen)) + " + \"" + action + "\"");
      const fs::path dir = fresh_log_dir() / (std::to_string(static_cast<int>(screen)) + "_" +
                                              std::to_string(&action - actions.data()));
      fs::create_directories(dir);

      StubContent* own_stub = nullptr;
      auto own = make_stub_game(dir / "own", 2, 1, &own_stub, true);
      StubContent* written_stub = nullptr;
      auto written = make_stub_game(dir / "written", 2, 1, &written_stub, true);
      reach(*own, *own_stub, screen);
      reach(*written, *written_stub, screen);

      FakeHostPage own_page;
      BrowserOverlayBridge own_bridge(own_page);
      const bool own_taken = handle_action(overlay_target_of(*own), action, own_bridge);
      FakeHostPage written_page;
      BrowserOverlayBridge written_bridge(written_page);
      const bool written_taken =
          handle_action(field_writing_target(*written), action, written_bridge);

      EXPECT_EQ(outcome(*own, *own_stub, own_taken, own_page),
                outcome(*written, *written_stub, written_taken, written_page));
      taken += own_taken ? 1 : 0;
    }
  }
  // start on the menu, next on both level dialogs, menu on the guide and the
  // three dialogs: the table reaches every taken action.
  EXPECT_EQ(taken, 7);
}

TEST(PageActionsAsInputs, LeavingByPageClearsWhatKeysLeave) {
  // The one place page buttons and keys differ on purpose: the page's menu
  // button forgets the guide's scroll position, Escape keeps it.
  const fs::path dir = fresh_log_dir();
  auto by_key = make_stub_game(dir / "key", 2, 1, nullptr, true);
  auto by_page = make_stub_game(dir / "page", 2, 1, nullptr, true);
  StubContent unused;
  for (ChoiceGame* game : {by_key.get(), by_page.get()}) {
    reach(*game, unused, Screen::kGuideScrolled);
  }
  ASSERT_EQ(by_key->flow().license_scroll_offset(), 4);
  by_key->apply(GameInput::back());
  EXPECT_TRUE(by_page->apply_page_action("menu"));
  EXPECT_EQ(by_key->flow().state(), GAME_STATES.MENU);
  EXPECT_EQ(by_page->flow().state(), GAME_STATES.MENU);
  EXPECT_EQ(by_key->flow().license_scroll_offset(), 4);
  EXPECT_EQ(by_page->flow().license_scroll_offset(), 0);
}

}  // namespace
