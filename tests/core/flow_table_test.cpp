// flow_table_test.cpp: the game's state machine on its own, linked without
// SDL: every screen the flow can be in, crossed with every input of the
// game's vocabulary; each pair either has its listed effect (the state that
// follows and what the session sink hears) or changes nothing at all.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "choice_flow.h"

namespace {

// Two-option questions, two per level, two levels; the first level opens
// with one study screen. Option 0 is always right.
class TwoByTwoContent final : public LevelContent {
 public:
  void start_level(int level_index) override {
    level_ = level_index;
    index_ = 0;
    score_ = 0;
  }
  const Trial* get_current_trial() const override { return &trial_; }
  bool check_answer(int option_index) override {
    score_ += option_index == 0 ? 1 : 0;
    return option_index == 0;
  }
  bool next_trial() override { return ++index_ < 2; }
  bool is_last_level() const override { return level_ == 1; }
  void next_level() override { ++level_; }
  LevelInfo get_level_info() const override { return {level_ + 1, index_ + 1, 2, score_}; }
  int get_current_level() const override { return level_; }
  const std::vector<StudyScreen>* get_study_screens() const override {
    return level_ == 0 ? &screens_ : nullptr;
  }

 private:
  Trial trial_{"?", {"●", "━"}, 0, "●", "", "study", {}, {}};
  std::vector<StudyScreen> screens_{{"title", "", {"line"}}};
  int level_ = 0;
  int index_ = 0;
  int score_ = 0;
};

// Writes down what the flow tells the session log.
class RecordingSink final : public SessionSink {
 public:
  std::vector<std::string> heard;
  bool is_open() const override { return open_; }
  void open(std::string_view language) override {
    open_ = true;
    heard.push_back("open " + std::string(language));
  }
  void count(std::string_view counter) override { heard.push_back(std::string(counter)); }
  void set_metric(std::string_view name, int value) override {
    heard.push_back(std::string(name) + "=" + std::to_string(value));
  }
  void note_progress() override { heard.push_back("progress"); }
  void close(std::string_view status) override {
    open_ = false;
    heard.push_back("close " + std::string(status));
  }

 private:
  bool open_ = false;
};

enum class From {
  Menu,
  Guide,
  LevelStudy,
  TrialStudy,
  Choosing,
  Feedback,
  FeedbackEndOfLevel,
  LevelComplete,
  FeedbackEndOfGame,
  GameComplete
};

struct Game {
  RecordingSink sink;
  ChoiceFlow flow{FlowOptions{1440, 900, 1, 3}, std::make_unique<TwoByTwoContent>(), sink};
  void run_out() {
    for (int i = 0; i < 3; ++i) flow.tick();
  }
};

// Answers right, and lets the feedback run out.
void answer(Game& g) {
  g.flow.apply(GameInput::confirm());  // ends the study phase
  g.flow.apply(GameInput::confirm());
}

void reach(Game& g, From from) {
  if (from == From::Menu) return;
  if (from == From::Guide) {
    g.flow.apply(GameInput::guide());
    return;
  }
  g.flow.apply(GameInput::confirm());  // a new game, on the level's study screen
  if (from == From::LevelStudy) return;
  g.flow.apply(GameInput::confirm());
  if (from == From::TrialStudy) return;
  g.flow.apply(GameInput::confirm());
  if (from == From::Choosing) return;
  g.flow.apply(GameInput::confirm());
  if (from == From::Feedback) return;
  g.run_out();
  answer(g);
  if (from == From::FeedbackEndOfLevel) return;
  g.run_out();
  if (from == From::LevelComplete) return;
  g.flow.apply(GameInput::confirm());
  answer(g);
  g.run_out();
  answer(g);
  if (from == From::FeedbackEndOfGame) return;
  g.run_out();
}

struct Input {
  std::string name;
  std::function<bool(Game&)> apply;
};

std::vector<Input> inputs() {
  const auto give = [](GameInput in) { return [in](Game& g) { return g.flow.apply(in); }; };
  return {
      {"confirm", give(GameInput::confirm())},
      {"back", give(GameInput::back())},
      {"guide", give(GameInput::guide())},
      {"down", give(GameInput::move_focus(FocusDirection::Down))},
      {"press option 2",
       [](Game& g) {
         const std::vector<Rect>& rects = g.flow.option_rects();
         return g.flow.apply(
             GameInput::press_at(rects.size() > 1 ? rects[1].center() : Point{720, 600}));
       }},
      {"press outside", give(GameInput::press_at({5, 895}))},
      {"scroll", give(GameInput::scroll_by(-3))},
      {"page start", give(GameInput::page_action("start"))},
      {"page next", give(GameInput::page_action("next"))},
      {"page menu", give(GameInput::page_action("menu"))},
      {"page guide", give(GameInput::page_action("guide"))},
      {"page restart", give(GameInput::page_action("restart"))},
      {"page unknown", give(GameInput::page_action("fly"))},
      {"tick out",
       [](Game& g) {
         g.run_out();
         return true;
       }},
      {"close", give(GameInput::close())},
  };
}

struct Effect {
  GameState state;
  std::vector<std::string> heard;  // what the sink hears, in order
  bool keeps_running = true;
};

}  // namespace

TEST(FlowTable, EveryScreenWithEveryInput) {
  using S = GameState;
  const std::vector<std::string> new_game{"open ko"};
  const std::vector<std::string> right{"correct_actions", "score=1"};
  const std::vector<std::string> wrong{"wrong_actions", "score=0"};
  const std::vector<std::string> stopped{"close stopped"};
  const std::vector<std::string> none;
  // The pairs with an effect; every other pair must change nothing.
  std::map<std::pair<From, std::string>, Effect> effects;
  for (const char* start : {"confirm", "press option 2", "press outside", "page start"}) {
    effects[{From::Menu, start}] = {S::Playing, new_game};
  }
  effects[{From::Menu, "guide"}] = {S::License, none};
  effects[{From::Menu, "page guide"}] = {S::License, none};
  for (const char* leave : {"back", "press option 2", "press outside", "page menu"}) {
    effects[{From::Guide, leave}] = {S::Menu, none};
  }
  effects[{From::Guide, "scroll"}] = {S::License, none};
  for (From from : {From::LevelStudy, From::TrialStudy}) {
    for (const char* go_on : {"confirm", "press option 2", "press outside"}) {
      effects[{from, go_on}] = {S::Playing, none};
    }
  }
  effects[{From::Choosing, "confirm"}] = {S::Feedback, right};
  effects[{From::Choosing, "press option 2"}] = {S::Feedback, wrong};
  effects[{From::Choosing, "down"}] = {S::Playing, none};
  effects[{From::Feedback, "tick out"}] = {S::Playing, none};
  effects[{From::FeedbackEndOfLevel, "tick out"}] = {S::LevelComplete, none};
  effects[{From::FeedbackEndOfGame, "tick out"}] = {S::GameComplete, {"close completed"}};
  for (From from : {From::LevelStudy, From::TrialStudy, From::Choosing, From::Feedback,
                    From::FeedbackEndOfLevel, From::FeedbackEndOfGame}) {
    effects[{from, "back"}] = {S::Menu, stopped};
    effects[{from, "close"}] = {
        from == From::Choosing || from == From::LevelStudy || from == From::TrialStudy
            ? S::Playing
            : S::Feedback,
        stopped, false};
  }
  // The next level is a change of the open session's journal.
  for (const char* go_on : {"confirm", "press option 2", "press outside", "page next"}) {
    effects[{From::LevelComplete, go_on}] = {S::Playing, {"progress"}};
  }
  effects[{From::LevelComplete, "page menu"}] = {S::Menu, stopped};
  effects[{From::LevelComplete, "close"}] = {S::LevelComplete, stopped, false};
  for (const char* leave : {"confirm", "press option 2", "press outside", "page menu"}) {
    effects[{From::GameComplete, leave}] = {S::Menu, none};
  }
  for (From from : {From::Menu, From::Guide, From::GameComplete}) {
    effects[{from, "close"}] = {from == From::Menu    ? S::Menu
                                : from == From::Guide ? S::License
                                                      : S::GameComplete,
                                none, false};
  }

  const std::map<From, std::string> names{{From::Menu, "menu"},
                                          {From::Guide, "guide"},
                                          {From::LevelStudy, "level study"},
                                          {From::TrialStudy, "trial study"},
                                          {From::Choosing, "choosing"},
                                          {From::Feedback, "feedback"},
                                          {From::FeedbackEndOfLevel, "feedback, end of level"},
                                          {From::LevelComplete, "level complete"},
                                          {From::FeedbackEndOfGame, "feedback, end of game"},
                                          {From::GameComplete, "game complete"}};
  int pairs_with_effect = 0;
  for (const auto& [from, from_name] : names) {
    for (const Input& input : inputs()) {
      SCOPED_TRACE(from_name + " + " + input.name);
      Game g;
      reach(g, from);
      const FrameView before = g.flow.view();
      const size_t heard_before = g.sink.heard.size();
      const bool running = input.apply(g);
      const std::vector<std::string> heard(g.sink.heard.begin() + heard_before, g.sink.heard.end());
      const auto effect = effects.find({from, input.name});
      if (effect == effects.end()) {
        EXPECT_TRUE(running);
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(g.flow.view(), before) << "expected no change";
        continue;
      }
      ++pairs_with_effect;
      EXPECT_EQ(g.flow.state(), effect->second.state);
      EXPECT_EQ(heard, effect->second.heard);
      EXPECT_EQ(running, effect->second.keeps_running);
      if (effect->second.heard.empty() && effect->second.state == before.state &&
          effect->second.keeps_running) {
        EXPECT_NE(g.flow.view(), before) << "a listed effect must show";
      }
    }
  }
  EXPECT_EQ(pairs_with_effect, static_cast<int>(effects.size())) << "a listed pair was not tried";
}

// The page's buttons leave the guide's scroll and the screen's texts behind;
// Space and Escape keep them.
TEST(FlowTable, PageButtonsClearWhatKeysKeep) {
  Game by_key;
  by_key.flow.apply(GameInput::guide());
  by_key.flow.apply(GameInput::scroll_by(-4));
  by_key.flow.apply(GameInput::back());
  by_key.flow.apply(GameInput::guide());
  EXPECT_EQ(by_key.flow.view().license_scroll_offset, 4);

  Game by_page;
  by_page.flow.apply(GameInput::guide());
  by_page.flow.apply(GameInput::scroll_by(-4));
  by_page.flow.apply(GameInput::page_action("menu"));
  by_page.flow.apply(GameInput::guide());
  EXPECT_EQ(by_page.flow.view().license_scroll_offset, 0);
}
