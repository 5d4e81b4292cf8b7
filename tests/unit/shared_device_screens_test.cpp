// shared_device_screens_test.cpp: the shared device's screens without a
// window: who plays (keys, presses, the last player first, every player
// reachable on every screen size), the records view's choice of player, and
// the caregivers' area behind its held button (typing with an input
// method's composition, renaming, removing after asking, the clearer palette).
#include "shared_device_screens.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr const char* kNow = "2026-12-15T09:00:00";

PlayerRoster roster_of(int count) {
  PlayerRoster roster;
  for (int i = 0; i < count; ++i) {
    char key[17];
    std::snprintf(key, sizeof key, "%016x", i + 1);
    roster.add(
        "사람 " + std::to_string(i + 1), [key] { return std::string(key); }, kNow);
  }
  return roster;
}

std::string key_of(int i) {
  char key[17];
  std::snprintf(key, sizeof key, "%016x", i);
  return key;
}

int index_of(const DeviceScreenView& view, const std::string& id) {
  for (std::size_t i = 0; i < view.controls.size(); ++i) {
    if (view.controls[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

Point centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

TEST(SharedDeviceScreens, WithoutPlayersAGuestStartsAtOnce) {
  SharedDeviceScreens screens(1440, 900);
  const DeviceRequest request = screens.open_chooser();
  EXPECT_EQ(request.kind, DeviceRequest::Kind::start_game);
  EXPECT_FALSE(request.key);
  EXPECT_FALSE(screens.is_open());
}

TEST(SharedDeviceScreens, TheChooserStartsOnTheLastPlayerAndTakesKeysAndPresses) {
  SharedDeviceScreens screens(1440, 900);
  PlayerRoster roster = roster_of(6);
  roster.set_last_player(key_of(4));
  screens.set_roster(roster);
  screens.open_chooser();
  ASSERT_EQ(screens.screen(), DeviceScreen::chooser);
  DeviceScreenView view = screens.view();
  EXPECT_EQ(view.title, "누가 하시나요?");
  EXPECT_EQ(view.controls[static_cast<std::size_t>(view.focus)].id, "player:" + key_of(4));
  EXPECT_EQ(view.controls.back().label, "손님");

  screens.apply(GameInput::move_focus(FocusDirection::Down), kNow);
  const std::string moved_to =
      screens.view().controls[static_cast<std::size_t>(screens.view().focus)].id;
  EXPECT_NE(moved_to, "player:" + key_of(4));
  const DeviceRequest started = screens.apply(GameInput::confirm(), kNow);
  EXPECT_EQ(started.kind, DeviceRequest::Kind::start_game);
  EXPECT_EQ("player:" + started.key.value_or(""), moved_to);
  EXPECT_EQ(screens.roster().last_player(), started.key) << "remembered for the next time";
  EXPECT_FALSE(screens.is_open());

  screens.open_chooser();
  view = screens.view();
  const DeviceRequest guest = screens.apply(
      GameInput::press_at(
          centre(view.controls[static_cast<std::size_t>(index_of(view, "guest"))].rect)),
      kNow);
  EXPECT_EQ(guest.kind, DeviceRequest::Kind::start_game);
  EXPECT_FALSE(guest.key);

  screens.open_chooser();
  EXPECT_EQ(screens.apply(GameInput::back(), kNow).kind, DeviceRequest::Kind::closed);
}

TEST(SharedDeviceScreens, EveryPlayerIsReachableOnEveryScreenWithLargeSeparateButtons) {
  const std::pair<int, int> sizes[] = {{1440, 900}, {1280, 800}, {1100, 740}};
  for (const int players : {1, 6, 30}) {
    for (const auto& [w, h] : sizes) {
      SharedDeviceScreens screens(w, h);
      screens.set_roster(roster_of(players));
      screens.open_chooser();
      std::set<std::string> seen;
      for (int page = 0; page < 10; ++page) {
        const DeviceScreenView view = screens.view();
        for (std::size_t i = 0; i < view.controls.size(); ++i) {
          const Rect& r = view.controls[i].rect;
          EXPECT_GE(r.h, 64) << players << " players at " << w << "x" << h;
          EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h)
              << view.controls[i].id;
          for (std::size_t j = i + 1; j < view.controls.size(); ++j) {
            const Rect& o = view.controls[j].rect;
            EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h)
                << view.controls[i].id << " overlaps " << view.controls[j].id;
          }
          seen.insert(view.controls[i].id);
        }
        const int next = index_of(view, "next_page");
        if (next < 0) break;
        screens.apply(
            GameInput::press_at(centre(view.controls[static_cast<std::size_t>(next)].rect)), kNow);
      }
      seen.erase("prev_page");
      seen.erase("next_page");
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(players + 1)) << w << "x" << h;
    }
  }
}

TEST(SharedDeviceScreens, TheRecordsViewAsksForTheChosenPlayersRowsAndShowsOnlyThose) {
  SharedDeviceScreens screens(1440, 900);
  screens.set_roster(roster_of(2));
  const DeviceRequest first = screens.open_records();
  EXPECT_EQ(first.kind, DeviceRequest::Kind::load_rows);
  EXPECT_FALSE(first.key) << "no one played yet: the guests' records";
  EXPECT_TRUE(screens.view().rows_loading);

  const DeviceScreenView view = screens.view();
  const DeviceRequest second = screens.apply(
      GameInput::press_at(centre(
          view.controls[static_cast<std::size_t>(index_of(view, "player:" + key_of(2)))].rect)),
      kNow);
  EXPECT_EQ(second.kind, DeviceRequest::Kind::load_rows);
  EXPECT_EQ(second.key, key_of(2));
  SessionRow row;
  row.status = "completed";
  screens.take_rows(std::nullopt, {row, row});  // the guests' answer, come late
  EXPECT_TRUE(screens.view().rows_loading) << "a late answer for another player is not shown";
  screens.take_rows(key_of(2), {row});
  EXPECT_EQ(screens.view().rows.size(), 1u);
  EXPECT_EQ(screens.apply(GameInput::confirm(), kNow).kind, DeviceRequest::Kind::none);
  const int save = index_of(screens.view(), "save_copy");
  const DeviceRequest copy = screens.apply(
      GameInput::press_at(centre(screens.view().controls[static_cast<std::size_t>(save)].rect)),
      kNow);
  EXPECT_EQ(copy.kind, DeviceRequest::Kind::save_copy);
  EXPECT_EQ(copy.key, key_of(2));
}

TEST(SharedDeviceScreens, TheCaregiversAreaOpensOnlyWhenHeldAndEditsThePlayers) {
  SharedDeviceScreens screens(1440, 900);
  screens.open_records();
  const Rect hold =
      screens.view().controls[static_cast<std::size_t>(index_of(screens.view(), "caregiver"))].rect;
  screens.apply(GameInput::press_at(centre(hold)), kNow);
  EXPECT_EQ(screens.screen(), DeviceScreen::records) << "a tap does not open it";
  screens.hold_start(1000);
  screens.hold_advance(2000);
  EXPECT_EQ(screens.view().hold_percent, 50);
  screens.hold_end();
  EXPECT_EQ(screens.hold_advance(3500).kind, DeviceRequest::Kind::none) << "let go too soon";
  screens.hold_start(5000);
  const DeviceRequest opened = screens.hold_advance(5000 + SharedDeviceScreens::kHoldMs);
  ASSERT_EQ(screens.screen(), DeviceScreen::caregiver);
  EXPECT_EQ(opened.kind, DeviceRequest::Kind::text_input);
  EXPECT_TRUE(screens.typing()) << "ready for a name";

  // "김영희" typed with an input method: syllables composed, then committed.
  screens.type("김");
  screens.compose("영");
  EXPECT_EQ(screens.view().composing, "영");
  screens.type("영");
  screens.type("희");
  screens.type("\n");
  screens.type("x");
  screens.erase_last_character();
  EXPECT_EQ(screens.view().typed, "김영희")
      << "control characters dropped, a whole character erased";
  EXPECT_EQ(screens.apply(GameInput::confirm(), kNow).kind, DeviceRequest::Kind::save_roster);
  ASSERT_EQ(screens.roster().visible().size(), 1u);
  const std::string kim = screens.roster().visible()[0].key;

  screens.type("김영희");
  EXPECT_EQ(screens.apply(GameInput::confirm(), kNow).kind, DeviceRequest::Kind::none);
  EXPECT_EQ(screens.view().message, "같은 이름이 이미 있습니다.");
  while (!screens.view().typed.empty()) screens.erase_last_character();

  const auto press = [&screens](const std::string& id) {
    const DeviceScreenView v = screens.view();
    const int i = index_of(v, id);
    EXPECT_GE(i, 0) << id;
    return screens.apply(GameInput::press_at(centre(v.controls[static_cast<std::size_t>(i)].rect)),
                         kNow);
  };
  EXPECT_EQ(press("clear:" + kim).kind, DeviceRequest::Kind::save_roster);
  EXPECT_TRUE(screens.roster().find(kim)->clear_colours);
  press("rename:" + kim);
  EXPECT_EQ(screens.view().typed, "김영희");
  screens.type(" 님");
  EXPECT_EQ(screens.apply(GameInput::confirm(), kNow).kind, DeviceRequest::Kind::save_roster);
  EXPECT_EQ(screens.roster().find(kim)->name, "김영희 님");
  EXPECT_EQ(screens.roster().visible().size(), 1u);

  press("remove:" + kim);
  ASSERT_EQ(screens.screen(), DeviceScreen::confirm_remove);
  press("remove_no");
  EXPECT_FALSE(screens.roster().find(kim)->hidden);
  press("remove:" + kim);
  EXPECT_EQ(press("remove_yes").kind, DeviceRequest::Kind::save_roster);
  EXPECT_TRUE(screens.roster().find(kim)->hidden);
  EXPECT_EQ(screens.screen(), DeviceScreen::caregiver);
  EXPECT_NE(screens.apply(GameInput::back(), kNow).kind, DeviceRequest::Kind::closed);
  EXPECT_EQ(screens.screen(), DeviceScreen::records)
      << "back to the records view, as the area says";
}

}  // namespace
