// shared_device_hub_test.cpp: the desktop's screens with a facility server's
// service (a fake with no network, answering on a thread of its own), under
// SDL's dummy video: the records view's line follows the service's news told
// from another thread, and the caregivers' form, reached by a held button and
// clicks, typed into with text events, gets each answer to the frame
// without a frame waiting for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_hub_service.h"
#include "game.h"
#include "game_harness.h"
#include "hub_link.h"
#include "language.h"
#include "shared_device.h"

namespace {

using namespace std::chrono_literals;

// Runs frames until `done` holds, for at most a few seconds: the answers
// come from other threads.
template <typename Done>
bool frames_until(ChoiceGame& game, Done done) {
  for (int i = 0; i < 500; ++i) {
    run_frame(game);
    if (done()) return true;
    SDL_Delay(10);
  }
  return false;
}

void push_text(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  SDL_PushEvent(&e);
}

void push_release(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

class SharedDeviceHub : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove(game_->session_logger().log_dir /
                            "vorlix_64_rhythm_memory_players.json");
    set_desktop_hub_service(fake_);
    device_ = SharedDevice::install(*game_);
    device_->open_records();
  }
  void TearDown() override { set_desktop_hub_service(nullptr); }

  Rect rect_of(const std::string& id) const {
    for (const ScreenControl& c : device_->screens().view().controls) {
      if (c.id == id) return c.rect;
    }
    ADD_FAILURE() << id << " is not on the screen";
    return {};
  }
  void click(const std::string& id) {
    const Rect r = rect_of(id);
    push_click(r.centerx(), r.centery());
    push_release(r.centerx(), r.centery());
    run_frame(*game_);
  }
  std::string message() const { return device_->screens().view().message; }

  std::shared_ptr<FakeHubService> fake_ = std::make_shared<FakeHubService>(
      [](const HubSettings& s) {
        return s.password == "right" ? HubCheck{} : HubCheck{HubProblem::wrong_password, {}};
      },
      50ms);
  std::unique_ptr<Game> game_ = make_test_game<Game>();
  std::shared_ptr<SharedDevice> device_;
};

TEST_F(SharedDeviceHub, TheRecordsLineFollowsTheNewsOfTheServiceThread) {
  EXPECT_EQ(device_->screens().view().hub_status, hub_text("hub_status_off"));
  HubSyncStatus status;
  status.configured = true;
  status.last_sync = "2026-12-15T09:13:00";
  status.waiting = 3;
  fake_->set_status(status, /*from_another_thread=*/true);
  const std::string expected =
      "마지막으로 서버와 맞춘 때: 2026년 12월 15일 09:13 · 서버로 보낼 기록 3개가 남아 있습니다.";
  EXPECT_TRUE(frames_until(*game_, [&] {
    return device_->screens().view().hub_status == expected;
  })) << device_->screens().view().hub_status;
}

TEST_F(SharedDeviceHub, TheFormChecksSavesAndDisconnectsThroughTheService) {
  HubSettings in_use;
  in_use.url = "https://hub.example:6984";
  in_use.database = "kettavo";
  in_use.user = "device-01";
  in_use.password = "kept elsewhere";
  fake_->set_in_use(in_use);

  // The caregivers' area: its button held for two seconds.
  const Rect hold = rect_of("caregiver");
  push_click(hold.centerx(), hold.centery());
  ASSERT_TRUE(
      frames_until(*game_, [&] { return device_->screens().screen() == DeviceScreen::caregiver; }));
  push_release(hold.centerx(), hold.centery());
  click("hub");
  ASSERT_EQ(device_->screens().screen(), DeviceScreen::hub);
  const DeviceScreenView form = device_->screens().view();
  EXPECT_EQ(form.controls[0].value, in_use.url) << "filled from the settings in use";
  EXPECT_EQ(form.controls[3].value, "") << "but for the password";

  click("hub_password");
  push_text("wrong");
  click("hub_check");
  EXPECT_EQ(message(), hub_text("hub_checking")) << "the frame did not wait for the answer";
  ASSERT_TRUE(frames_until(*game_, [&] { return message() != hub_text("hub_checking"); }));
  EXPECT_EQ(message(), hub_text("hub_error_password"));
  ASSERT_EQ(fake_->checked().size(), 1u);
  EXPECT_EQ(fake_->checked()[0].url, in_use.url);
  EXPECT_EQ(fake_->checked()[0].password, "wrong");
  EXPECT_TRUE(fake_->saved().empty()) << "a check keeps nothing";

  click("hub_password");
  for (int i = 0; i < 5; ++i) push_key(SDLK_BACKSPACE);
  push_text("right");
  click("hub_save");
  ASSERT_TRUE(frames_until(*game_, [&] { return message() == hub_text("hub_saved"); }))
      << message();
  ASSERT_EQ(fake_->saved().size(), 1u);
  EXPECT_EQ(fake_->saved()[0].password, "right");
  // The service's news that it is connected brings "연결 끊기".
  ASSERT_TRUE(frames_until(*game_, [&] {
    for (const ScreenControl& c : device_->screens().view().controls) {
      if (c.id == "hub_disconnect") return true;
    }
    return false;
  }));
  click("hub_disconnect");
  EXPECT_EQ(fake_->disconnects(), 1);
  EXPECT_EQ(message(), hub_text("hub_disconnected"));
}

}  // namespace
