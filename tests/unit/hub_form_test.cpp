// hub_form_test.cpp: the facility server's form and status line without a
// window: the form opened from the caregivers' area and filled from the
// settings in use, every answer of the server as its own text, validation
// before any network, saving and disconnecting, an older answer never shown
// over a newer ask, typing with an input method's composition, keys between
// the fields, the password never in any view, every control in the frame at
// each size the game's frames take, and the records view's status line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constants.h"
#include "hub_status_line.h"
#include "language.h"
#include "shared_device_screens.h"

namespace {

constexpr const char* kNow = "2026-12-15T09:00:00";

HubSyncStatus sync_status(bool configured, std::optional<std::string> last_sync = std::nullopt,
                          std::int64_t waiting = 0, bool retrying = false,
                          HubProblem problem = HubProblem::none) {
  HubSyncStatus s;
  s.configured = configured;
  s.last_sync = std::move(last_sync);
  s.waiting = waiting;
  s.retrying = retrying;
  s.last_problem = problem;
  return s;
}

Point centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

int index_of(const DeviceScreenView& view, const std::string& id) {
  for (std::size_t i = 0; i < view.controls.size(); ++i) {
    if (view.controls[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

std::string focused(const SharedDeviceScreens& screens) {
  const DeviceScreenView v = screens.view();
  return v.focus < 0 ? "" : v.controls[static_cast<std::size_t>(v.focus)].id;
}

DeviceRequest press(SharedDeviceScreens& screens, const std::string& id) {
  const DeviceScreenView v = screens.view();
  const int i = index_of(v, id);
  EXPECT_GE(i, 0) << id << " is not on the screen";
  if (i < 0) return {};
  return screens.apply(GameInput::press_at(centre(v.controls[static_cast<std::size_t>(i)].rect)),
                       kNow);
}

// Every text a view holds, as a drawer might show it.
std::vector<std::string> texts_of(const DeviceScreenView& v) {
  std::vector<std::string> all{v.title, v.hint, v.message, v.typed, v.composing, v.hub_status};
  for (const ScreenControl& c : v.controls) {
    all.push_back(c.label);
    all.push_back(c.value);
    all.push_back(c.owner);
  }
  return all;
}

HubSettings good_settings() {
  HubSettings s;
  s.url = "https://hub.example:6984";
  s.database = "kettavo";
  s.user = "device-01";
  s.password = "s3cret 비번";
  s.device_name = "사무실 PC";
  return s;
}

// Screens on the caregivers' area of a device with a service, its form open.
class HubFormScreens : public testing::Test {
 protected:
  void SetUp() override { open_form(); }

  void open_form(std::optional<HubSettings> in_use = std::nullopt) {
    screens_.set_hub_available(true);
    screens_.set_hub_status(status_);
    screens_.open_records();
    screens_.hold_start(0);
    screens_.hold_advance(SharedDeviceScreens::kHoldMs);
    ASSERT_EQ(screens_.screen(), DeviceScreen::caregiver);
    const DeviceRequest opened = press(screens_, "hub");
    ASSERT_EQ(opened.kind, DeviceRequest::Kind::hub_form);
    EXPECT_TRUE(opened.text_on) << "the address field has the keyboard";
    ASSERT_EQ(screens_.screen(), DeviceScreen::hub);
    screens_.fill_hub_form(in_use);
  }

  // Types each setting into its field, going there by presses.
  void type_settings(const HubSettings& s) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"hub_url", &s.url},
        {"hub_database", &s.database},
        {"hub_user", &s.user},
        {"hub_password", &s.password},
        {"hub_device", &s.device_name},
        {"hub_fingerprint", &s.fingerprint}};
    for (const auto& [id, value] : fields) {
      EXPECT_EQ(press(screens_, id).kind, DeviceRequest::Kind::text_input);
      while (!screens_.view()
                  .controls[static_cast<std::size_t>(index_of(screens_.view(), id))]
                  .value.empty()) {
        screens_.erase_last_character();
      }
      screens_.type(*value);
    }
  }

  SharedDeviceScreens screens_{1440, 900};
  HubSyncStatus status_;
};

TEST_F(HubFormScreens, EachAnswerOfTheServerIsShownAsItsOwnText) {
  type_settings(good_settings());
  const std::pair<HubProblem, std::string_view> cases[] = {
      {HubProblem::none, hub_text("hub_ok")},
      {HubProblem::unreachable, hub_text("hub_error_unreachable")},
      {HubProblem::certificate, hub_text("hub_error_certificate")},
      {HubProblem::wrong_password, hub_text("hub_error_password")},
      {HubProblem::no_database, hub_text("hub_error_database")},
      {HubProblem::cannot_write, hub_text("hub_error_forbidden")},
      {HubProblem::server_error, hub_text("hub_error_server")},
      {HubProblem::needs_https, hub_text("hub_error_https")},
      {HubProblem::bad_address, hub_text("hub_error_address")},
  };
  for (const auto& [problem, text] : cases) {
    const DeviceRequest asked = press(screens_, "hub_check");
    ASSERT_EQ(asked.kind, DeviceRequest::Kind::hub_check);
    EXPECT_EQ(asked.hub, good_settings()) << "the settings as typed";
    EXPECT_EQ(screens_.view().message, hub_text("hub_checking"));
    EXPECT_EQ(screens_.view().message_tone, NewsTone::waiting);
    screens_.take_hub_answer(asked.ticket, {problem, {}});
    EXPECT_EQ(screens_.view().message, text) << static_cast<int>(problem);
    EXPECT_EQ(screens_.view().message_tone,
              problem == HubProblem::none ? NewsTone::good : NewsTone::problem);
  }
  // A field the server finds empty is named by its label.
  const DeviceRequest asked = press(screens_, "hub_check");
  screens_.take_hub_answer(asked.ticket, {HubProblem::missing_field, "hub_database_label"});
  EXPECT_EQ(screens_.view().message, "'데이터베이스 이름' 칸을 채워 주세요.");
}

TEST_F(HubFormScreens, WhatCanBeToldWithoutTheNetworkIsNeverAsked) {
  struct Case {
    const char* what;
    void (*edit)(HubSettings&);
    std::string message;
    const char* focus;  // the field the caregiver is taken to
  };
  const auto missing = [](std::string_view label) {
    return fill_in_text(hub_text("hub_error_missing"), "name", hub_text_at(label));
  };
  const Case cases[] = {
      {"no address", [](HubSettings& s) { s.url = "   "; }, missing("hub_url_label"), "hub_url"},
      {"no database", [](HubSettings& s) { s.database.clear(); }, missing("hub_database_label"),
       "hub_database"},
      {"no user", [](HubSettings& s) { s.user.clear(); }, missing("hub_user_label"), "hub_user"},
      {"no password", [](HubSettings& s) { s.password.clear(); }, missing("hub_password_label"),
       "hub_password"},
      {"http to another computer", [](HubSettings& s) { s.url = "http://192.168.0.5:5984"; },
       std::string(hub_text("hub_error_https")), "hub_url"},
      {"not an address", [](HubSettings& s) { s.url = "hub.example"; },
       std::string(hub_text("hub_error_address")), "hub_url"},
  };
  for (const Case& c : cases) {
    HubSettings s = good_settings();
    c.edit(s);
    type_settings(s);
    for (const char* button : {"hub_check", "hub_save"}) {
      const DeviceRequest request = press(screens_, button);
      EXPECT_NE(request.kind, DeviceRequest::Kind::hub_check) << c.what;
      EXPECT_NE(request.kind, DeviceRequest::Kind::hub_save) << c.what;
      EXPECT_EQ(screens_.view().message, c.message) << c.what;
      EXPECT_EQ(screens_.view().message_tone, NewsTone::problem);
      EXPECT_EQ(focused(screens_), c.focus) << c.what;
      EXPECT_TRUE(screens_.typing()) << c.what << ": the field takes the keyboard again";
    }
  }
  // http:// to this computer is asked, with the fields trimmed but the password.
  HubSettings local = good_settings();
  local.url = "  http://localhost:5984 ";
  local.password = " with spaces ";
  type_settings(local);
  const DeviceRequest asked = press(screens_, "hub_check");
  ASSERT_EQ(asked.kind, DeviceRequest::Kind::hub_check);
  EXPECT_EQ(asked.hub->url, "http://localhost:5984");
  EXPECT_EQ(asked.hub->password, " with spaces ");
}

TEST_F(HubFormScreens, SavingConnectsAndDisconnectingForgetsTheServer) {
  type_settings(good_settings());
  EXPECT_LT(index_of(screens_.view(), "hub_disconnect"), 0) << "not connected yet";
  const DeviceRequest saved = press(screens_, "hub_save");
  ASSERT_EQ(saved.kind, DeviceRequest::Kind::hub_save);
  EXPECT_EQ(saved.hub, good_settings());
  screens_.take_hub_answer(saved.ticket, {});
  EXPECT_EQ(screens_.view().message, hub_text("hub_saved"));
  screens_.set_hub_status(sync_status(true, std::nullopt, 4));
  ASSERT_GE(index_of(screens_.view(), "hub_disconnect"), 0);

  press(screens_, "hub_disconnect");
  // The press asked for it: it is the request the front end gets.
  EXPECT_EQ(screens_.view().message, hub_text("hub_disconnected"));
  EXPECT_LT(index_of(screens_.view(), "hub_disconnect"), 0) << "gone at once";
  EXPECT_EQ(focused(screens_), "hub_check");

  // A wrong password on saving keeps nothing connected and says why.
  const DeviceRequest again = press(screens_, "hub_save");
  screens_.take_hub_answer(again.ticket, {HubProblem::wrong_password, {}});
  EXPECT_EQ(screens_.view().message, hub_text("hub_error_password"));
  EXPECT_LT(index_of(screens_.view(), "hub_disconnect"), 0);

  // "닫기" and Esc go back to the caregivers' area, on the form's button.
  EXPECT_EQ(press(screens_, "close").kind, DeviceRequest::Kind::none);
  EXPECT_EQ(screens_.screen(), DeviceScreen::caregiver);
  EXPECT_EQ(focused(screens_), "hub");
  press(screens_, "hub");
  screens_.apply(GameInput::back(), kNow);
  EXPECT_EQ(screens_.screen(), DeviceScreen::caregiver);
}

TEST_F(HubFormScreens, TheDisconnectButtonAsksTheFrontEnd) {
  screens_.set_hub_status(sync_status(true));
  EXPECT_EQ(press(screens_, "hub_disconnect").kind, DeviceRequest::Kind::hub_disconnect);
}

TEST_F(HubFormScreens, OnlyTheAnswerToTheLatestAskIsShown) {
  type_settings(good_settings());
  const DeviceRequest first = press(screens_, "hub_check");
  const DeviceRequest second = press(screens_, "hub_save");
  EXPECT_NE(first.ticket, second.ticket);
  screens_.take_hub_answer(first.ticket, {HubProblem::unreachable, {}});
  EXPECT_EQ(screens_.view().message, hub_text("hub_checking")) << "the older answer is not shown";
  screens_.take_hub_answer(second.ticket, {});
  EXPECT_EQ(screens_.view().message, hub_text("hub_saved"));
  screens_.take_hub_answer(second.ticket, {HubProblem::server_error, {}});
  EXPECT_EQ(screens_.view().message, hub_text("hub_saved")) << "one answer per ask";

  // An answer that comes after the form was closed does not show when it opens again.
  const DeviceRequest late = press(screens_, "hub_check");
  press(screens_, "close");
  press(screens_, "hub");
  screens_.fill_hub_form(std::nullopt);
  screens_.take_hub_answer(late.ticket, {HubProblem::unreachable, {}});
  EXPECT_EQ(screens_.view().message, "");
}

TEST_F(HubFormScreens, FilledFromTheSettingsInUseWithAnEmptyPassword) {
  HubSettings in_use = good_settings();
  in_use.fingerprint = "AB:CD";
  screens_.fill_hub_form(in_use);  // as a service that forgot to leave the password out
  const DeviceScreenView v = screens_.view();
  const auto value = [&v](const std::string& id) {
    return v.controls[static_cast<std::size_t>(index_of(v, id))].value;
  };
  EXPECT_EQ(value("hub_url"), in_use.url);
  EXPECT_EQ(value("hub_database"), in_use.database);
  EXPECT_EQ(value("hub_user"), in_use.user);
  EXPECT_EQ(value("hub_password"), "");
  EXPECT_EQ(value("hub_device"), in_use.device_name);
  EXPECT_EQ(value("hub_fingerprint"), "AB:CD");
  EXPECT_EQ(focused(screens_), "hub_url");
}

TEST_F(HubFormScreens, ThePasswordIsNeverInAnyViewsText) {
  HubSettings s = good_settings();
  s.password = "s3cret";
  type_settings(s);
  press(screens_, "hub_password");
  screens_.type("비");
  screens_.compose("번");  // a syllable being composed in the password field
  std::vector<DeviceScreenView> views{screens_.view()};
  EXPECT_EQ(views.back().composing, "\u25CF");
  EXPECT_EQ(
      views.back().controls[static_cast<std::size_t>(index_of(views.back(), "hub_password"))].value,
      "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF")
      << "one dot per character, a Korean one too";
  const DeviceRequest asked = press(screens_, "hub_check");
  EXPECT_EQ(asked.hub->password, "s3cret비번") << "what is composed is part of it";
  views.push_back(screens_.view());
  screens_.take_hub_answer(asked.ticket, {HubProblem::wrong_password, {}});
  views.push_back(screens_.view());
  screens_.set_hub_status(sync_status(true));
  views.push_back(screens_.view());
  press(screens_, "close");
  views.push_back(screens_.view());
  screens_.apply(GameInput::back(), kNow);
  views.push_back(screens_.view());
  for (const DeviceScreenView& v : views) {
    for (const std::string& text : texts_of(v)) {
      EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
      EXPECT_EQ(text.find("비번"), std::string::npos) << text;
    }
  }
  // Nor kept once the form is left: it opens again with the field empty.
  screens_.hold_start(0);
  screens_.hold_advance(SharedDeviceScreens::kHoldMs);
  press(screens_, "hub");
  HubSettings in_use = s;
  in_use.password.clear();
  screens_.fill_hub_form(in_use);
  EXPECT_NE(press(screens_, "hub_check").kind, DeviceRequest::Kind::hub_check);
  EXPECT_EQ(screens_.view().message,
            fill_in_text(hub_text("hub_error_missing"), "name", hub_text("hub_password_label")));
}

TEST_F(HubFormScreens, TypingWithAnInputMethodAndKeysBetweenTheFields) {
  ASSERT_TRUE(screens_.typing());
  screens_.type("https://hub.example");
  screens_.type("\t\n");
  EXPECT_EQ(screens_.view().controls[0].value, "https://hub.example")
      << "control characters dropped";
  // Tab and Enter go from field to field, in the form's order.
  screens_.focus_step(1);
  EXPECT_EQ(focused(screens_), "hub_database");
  screens_.apply(GameInput::confirm(), kNow);
  EXPECT_EQ(focused(screens_), "hub_user");
  screens_.focus_step(-1);
  EXPECT_EQ(focused(screens_), "hub_database");
  // The arrows move among them as they stand: down a row, across a column.
  screens_.apply(GameInput::move_focus(FocusDirection::Down), kNow);
  EXPECT_EQ(focused(screens_), "hub_password");
  screens_.apply(GameInput::move_focus(FocusDirection::Left), kNow);
  EXPECT_EQ(focused(screens_), "hub_user");
  screens_.apply(GameInput::move_focus(FocusDirection::Down), kNow);
  EXPECT_EQ(focused(screens_), "hub_device");

  // "사무실 PC" typed with composed syllables; a whole syllable erased.
  screens_.compose("사");
  EXPECT_EQ(screens_.view().composing, "사");
  screens_.type("사");
  screens_.compose("무");
  screens_.type("무");
  screens_.type("실");
  screens_.type("x");
  screens_.erase_last_character();
  screens_.type(" PC");
  const auto device = [this] {
    const DeviceScreenView v = screens_.view();
    return v.controls[static_cast<std::size_t>(index_of(v, "hub_device"))].value;
  };
  EXPECT_EQ(device(), "사무실 PC");
  // A syllable still composed when the focus moves on stays where it was typed.
  screens_.compose("님");
  screens_.focus_step(1);
  EXPECT_EQ(screens_.view().composing, "");
  EXPECT_EQ(device(), "사무실 PC님");
  screens_.type("AB");
  screens_.apply(GameInput::move_focus(FocusDirection::Left), kNow);
  EXPECT_EQ(focused(screens_), "hub_device");
  while (device() != "사무실 PC") screens_.erase_last_character();
  screens_.apply(GameInput::move_focus(FocusDirection::Right), kNow);
  // Enter in the last field goes to "연결 확인", and the keyboard is let go.
  EXPECT_EQ(focused(screens_), "hub_fingerprint");
  const DeviceRequest left = screens_.apply(GameInput::confirm(), kNow);
  EXPECT_EQ(focused(screens_), "hub_check");
  EXPECT_EQ(left.kind, DeviceRequest::Kind::text_input);
  EXPECT_FALSE(left.text_on);
  EXPECT_FALSE(screens_.typing());
  // A press on a field takes the keyboard again.
  const DeviceRequest back = press(screens_, "hub_user");
  EXPECT_EQ(back.kind, DeviceRequest::Kind::text_input);
  EXPECT_TRUE(back.text_on);
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(HubFormLayout, EveryControlFitsTheFrameAtEachSizeTheGameTakes) {
  // The size rule's frames: 1440x900 (large displays), 1220x740 (a 1280x720
  // display), 1100x740 (1024x768 and the smallest).
  const std::pair<int, int> sizes[] = {{1440, 900}, {1220, 740}, {1100, 740}, {1306, 740}};
  for (const auto& [w, h] : sizes) {
    SharedDeviceScreens screens(w, h);
    PlayerRoster roster;
    for (int i = 0; i < 30; ++i) {
      roster.add(
          "사람 " + std::to_string(i),
          [i] {
            char key[17];
            std::snprintf(key, sizeof key, "%016x", i + 1);
            return std::string(key);
          },
          kNow);
    }
    screens.set_roster(roster);
    screens.set_hub_available(true);
    screens.set_hub_status(sync_status(true));
    screens.open_records();
    screens.hold_start(0);
    screens.hold_advance(SharedDeviceScreens::kHoldMs);
    press(screens, "next_page");  // both page buttons beside the form's button
    std::vector<DeviceScreenView> views{screens.view()};
    ASSERT_GE(index_of(views.back(), "prev_page"), 0);
    press(screens, "hub");
    views.push_back(screens.view());
    const HubFormLayout layout = hub_form_layout(w, h);
    const int label = settings_for_screen(w, h).FONT_SIZE_SMALL + 14;
    for (const DeviceScreenView& v : views) {
      for (std::size_t i = 0; i < v.controls.size(); ++i) {
        const ScreenControl& c = v.controls[i];
        const std::string where = c.id + " at " + std::to_string(w) + "x" + std::to_string(h);
        EXPECT_GE(c.rect.h, 64) << where;
        EXPECT_TRUE(c.rect.x >= 0 && c.rect.y >= 0 && c.rect.right() <= w && c.rect.bottom() <= h)
            << where;
        // A field's label stands above it, clear of every other control.
        const Rect with_label = c.kind == ScreenControl::Kind::text_field
                                    ? Rect{c.rect.x, c.rect.y - label, c.rect.w, c.rect.h + label}
                                    : c.rect;
        for (std::size_t j = 0; j < v.controls.size(); ++j) {
          if (j == i) continue;
          EXPECT_FALSE(overlaps(with_label, v.controls[j].rect))
              << where << " / " << v.controls[j].id;
        }
        if (v.screen == DeviceScreen::hub) {
          EXPECT_FALSE(overlaps(with_label, layout.news)) << where << " and the answer";
          EXPECT_FALSE(overlaps(with_label, layout.intro)) << where << " and the lead text";
        }
      }
    }
  }
}

TEST(HubStatusLine, SaysHowTheSendingStands) {
  const std::string off(hub_text("hub_status_off"));
  const std::string never(hub_text("hub_status_never"));
  const std::string last = "마지막으로 서버와 맞춘 때: 2026년 12월 5일 09:03";
  const std::string waiting = "서버로 보낼 기록 12개가 남아 있습니다.";
  const std::string all(hub_text("hub_status_all_sent"));
  const std::string retrying(hub_text("hub_status_retrying"));
  const std::string stamp = "2026-12-05T09:03:41";
  struct Case {
    const char* what;
    std::optional<HubSyncStatus> status;
    std::string text;
    NewsTone tone;
  };
  const Case cases[] = {
      {"no service", std::nullopt, off, NewsTone::plain},
      {"not connected", sync_status(false, std::nullopt, 3), off, NewsTone::plain},
      {"never sent, rows waiting", sync_status(true, std::nullopt, 12), never + " " + waiting,
       NewsTone::waiting},
      {"never sent, nothing to send", sync_status(true), never, NewsTone::waiting},
      {"all sent", sync_status(true, stamp), last + " · " + all, NewsTone::good},
      {"rows waiting", sync_status(true, stamp, 12), last + " · " + waiting, NewsTone::waiting},
      {"a count below zero", sync_status(true, stamp, -4), last + " · " + all, NewsTone::good},
      {"retrying: no answer", sync_status(true, stamp, 12, true, HubProblem::unreachable),
       last + " · " + waiting + " " + retrying, NewsTone::problem},
      {"retrying: a password to put right",
       sync_status(true, std::nullopt, 12, true, HubProblem::wrong_password),
       never + " " + waiting + " " + retrying + " " + std::string(hub_text("hub_error_password")),
       NewsTone::problem},
  };
  for (const Case& c : cases) {
    const HubStatusLine line = hub_status_line(c.status);
    EXPECT_EQ(line.text, c.text) << c.what;
    EXPECT_EQ(line.tone, c.tone) << c.what;
  }
}

TEST(HubStatusLine, TheRecordsViewShowsItAndChangesWithIt) {
  SharedDeviceScreens screens(1440, 900);
  screens.open_records();
  EXPECT_EQ(screens.view().hub_status, hub_text("hub_status_off")) << "no service: not connected";
  const DeviceScreenView before = screens.view();
  screens.set_hub_status(sync_status(true, "2026-12-15T09:13:00"));
  EXPECT_NE(screens.view(), before) << "a new status draws a new frame";
  EXPECT_EQ(screens.view().hub_status, "마지막으로 서버와 맞춘 때: 2026년 12월 15일 09:13 · " +
                                           std::string(hub_text("hub_status_all_sent")));
  // The caregivers' area offers the form only where a service runs.
  screens.hold_start(0);
  screens.hold_advance(SharedDeviceScreens::kHoldMs);
  EXPECT_LT(index_of(screens.view(), "hub"), 0);
  screens.set_hub_available(true);
  EXPECT_GE(index_of(screens.view(), "hub"), 0);
}

}  // namespace
