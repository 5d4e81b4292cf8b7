// frame_reuse_test.cpp: the work the engine saves between frames (kept text
// images, kept prompt sizes, frames skipped when nothing changed) must never
// change what the player sees. A scripted visit to every state runs twice,
// once with that reuse and once drawing every frame from scratch, and what
// was presented in the window after each frame must match pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine_fixture.h"
#include "fake_host_page.h"
#include "game.h"
#include "game_harness.h"
#include "picture_quiz_content.h"
#include "fonts.h"
#include "random_source.h"
#include "web_dom_overlay.h"

namespace {

using namespace engine_fixture;

// A hash of the visible pixels of the window's surface: what is on screen.
std::uint64_t window_hash(ChoiceGame& game) {
  SDL_Surface* s = SDL_GetWindowSurface(game.window);
  if (s == nullptr) return 0;
  std::uint64_t hash = (std::uint64_t(s->w) << 32) ^ std::uint64_t(s->h);
  SDL_LockSurface(s);
  const size_t row_bytes = static_cast<size_t>(s->w) * s->format->BytesPerPixel;
  for (int y = 0; y < s->h; ++y) {
    const char* row = static_cast<const char*>(s->pixels) + std::ptrdiff_t{y} * s->pitch;
    hash = hash * 1099511628211ull ^ std::hash<std::string_view>{}({row, row_bytes});
  }
  SDL_UnlockSurface(s);
  return hash;
}

void push_window_event(SDL_WindowEventID id, ChoiceGame& game) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  e.window.windowID = SDL_GetWindowID(game.window);
  SDL_PushEvent(&e);
}

// One step of a script: something done to the game (or nothing), then a
// number of frames run, each recorded.
struct Step {
  std::string what;
  std::function<void(ChoiceGame&)> act;
  int frames = 1;
};

Step key_step(SDL_Keycode key, int frames = 2) {
  return {SDL_GetKeyName(key), [key](ChoiceGame&) { push_key(key); }, frames};
}
Step wait_step(int frames) { return {"wait", nullptr, frames}; }
Step click_option(int index, int frames = 2) {
  return {"click option " + std::to_string(index),
          [index](ChoiceGame& g) {
            const Point c = g.option_rects.at(static_cast<size_t>(index)).center();
            push_click(c.x, c.y);
          },
          frames};
}

// Every state of the rhythm game, with the moves between them: guide and its
// scrolling, study phase, focus moves, both kinds of answer with the whole
// feedback, level complete, the last level to game complete, a resized window.
std::vector<Step> rhythm_script() {
  std::vector<Step> s = {wait_step(3),
                         key_step(SDLK_i),
                         {"wheel down", [](ChoiceGame&) { push_wheel(-1); }, 2},
                         {"wheel up", [](ChoiceGame&) { push_wheel(1); }, 2},
                         key_step(SDLK_ESCAPE),
                         key_step(SDLK_SPACE, 3),
                         key_step(SDLK_SPACE),
                         key_step(SDLK_DOWN),
                         key_step(SDLK_DOWN),
                         key_step(SDLK_UP)};
  // Level 1: answers by key and by click, each followed by its feedback.
  for (int q = 0; q < 5; ++q) {
    if (q > 0) s.push_back(key_step(SDLK_SPACE));  // end the study phase
    s.push_back(q % 2 == 0 ? key_step(SDLK_RETURN, FEEDBACK_DURATION + 2)
                           : click_option(q % 4, FEEDBACK_DURATION + 2));
  }
  s.push_back(wait_step(3));  // level complete
  s.push_back(
      {"resize to 1000x700", [](ChoiceGame& g) { SDL_SetWindowSize(g.window, 1000, 700); }, 3});
  s.push_back(key_step(SDLK_SPACE, 3));  // level 2, letterboxed
  s.push_back({"resize back", [](ChoiceGame& g) { SDL_SetWindowSize(g.window, 1440, 900); }, 2});
  s.push_back(
      {"jump to the last level", [](ChoiceGame& g) { g.start_level(TOTAL_LEVELS - 1); }, 2});
  for (int q = 0; q < 5; ++q) {
    s.push_back(key_step(SDLK_SPACE));
    s.push_back(key_step(SDLK_RETURN, FEEDBACK_DURATION + 2));
  }
  s.push_back(wait_step(3));  // game complete
  s.push_back(key_step(SDLK_SPACE, 3));
  s.push_back(key_step(SDLK_SPACE, 2));  // a new game right away
  s.push_back(key_step(SDLK_ESCAPE, 3));
  return s;
}

struct Recording {
  std::vector<std::uint64_t> frames;  // window hash after each frame
  std::vector<std::string> labels;    // which step each frame belongs to
  std::vector<std::string> page_states;
  long long drawn = 0;
  long long skipped = 0;
};

Recording play(const std::function<std::unique_ptr<ChoiceGame>(EngineOptions)>& make,
               const std::vector<Step>& script, bool reuse, bool web) {
  flush_events();
  reseed_random_source(20261214);
  EngineOptions options = engine_options(fresh_log_dir(), 1440, 900, web);
  options.reuse_frames = reuse;
  std::unique_ptr<ChoiceGame> game = make(std::move(options));
  FakeHostPage page;
  if (web) apply_web_dom_overlay(*game, "vorlix_64", page);
  Recording r;
  for (const Step& step : script) {
    if (step.act) step.act(*game);
    for (int i = 0; i < step.frames; ++i) {
      run_frame(*game);
      r.frames.push_back(window_hash(*game));
      r.labels.push_back(step.what + " [" + game->state + "]");
    }
  }
  r.page_states = page.states;
  r.drawn = game->frames_drawn;
  r.skipped = game->frames_skipped;
  return r;
}

void expect_same_frames(const Recording& reused, const Recording& scratch) {
  ASSERT_EQ(reused.frames.size(), scratch.frames.size());
  for (size_t i = 0; i < reused.frames.size(); ++i) {
    ASSERT_EQ(reused.frames[i], scratch.frames[i])
        << "frame " << i << " after " << scratch.labels[i] << " differs from one drawn afresh";
  }
  EXPECT_EQ(scratch.skipped, 0);
  // The script mostly waits: most frames must have been skipped, or the test
  // would not be testing the skipping.
  EXPECT_GT(reused.skipped, reused.drawn * 3) << reused.drawn << " drawn";
}

std::unique_ptr<ChoiceGame> make_rhythm_game(EngineOptions options) {
  return std::make_unique<Game>(std::move(options));
}

}  // namespace

TEST(FrameReuse, EveryPresentedFrameMatchesOneDrawnFromScratch) {
  const std::vector<Step> script = rhythm_script();
  const Recording scratch = play(make_rhythm_game, script, false, false);
  const Recording reused = play(make_rhythm_game, script, true, false);
  expect_same_frames(reused, scratch);
}

TEST(FrameReuse, TheBrowserBuildSendsThePageTheSameStatesAndDrawsTheSameCanvas) {
  const std::vector<Step> script = rhythm_script();
  const Recording scratch = play(make_rhythm_game, script, false, true);
  const Recording reused = play(make_rhythm_game, script, true, true);
  expect_same_frames(reused, scratch);
  ASSERT_GT(scratch.page_states.size(), 20u);
  EXPECT_EQ(reused.page_states, scratch.page_states);
}

TEST(FrameReuse, LevelStudyScreensAndTextQuestionsOfAnotherGameMatchToo) {
  // A family member whose levels open with two text-only study screens.
  const auto make_quiz = [](EngineOptions options) -> std::unique_ptr<ChoiceGame> {
    std::vector<PictureLevel> levels;
    for (int level = 0; level < 2; ++level) {
      PictureLevel l;
      for (int i = 0; i < 2; ++i) {
        l.study_screens.push_back(
            {"Look " + std::to_string(i), "", {"line one of " + std::to_string(level), "two"}});
      }
      for (const char* prompt : {"first question", "a second, longer question to fit"}) {
        l.trials.push_back(picture_trial(prompt));
      }
      levels.push_back(std::move(l));
    }
    return std::make_unique<ChoiceGame>(
        ClassConstants{.CAPTION = "Quiz", .SESSION_NAME = "quiz", .OPTION_COLUMNS = 2},
        std::make_unique<PictureQuiz>(std::move(levels)), std::move(options));
  };
  std::vector<Step> script = {wait_step(2),
                              key_step(SDLK_SPACE),
                              key_step(SDLK_SPACE),
                              key_step(SDLK_SPACE),
                              key_step(SDLK_RIGHT),
                              key_step(SDLK_RETURN, FEEDBACK_DURATION + 2),
                              click_option(1, FEEDBACK_DURATION + 2),
                              key_step(SDLK_SPACE, 3),
                              key_step(SDLK_SPACE),
                              key_step(SDLK_ESCAPE)};
  const Recording scratch = play(make_quiz, script, false, false);
  const Recording reused = play(make_quiz, script, true, false);
  expect_same_frames(reused, scratch);
}

TEST(FrameReuse, AWindowEventPresentsTheFrameAgainThoughNothingChanged) {
  flush_events();
  Game game(engine_options(fresh_log_dir()));
  run_frame(game);
  const std::uint64_t menu = window_hash(game);
  // Something else paints over the window (as another window would).
  SDL_Surface* window = SDL_GetWindowSurface(game.window);
  SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 1, 2, 3));
  run_frame(game);
  EXPECT_NE(window_hash(game), menu) << "an unchanged frame is not presented again";
  EXPECT_EQ(game.frames_skipped, 1);

  for (SDL_WindowEventID id : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_RESTORED,
                               SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_SHOWN}) {
    SCOPED_TRACE(id);
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 1, 2, 3));
    push_window_event(id, game);
    run_frame(game);
    EXPECT_EQ(window_hash(game), menu);
  }
}

TEST(FrameReuse, TheBrowserBuildKeepsDrawingUntilThePageCanTakeItsState) {
  flush_events();
  Game game(engine_options(fresh_log_dir(), 1440, 900, true));
  FakeHostPage page;
  page.present = false;  // the page's script has not set up its game UI yet
  apply_web_dom_overlay(game, "vorlix_64", page);
  for (int i = 0; i < 3; ++i) run_frame(game);
  EXPECT_EQ(game.frames_skipped, 0) << "a frame the page has not seen is not skipped";
  page.present = true;
  run_frame(game);
  ASSERT_EQ(page.states.size(), 1u);
  EXPECT_NE(page.states[0].find("\"menuVisible\": true"), std::string::npos);
  run_frame(game);
  run_frame(game);
  EXPECT_EQ(game.frames_skipped, 2);
  EXPECT_EQ(page.states.size(), 1u);
  EXPECT_EQ(game.web_overlay->bridge.encode_count(), 1);
}

TEST(TextImageCache, ReusesImagesPerTextAndColourWithinItsBudget) {
  const FontPtr font = load_ui_font(30);
  const SharedSurface first = font->render_cached("가나다", COLORS.BLACK);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(font->render_cached("가나다", COLORS.BLACK), first);
  EXPECT_NE(font->render_cached("가나다", COLORS.ERROR), first) << "colour is part of the key";
  EXPECT_NE(font->render_cached("가나", COLORS.BLACK), first);
  EXPECT_EQ(font->cached_image_count(), 3u);

  // The same pixels as a fresh rendering.
  const SurfacePtr fresh = font->render("가나다", COLORS.BLACK);
  ASSERT_EQ(fresh->h * fresh->pitch, first->h * first->pitch);
  EXPECT_EQ(std::memcmp(fresh->pixels, first->pixels, static_cast<size_t>(fresh->h * fresh->pitch)),
            0);

  // A small budget keeps the most recently used images only, and an image
  // still held by a caller survives its eviction.
  const std::size_t one = font->cached_image_bytes() / 3 + 64;
  font->set_image_cache_budget(one);
  EXPECT_LE(font->cached_image_bytes(), one);
  EXPECT_LE(font->cached_image_count(), 1u);
  EXPECT_GT(first->w, 0);
  for (int i = 0; i < 50; ++i) font->render_cached("줄 " + std::to_string(i), COLORS.BLACK);
  EXPECT_LE(font->cached_image_bytes(), one);

  font->set_image_cache_budget(0);
  EXPECT_EQ(font->cached_image_count(), 0u);
  EXPECT_NE(font->render_cached("가나다", COLORS.BLACK),
            font->render_cached("가나다", COLORS.BLACK));
}

TEST(FontSizes, ShareOneFaceAndDrawAsFontsOpenedAtTheirSize) {
  const FontPtr large = load_ui_font(60);
  const FontPtr small = load_ui_font_like(large, 24);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->pixel_size(), 24);
  EXPECT_EQ(small->family_name(), large->family_name());
  // Used in turns, each size draws what a font opened at that size draws.
  const FontPtr fresh_small = load_ui_font(24);
  const FontPtr fresh_large = load_ui_font(60);
  for (int turn = 0; turn < 2; ++turn) {
    for (const auto& [shared, fresh] :
         {std::pair{small, fresh_small}, std::pair{large, fresh_large}}) {
      SCOPED_TRACE(fresh->pixel_size());
      EXPECT_EQ(shared->line_size(), fresh->line_size());
      EXPECT_EQ(shared->size("줄 \u25CF\u2501"), fresh->size("줄 \u25CF\u2501"));
      const SurfacePtr a = shared->render("가 \u25CF", COLORS.BLACK);
      const SurfacePtr b = fresh->render("가 \u25CF", COLORS.BLACK);
      ASSERT_TRUE(a && b);
      ASSERT_EQ(a->h * a->pitch, b->h * b->pitch);
      EXPECT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->h * a->pitch)), 0);
    }
  }
}
