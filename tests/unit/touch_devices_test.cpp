// touch_devices_test.cpp: which finger presses reach the game. A touch
// screen's do; a laptop trackpad's do not, since SDL reports the fingers on a
// trackpad as finger presses too, at places on the pad rather than the screen.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>

#include "engine_fixture.h"
#include "game.h"

namespace {

// Touch devices the tests pretend are attached, by id.
std::map<SDL_TouchID, SDL_TouchDeviceType>& fake_touch_devices() {
  static std::map<SDL_TouchID, SDL_TouchDeviceType> devices;
  return devices;
}

}  // namespace

// SDL has no public way to attach a touch device of a chosen kind, so the test
// binary answers SDL's device query itself for the ids registered above and
// passes every other id on to SDL's own answer.
extern "C" SDL_TouchDeviceType SDL_GetTouchDeviceType(SDL_TouchID id) {
  if (const auto found = fake_touch_devices().find(id); found != fake_touch_devices().end()) {
    return found->second;
  }
  using Query = SDL_TouchDeviceType (*)(SDL_TouchID);
  static const auto sdl_own = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "SDL_GetTouchDeviceType"));
  return sdl_own != nullptr ? sdl_own(id) : SDL_TOUCH_DEVICE_INVALID;
}

namespace {

using namespace engine_fixture;

void push_finger_of(SDL_TouchID device, float x, float y) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = device;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

// A finger press anywhere starts a game from the menu, unless it came from a
// trackpad. An id SDL does not know (as in these headless runs) counts as a
// touch screen.
TEST(TouchDevices, TrackpadFingersDoNotPress) {
  struct Case {
    const char* what;
    SDL_TouchID device;
    bool presses;
  };
  const Case cases[] = {
      {"touch screen", 11, true},
      {"trackpad reporting places on the pad", 12, false},
      {"trackpad reporting movements", 13, false},
      {"unknown device", 99, true},
  };
  fake_touch_devices() = {{11, SDL_TOUCH_DEVICE_DIRECT},
                          {12, SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE},
                          {13, SDL_TOUCH_DEVICE_INDIRECT_RELATIVE}};
  flush_events();
  Game game(engine_options(fresh_log_dir()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(game.flow().state(), GAME_STATES.MENU);
    push_finger_of(c.device, 0.5f, 0.5f);
    run_frame(game);
    EXPECT_EQ(game.flow().state(), c.presses ? GAME_STATES.PLAYING : GAME_STATES.MENU);
    if (game.flow().state() != GAME_STATES.MENU) {
      push_key(SDLK_ESCAPE);
      run_frame(game);
    }
  }
  fake_touch_devices().clear();
}

}  // namespace
