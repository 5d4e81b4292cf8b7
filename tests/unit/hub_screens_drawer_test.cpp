// hub_screens_drawer_test.cpp: the facility server's form and the records
// view's status line drawn on real pixels with the game's face, at each
// frame size the game takes: every label inside its button or above its
// field, every answer and the lead text in their places at the small size,
// a text too long for its field kept inside the box with its end in sight,
// and the status line inside its band. The frames are saved under
// <test output>/screens for a person to look at.
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "constants.h"
#include "hub_status_line.h"
#include "language.h"
#include "pixel_probe.h"
#include "senior_helpers.h"
#include "shared_device_drawer.h"
#include "ui.h"

namespace {

constexpr const char* kNow = "2026-12-15T09:00:00";

int index_of(const DeviceScreenView& view, const std::string& id) {
  for (std::size_t i = 0; i < view.controls.size(); ++i) {
    if (view.controls[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

DeviceRequest press(SharedDeviceScreens& screens, const std::string& id) {
  const DeviceScreenView v = screens.view();
  const int i = index_of(v, id);
  EXPECT_GE(i, 0) << id;
  const Rect r = v.controls[static_cast<std::size_t>(std::max(i, 0))].rect;
  return screens.apply(GameInput::press_at({r.x + r.w / 2, r.y + r.h / 2}), kNow);
}

HubSyncStatus status_of(bool configured, std::optional<std::string> last, std::int64_t waiting,
                        bool retrying = false, HubProblem problem = HubProblem::none) {
  HubSyncStatus s;
  s.configured = configured;
  s.last_sync = std::move(last);
  s.waiting = waiting;
  s.retrying = retrying;
  s.last_problem = problem;
  return s;
}

int block_height(const Font& font, std::string_view text, int width, int gap) {
  const int lines = static_cast<int>(wrap_text(text, font, width).size());
  return lines * font.line_size() + (lines - 1) * gap;
}

class HubScreensDrawn : public testing::TestWithParam<std::pair<int, int>> {
 protected:
  static void SetUpTestSuite() {
    TTF_Init();
    IMG_Init(IMG_INIT_PNG);
  }
  static void TearDownTestSuite() {
    IMG_Quit();
    TTF_Quit();
  }
  void SetUp() override {
    std::tie(w_, h_) = GetParam();
    frame_ = pixel_probe::make_surface(w_, h_, COLORS.BACKGROUND);
    ui_ = std::make_unique<UIRenderer>(frame_.get(), lang_, settings_for_screen(w_, h_));
    screens_ = std::make_unique<SharedDeviceScreens>(w_, h_);
    screens_->set_hub_available(true);
    screens_->open_records();
    SessionRow row;
    row.started_at = "2026-12-15T09:00:05";
    row.status = "completed";
    screens_->take_rows(std::nullopt, {row});
  }
  void open_form() {
    screens_->hold_start(0);
    screens_->hold_advance(SharedDeviceScreens::kHoldMs);
    press(*screens_, "hub");
  }
  void draw_and_save(const std::string& name) {
    draw_shared_device_screen(frame_.get(), *ui_, screens_->view());
    EXPECT_TRUE(pixel_probe::save_screen(
        frame_.get(), name + "_" + std::to_string(w_) + "x" + std::to_string(h_)));
  }

  LanguageManager lang_;
  int w_ = 0, h_ = 0;
  SurfacePtr frame_;
  std::unique_ptr<UIRenderer> ui_;
  std::unique_ptr<SharedDeviceScreens> screens_;
};

TEST_P(HubScreensDrawn, LabelsAnswersAndTheLeadTextFitTheirPlaces) {
  screens_->set_hub_status(status_of(true, "2026-12-15T09:13:00", 0));
  open_form();
  const DeviceScreenView v = screens_->view();
  const Font& small = *ui_->font_small;
  for (const ScreenControl& c : v.controls) {
    const int room = c.kind == ScreenControl::Kind::text_field ? c.rect.w : c.rect.w - 24;
    EXPECT_LE(small.width(c.label), room) << c.id << " at " << w_ << "x" << h_;
  }
  const HubFormLayout layout = hub_form_layout(w_, h_);
  EXPECT_LE(block_height(small, v.hint, layout.intro.w, 8), layout.intro.h) << "the lead text";
  // Every answer in the small face, as the form's place for it holds it.
  const char* answers[] = {"hub_checking",
                           "hub_ok",
                           "hub_saved",
                           "hub_disconnected",
                           "hub_error_address",
                           "hub_error_https",
                           "hub_error_unreachable",
                           "hub_error_certificate",
                           "hub_error_password",
                           "hub_error_database",
                           "hub_error_forbidden",
                           "hub_error_server"};
  for (const char* key : answers) {
    EXPECT_LE(block_height(small, hub_text_at(key), layout.news.w - 34, 4), layout.news.h)
        << key << " at " << w_ << "x" << h_;
  }
  // The usual lines on sending fit the records view's band in the small face too.
  for (const HubSyncStatus& s :
       {status_of(false, std::nullopt, 0), status_of(true, std::nullopt, 2000),
        status_of(true, "2026-12-15T09:13:00", 0), status_of(true, "2026-12-15T09:13:00", 1999)}) {
    const std::string text = hub_status_line(s).text;
    const Rect band = records_news_band(w_, h_);
    EXPECT_LE(block_height(small, text, band.w - 34, 4), band.h) << text << " at " << w_;
  }
  draw_and_save("hub_form_connected");
}

TEST_P(HubScreensDrawn, ATextTooLongForItsFieldStaysInsideWithItsEndInSight) {
  open_form();
  press(*screens_, "hub_fingerprint");
  std::string fingerprint;
  for (int i = 0; i < 32; ++i) fingerprint += "AB:";
  fingerprint += "EF";
  screens_->type(fingerprint);
  press(*screens_, "hub_password");
  screens_->type("secret");
  screens_->compose("번");
  draw_and_save("hub_form_typed");
  const DeviceScreenView v = screens_->view();
  const Rect box = v.controls[static_cast<std::size_t>(index_of(v, "hub_fingerprint"))].rect;
  // Nothing beyond the box's right edge, on the frame's background.
  EXPECT_FALSE(pixel_probe::ink_bounds(
      frame_.get(), {box.right() + 1, box.y, w_ - box.right() - 1, box.h}, COLORS.BACKGROUND))
      << "the text spilled out of its box";
  // Ink up to near the box's right inside: the end of the text shows.
  const auto ink = pixel_probe::ink_bounds(
      frame_.get(), {box.x + 10, box.y + 10, box.w - 20, box.h - 20}, COLORS.WHITE);
  ASSERT_TRUE(ink);
  EXPECT_GT(ink->right(), box.right() - 60);
  EXPECT_LT(ink->x, box.x + 30) << "and it fills the box from the left";
}

TEST_P(HubScreensDrawn, TheFormEmptyWithAProblemAndTheRecordsLine) {
  open_form();
  draw_and_save("hub_form_empty");
  const DeviceRequest asked = [this] {
    HubSettings s;
    press(*screens_, "hub_url");
    screens_->type("https://hub.example:6984");
    press(*screens_, "hub_database");
    screens_->type("kettavo");
    press(*screens_, "hub_user");
    screens_->type("device-01");
    press(*screens_, "hub_password");
    screens_->type("secret");
    press(*screens_, "hub_device");
    screens_->type("사무실 PC");
    return press(*screens_, "hub_check");
  }();
  ASSERT_EQ(asked.kind, DeviceRequest::Kind::hub_check);
  screens_->take_hub_answer(asked.ticket, {HubProblem::unreachable, {}});
  draw_and_save("hub_form_problem");
  // The answer's mark in the problem's colour, at the left of its place.
  const HubFormLayout layout = hub_form_layout(w_, h_);
  bool red = false;
  for (int y = layout.news.y; y < layout.news.bottom() && !red; ++y) {
    for (int x = layout.news.x; x < layout.news.x + 24 && !red; ++x) {
      red = pixel_probe::at(frame_.get(), x, y) == COLORS.ERROR;
    }
  }
  EXPECT_TRUE(red);

  press(*screens_, "close");
  screens_->apply(GameInput::back(), kNow);
  ASSERT_EQ(screens_->screen(), DeviceScreen::records);
  // The line on sending stays in its band under the buttons, the longest
  // one (trying again, with a password to put right) too.
  const std::pair<const char*, HubSyncStatus> lines[] = {
      {"records_status_waiting", status_of(true, "2026-12-15T09:13:00", 12)},
      {"records_status_retrying",
       status_of(true, "2026-12-15T09:13:00", 1999, true, HubProblem::wrong_password)}};
  for (const auto& [name, status] : lines) {
    screens_->set_hub_status(status);
    draw_and_save(name);
    const Rect band = records_news_band(w_, h_);
    const auto ink = pixel_probe::ink_bounds(frame_.get(), {0, band.y - 3, w_, h_ - band.y + 3},
                                             COLORS.BACKGROUND);
    ASSERT_TRUE(ink) << name;
    EXPECT_GE(ink->y, band.y) << name << ": nothing between the buttons and the line";
    EXPECT_LE(ink->bottom(), band.bottom()) << name;
    EXPECT_LE(ink->right(), band.right()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HubScreensDrawn,
                         testing::Values(std::pair{1440, 900}, std::pair{1220, 740},
                                         std::pair{1100, 740}));

}  // namespace
