// A page implementation that throws from every call must not stop frames:
// the bridge treats a throw as a failed call.
#include <gtest/gtest.h>

#include <stdexcept>

#include "game_harness.h"
#include "overlay_test_support.h"
#include "web_dom_overlay.h"

namespace {

class ThrowingPage final : public HostPage {
 public:
  int calls = 0;
  bool has_game_ui() override { return hit(); }
  bool focus_canvas() override { return hit(); }
  PageValue consume_action() override {
    hit();
    return {};
  }
  bool set_state(const std::string&) override { return hit(); }
  std::optional<CanvasMetrics> canvas_metrics() override {
    hit();
    return std::nullopt;
  }

 private:
  bool hit() {
    ++calls;
    throw std::runtime_error("page gone");
  }
};

}  // namespace

TEST(OverlayThrowingPage, FramesGoOnAndTheGameStillPlays) {
  auto game = make_web_game("throwing_page");
  ThrowingPage page;
  apply_web_dom_overlay(*game, "vorlix_64", page);
  flush_events();
  for (int i = 0; i < 5; ++i) EXPECT_NO_THROW(run_frame(*game));
  push_key(SDLK_SPACE);
  EXPECT_NO_THROW(run_frame(*game));
  EXPECT_EQ(game->flow().state(), GAME_STATES.PLAYING);
  EXPECT_GT(page.calls, 10);
}
