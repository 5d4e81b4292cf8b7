// The entry: banner, frame loop and the clean-up that always ends with 0.
#include "entry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "banner.h"
#include "game.h"
#include "game_harness.h"

#ifdef _WIN32
constexpr const char* kPlatformName = "Windows";
#else
constexpr const char* kPlatformName = "Linux";
#endif

TEST(Entry, BannerHasFiveLines) {
  std::ostringstream out;
  print_banner(out);
  const std::string rule(60, '=');
  const std::string expected = rule + "\nKettavo\n" + std::string(GAME_SUBTITLE) + "\n" + rule +
                               "\n\uD604\uC7AC \uD50C\uB7AB\uD3FC: " + kPlatformName + "\n";
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(banner_text(), expected);  // what the browser build prints through stdio
}

TEST(Entry, WindowIsCaptionedAndResizable) {
  auto game = make_test_game<Game>();
  EXPECT_STREQ(SDL_GetWindowTitle(game->window()), "Kettavo");
  EXPECT_NE(SDL_GetWindowFlags(game->window()) & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_EQ(game->screen()->w, 1440);
  EXPECT_EQ(game->screen()->h, 900);
  EXPECT_EQ(game->flow().state(), GAME_STATES.MENU);
  EXPECT_EQ(Game::CLASS_CONSTANTS.SESSION_NAME, "vorlix_64_rhythm_memory");
  EXPECT_EQ(Game::CLASS_CONSTANTS.OPTION_COLUMNS, 1);
}

TEST(Entry, CloseRequestStopsHandlingAtOnce) {
  auto game = make_test_game<Game>();
  flush_events();
  push_quit();
  push_key(SDLK_SPACE);  // behind the close request: must not start a game
  EXPECT_FALSE(game->handle_events());
  EXPECT_EQ(game->flow().state(), GAME_STATES.MENU);
  // The key is still queued for nobody; the loop has ended.
  flush_events();
}

TEST(Entry, RunEndsAfterTheFrameOfTheCloseRequest) {
  auto game = make_test_game<Game>();
  auto* clock = static_cast<ImmediateFrameClock*>(&game->clock());
  flush_events();
  push_quit();
  game->run();
  EXPECT_EQ(clock->ticks, 1);  // update, draw and the wait still ran once
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// Records how the loop ends each frame ('t' paced, 'w' waiting for an
// event) and plays the part of the player whenever the loop waits.
class ScriptedClock final : public FrameClock {
 public:
  explicit ScriptedClock(std::vector<SDL_Keycode> keys) : keys_(std::move(keys)) {}
  void tick(int) override { note('t'); }
  void wait_for_event() override {
    note('w');
    if (next_ < keys_.size())
      push_key(keys_[next_++]);
    else
      push_quit();
  }
  std::string calls;

 private:
  void note(char c) {
    calls += c;
    if (calls.size() > 1000) push_quit();  // a loop that never waits still ends
  }
  std::vector<SDL_Keycode> keys_;
  std::size_t next_ = 0;
};

TEST(Entry, LoopSleepsOnStillScreensAndPacesTheFeedbackFrameByFrame) {
  EngineOptions options = test_engine_options();
  auto owned = std::make_unique<ScriptedClock>(
      std::vector<SDL_Keycode>{SDLK_SPACE, SDLK_SPACE, SDLK_RETURN});
  ScriptedClock& clock = *owned;
  options.clock = std::move(owned);
  Game game(std::move(options));
  flush_events();
  game.run();
  // Menu, study phase, choosing: each waits at once. The answer's feedback
  // runs its frames on the clock; the frame where it ends shows the next
  // question's study phase, which waits again; the close request's frame
  // is paced as before.
  const std::string feedback(FEEDBACK_DURATION - 1, 't');
  EXPECT_EQ(clock.calls, "www" + feedback + "wt");
}

TEST(Entry, ErrorsEndWithStatusZero) {
  EXPECT_EQ(run_desktop([]() -> std::unique_ptr<ChoiceGame> { throw std::runtime_error("x"); }), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(Entry, DesktopEntryRunsTheLoopAndShutsDown) {
  bool built = false;
  EXPECT_EQ(run_desktop([&built]() -> std::unique_ptr<ChoiceGame> {
              auto game = make_test_game<Game>();
              built = true;
              flush_events();
              push_quit();
              return game;
            }),
            0);
  EXPECT_TRUE(built);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}
