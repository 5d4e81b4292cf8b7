// UIRenderer on real pixels: every fixed screen is drawn at 1440 x 900 and
// 1100 x 740 onto an off-screen RGB888 surface, probed at fixed points and
// saved under <test output>/screens for review. Also the guide's line layout
// and the replacement of single drawing operations.
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pixel_probe.h"
#include "ui.h"

namespace {

using pixel_probe::has_color;
using pixel_probe::ink_bounds;

TEST(LicenseLayout, LinesStepFromTheTopAndShowOnlyBetween80AndTheLowestTop) {
  using Shown = std::vector<std::pair<int, int>>;
  struct Case {
    int lines, offset, height;
    Shown expected;
  };
  // 24-pixel lines that may stand down to H - 60.
  const Case cases[] = {
      {3, 0, 900, {{0, 110}, {1, 134}, {2, 158}}},
      {3, 1, 900, {{0, 86}, {1, 110}, {2, 134}}},
      {3, 2, 900, {{1, 86}, {2, 110}}},  // the first line at 62 is above the limit
      {16, 16, 900, {{15, 86}}},
      {16, 17, 900, {}},
      {16, 40, 900, {}},
      {0, 0, 900, {}},
      {6,
       0,
       290,
       {{0, 110}, {1, 134}, {2, 158}, {3, 182}, {4, 206}, {5, 230}}},  // 230 == 290 - 60 is shown
      {7,
       0,
       289,
       {{0, 110}, {1, 134}, {2, 158}, {3, 182}, {4, 206}}},  // 229 < 230: the sixth is not
  };
  for (const auto& c : cases) {
    EXPECT_EQ(license_line_positions(c.lines, c.offset, {24, c.height - 60}), c.expected)
        << c.lines << " lines, offset " << c.offset << ", height " << c.height;
  }
  // Another step keeps the same rule; a huge offset does not wrap around.
  EXPECT_EQ(license_line_positions(3, 1, {49, 840}), (Shown{{1, 110}, {2, 159}}));
  EXPECT_EQ(license_line_positions(3, 1 << 30, {49, 840}), Shown{});
}

TEST(LicenseLayout, StepIsTheLineSizeWhenAllLinesFitElseTheLargestThatFits) {
  // Lines with ink in rows 8 to 38 of their images (31 rows), a 41-pixel
  // line size; the lowest line's ink must end 2 rows above the hint's ink.
  struct Case {
    const char* what;
    int lines, line_size, hint_ink_top;
    GuideLayout expected;
  };
  const Case cases[] = {
      {"room to spare: the line size", 16, 41, 2000, {41, 1959}},
      {"tight: the largest step that fits", 16, 41, 702, {36, 661}},
      {"no fit: ink 2 rows apart, and the text scrolls", 16, 41, 500, {33, 459}},
      {"no room at all", 16, 41, 60, {33, 19}},
      {"one line: the line size", 1, 41, 200, {41, 159}},
      {"a line size under the ink's height is not used", 2, 20, 2000, {33, 1959}},
  };
  for (const auto& c : cases) {
    const GuideMeasures measures{c.line_size, 8, 39, c.hint_ink_top};
    const GuideLayout layout = choose_guide_layout(c.lines, measures);
    EXPECT_EQ(layout.step, c.expected.step) << c.what;
    EXPECT_EQ(layout.lowest_top, c.expected.lowest_top) << c.what;
  }
  // Where they fit, all lines show at offset 0; where they do not, scrolling
  // brings the last one up.
  const GuideLayout tight = choose_guide_layout(16, {41, 8, 39, 702});
  EXPECT_EQ(license_line_positions(16, 0, tight).size(), 16u);
  const GuideLayout cramped = choose_guide_layout(16, {41, 8, 39, 500});
  EXPECT_LT(license_line_positions(16, 0, cramped).size(), 16u);
  EXPECT_EQ(license_line_positions(16, 5, cramped).back().first, 15);
}

TEST(LicenseLayout, SplitsAtLineBreaks) {
  EXPECT_EQ(split_license_lines("a\n\nb\n"), (TextLines{"a", "", "b"}));
  EXPECT_EQ(split_license_lines("a\r\nb"), (TextLines{"a", "b"}));
  EXPECT_EQ(split_license_lines("\n"), (TextLines{""}));
  EXPECT_TRUE(split_license_lines("").empty());
  EXPECT_EQ(split_license_lines(LanguageManager{}.get_license_text()).size(), 16u);
}

class UIRendererScreens : public testing::TestWithParam<std::pair<int, int>> {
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
    cx_ = w_ / 2;
    screen_ = pixel_probe::make_surface(w_, h_, COLORS.BACKGROUND);
    renderer_ = std::make_unique<UIRenderer>(screen_.get(), lang_, settings_for_screen(w_, h_));
  }
  void TearDown() override { renderer_.reset(); }

  SDL_Surface* screen() const { return screen_.get(); }
  void save(const std::string& name) const {
    EXPECT_TRUE(pixel_probe::save_screen(
        screen(), name + "_" + std::to_string(w_) + "x" + std::to_string(h_)));
  }
  // Ink (anything but `background`) in the band of rows [top, bottom).
  std::optional<Rect> ink(int top, int bottom, Color background = COLORS.BACKGROUND, int left = 0,
                          int right = -1) const {
    return ink_bounds(screen(), {left, top, (right < 0 ? w_ : right) - left, bottom - top},
                      background);
  }
  // Whether some pixel in the rect has exactly the colour (glyph stems do).
  bool has_exact(const Rect& r, Color c) const {
    for (int y = r.y; y < r.bottom(); ++y)
      for (int x = r.x; x < r.right(); ++x)
        if (pixel_probe::at(screen(), x, y) == c) return true;
    return false;
  }
  // Draws text onto `onto` with its image centred at (x, y) by plain
  // arithmetic, to build the frame a screen is expected to be.
  static void put_centred(SDL_Surface* onto, const Font& font, const std::string& text, Color c,
                          int x, int y) {
    SurfacePtr image = font.render(text, c);
    SDL_Rect where{x - image->w / 2, y - image->h / 2, image->w, image->h};
    SDL_BlitSurface(image.get(), nullptr, onto, &where);
  }
  // The same with the image's top-left corner, or its top-right corner, at (x, y).
  static void put_topleft(SDL_Surface* onto, const Font& font, const std::string& text, Color c,
                          int x, int y) {
    SurfacePtr image = font.render(text, c);
    SDL_Rect where{x, y, image->w, image->h};
    SDL_BlitSurface(image.get(), nullptr, onto, &where);
  }
  static void put_topright(SDL_Surface* onto, const Font& font, const std::string& text, Color c,
                           int x, int y) {
    SurfacePtr image = font.render(text, c);
    SDL_Rect where{x - image->w, y, image->w, image->h};
    SDL_BlitSurface(image.get(), nullptr, onto, &where);
  }
  // Number of pixels where the screen differs from `expected`.
  int differences(SDL_Surface* expected) const {
    int count = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        count += pixel_probe::at(screen(), x, y) != pixel_probe::at(expected, x, y);
    return count;
  }
  // A text's ink is centred on (cx, y): horizontally to a few pixels, and
  // vertically within what the font's ascent and descent shift it.
  void expect_centred(const std::optional<Rect>& r, int y, const char* what) const {
    ASSERT_TRUE(r) << what << " drew nothing";
    EXPECT_NEAR(r->x + r->w / 2.0, cx_, 3) << what;
    EXPECT_NEAR(r->y + r->h / 2.0, y, 8) << what;
  }

  LanguageManager lang_;
  int w_ = 0, h_ = 0, cx_ = 0;
  SurfacePtr screen_;
  std::unique_ptr<UIRenderer> renderer_;
};

TEST_P(UIRendererScreens, LoadsTheThreeFontSizes) {
  const ScreenSettings s = settings_for_screen(w_, h_);
  EXPECT_EQ(renderer_->font_large->pixel_size(), s.FONT_SIZE_LARGE);
  EXPECT_EQ(renderer_->font_medium->pixel_size(), s.FONT_SIZE_MEDIUM);
  EXPECT_EQ(renderer_->font_small->pixel_size(), s.FONT_SIZE_SMALL);
}

TEST_P(UIRendererScreens, Menu) {
  renderer_->draw_menu();
  save("menu");
  SurfacePtr expected = pixel_probe::make_surface(w_, h_, COLORS.BACKGROUND);
  const UIRenderer& r = *renderer_;
  put_centred(expected.get(), *r.font_large, "Kettavo", COLORS.BLACK, cx_, 120);
  put_centred(expected.get(), *r.font_medium, lang_.get_subtitle(), COLORS.DARK_GRAY, cx_, 190);
  put_centred(expected.get(), *r.font_medium, lang_.get_text("press_space"), COLORS.BLACK, cx_,
              h_ - 170);
  put_centred(expected.get(), *r.font_small, lang_.get_text("controls"), COLORS.DARK_GRAY, cx_,
              h_ - 120);
  put_centred(expected.get(), *r.font_small, lang_.get_text("press_i"), COLORS.DARK_GRAY, cx_,
              h_ - 85);
  EXPECT_EQ(differences(expected.get()), 0);
  expect_centred(ink(0, 150), 120, "title");
  EXPECT_FALSE(ink(260, h_ - 200)) << "nothing between the subtitle and the start hint";
}

TEST_P(UIRendererScreens, TopBarBoxAndLines) {
  const TextLines left_lines = {"\xEB\x8B\xA8\xEA\xB3\x84 3 / 20", "\xEB\xAC\xB8\xED\x95\xAD 2 / 5",
                                "x"};
  const std::string centre_line = "\xEA\xB0\x99\xEC\x9D\x80 \xEB\xA6\xAC\xEB\x93\xAC";
  const TextLines right_lines = {"\xEC\xA0\x90\xEC\x88\x98 4", "y"};
  renderer_->draw_top_bar(left_lines, centre_line, right_lines);
  save("top_bar");
  {
    // The frame it should be: the box, then the lines at their fixed places.
    SurfacePtr expected = pixel_probe::make_surface(w_, h_, COLORS.BACKGROUND);
    fill_rounded_rect(expected.get(), {20, 16, w_ - 40, 96}, COLORS.WHITE, 18);
    rounded_rect_outline(expected.get(), {20, 16, w_ - 40, 96}, COLORS.PANEL_BORDER, 2, 18);
    const Font& small = *renderer_->font_small;
    for (int i = 0; i < 3; ++i)
      put_topleft(expected.get(), small, left_lines[i], COLORS.BLACK, 40, 30 + 30 * i);
    put_centred(expected.get(), *renderer_->font_medium, centre_line, COLORS.HEADER, cx_, 54);
    for (int i = 0; i < 2; ++i)
      put_topright(expected.get(), small, right_lines[i], COLORS.BLACK, w_ - 40, 30 + 30 * i);
    EXPECT_EQ(differences(expected.get()), 0);
  }
  const Color border = COLORS.PANEL_BORDER;
  // The box (20, 16) to (W - 20, 112): a 2-pixel border inside it, white within.
  for (int y : {16, 17, 110, 111}) EXPECT_TRUE(has_color(screen(), 200, y, border)) << y;
  for (int x : {20, 21, w_ - 22, w_ - 21}) EXPECT_TRUE(has_color(screen(), x, 64, border)) << x;
  EXPECT_TRUE(has_color(screen(), 200, 15, COLORS.BACKGROUND));
  EXPECT_TRUE(has_color(screen(), 200, 112, COLORS.BACKGROUND));
  EXPECT_TRUE(has_color(screen(), 19, 64, COLORS.BACKGROUND));
  EXPECT_TRUE(has_color(screen(), w_ - 20, 64, COLORS.BACKGROUND));
  EXPECT_TRUE(has_color(screen(), 22, 64, COLORS.WHITE));
  EXPECT_TRUE(has_color(screen(), 200, 18, COLORS.WHITE));
  EXPECT_TRUE(has_color(screen(), 20, 16, COLORS.BACKGROUND)) << "corners are rounded";

  // Left lines from (40, 30); right lines end at W - 40. The regions keep
  // clear of the box's rounded corners (radius 18).
  const auto left = ink(18, 110, COLORS.WHITE, 38, 400);
  ASSERT_TRUE(left);
  EXPECT_GE(left->x, 40);
  EXPECT_LE(left->x, 44);
  EXPECT_GE(left->y, 30);
  EXPECT_LE(left->y, 45);
  EXPECT_TRUE(has_exact(*left, COLORS.BLACK));
  const auto right = ink(18, 110, COLORS.WHITE, w_ - 400, w_ - 38);
  ASSERT_TRUE(right);
  EXPECT_LE(right->right(), w_ - 40);
  EXPECT_GE(right->right(), w_ - 44);
  EXPECT_GE(right->y, 30);
  // The centre line in HEADER colour, centred at (cx, 54).
  const auto centre = ink(18, 110, COLORS.WHITE, 400, w_ - 400);
  expect_centred(centre, 54, "centre line");
  EXPECT_TRUE(has_exact(*centre, COLORS.HEADER));
}

TEST_P(UIRendererScreens, TopBarLinesStandThirtyApart) {
  // The same text as the only line and as the second line: 30 pixels lower.
  const auto line_ink = [&](const TextLines& left, const TextLines& right) {
    SDL_FillRect(screen(), nullptr, SDL_MapRGB(screen()->format, 250, 249, 245));
    renderer_->draw_top_bar(left, std::nullopt, right);
    return std::pair{ink(18, 110, COLORS.WHITE, 38, 400),
                     ink(18, 110, COLORS.WHITE, w_ - 400, w_ - 38)};
  };
  const auto [left_first, right_first] = line_ink({"Ag"}, {"Ag"});
  const auto [left_second, right_second] = line_ink({"", "Ag"}, {"", "Ag"});
  ASSERT_TRUE(left_first && left_second && right_first && right_second);
  EXPECT_EQ(left_second->y - left_first->y, 30);
  EXPECT_EQ(right_second->y - right_first->y, 30);
  EXPECT_EQ(left_second->x, left_first->x);
  EXPECT_EQ(right_second->right(), right_first->right());
}

TEST_P(UIRendererScreens, TopBarWithoutCentreOrRightLines) {
  renderer_->draw_top_bar({"\xEB\x8B\xA8\xEA\xB3\x84 1 / 20"}, std::string(), std::nullopt);
  EXPECT_TRUE(ink(18, 110, COLORS.WHITE, 38, 400));
  EXPECT_FALSE(ink(18, 110, COLORS.WHITE, 400, w_ - 38));
}

TEST_P(UIRendererScreens, FeedbackToasts) {
  for (const auto& [key, colour] :
       {std::pair{"wrong", COLORS.ERROR}, std::pair{"correct", COLORS.SUCCESS}}) {
    SDL_FillRect(screen(), nullptr, SDL_MapRGB(screen()->format, 250, 249, 245));
    const std::string text = lang_.get_text(key);
    renderer_->draw_top_bar({"a"}, std::nullopt, std::nullopt);
    renderer_->draw_feedback(text, colour);
    save(std::string("feedback_") + key);
    const auto [tw, th] = renderer_->font_medium->size(text);
    const Rect box{cx_ - tw / 2 - 18, h_ - 52 - th / 2 - 10, tw + 36, th + 20};
    SCOPED_TRACE(key);
    const int mid = box.centery();
    // A white box with a 3-pixel border in the feedback colour.
    for (int dx : {0, 1, 2}) EXPECT_TRUE(has_color(screen(), box.x + dx, mid, colour));
    for (int dx : {0, 1, 2}) EXPECT_TRUE(has_color(screen(), box.right() - 1 - dx, mid, colour));
    for (int dy : {0, 2}) EXPECT_TRUE(has_color(screen(), cx_, box.y + dy, colour));
    EXPECT_TRUE(has_color(screen(), cx_, box.bottom() - 1, colour));
    EXPECT_TRUE(has_color(screen(), box.x + 3, mid, COLORS.WHITE));
    EXPECT_TRUE(has_color(screen(), cx_, box.y + 3, COLORS.WHITE));
    EXPECT_TRUE(has_color(screen(), box.x - 1, mid, COLORS.BACKGROUND));
    EXPECT_TRUE(has_color(screen(), cx_, box.bottom(), COLORS.BACKGROUND));
    // The text, in the same colour, centred at (cx, H - 52).
    const auto text_ink =
        ink(box.y + 3, box.bottom() - 3, COLORS.WHITE, box.x + 3, box.right() - 3);
    expect_centred(text_ink, h_ - 52, "toast text");
    EXPECT_TRUE(has_exact(*text_ink, colour));
  }
}

TEST_P(UIRendererScreens, LevelComplete) {
  renderer_->draw_top_bar({"a"}, std::nullopt, std::nullopt);
  renderer_->draw_level_complete({"\xEB\xA7\x9E\xEC\x9D\x80 \xEB\xAC\xB8\xED\x95\xAD 4 / 5"},
                                 false);
  save("level_complete");
  // White at alpha 215 over the whole frame: 250 + 5 * 215 / 255 = 254.2, ...
  EXPECT_TRUE(has_color(screen(), 5, 5, {254, 254, 253}));
  EXPECT_TRUE(has_color(screen(), w_ - 1, h_ - 1, {254, 254, 253}));
  EXPECT_TRUE(has_color(screen(), 200, 16, {246, 243, 238}));  // over the top bar's border
  expect_centred(ink(120, h_ / 2 - 48, {254, 254, 253}), h_ / 2 - 80, "title");
}

TEST_P(UIRendererScreens, CompletionScreensPlaceTheirTexts) {
  const UIRenderer& r = *renderer_;
  const int mid = h_ / 2;
  const auto expect_screen = [&](Uint8 veil, const std::string& title, int title_y,
                                 const TextLines& lines, int first_y, const std::string& hint,
                                 int hint_y) {
    SurfacePtr expected = pixel_probe::make_surface(w_, h_, COLORS.BACKGROUND);
    blend_layer(expected.get(), {0, 0, w_, h_}, COLORS.WHITE, veil);
    put_centred(expected.get(), *r.font_large, title, COLORS.SUCCESS, cx_, title_y);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      put_centred(expected.get(), *r.font_medium, lines[i], COLORS.BLACK, cx_,
                  first_y + 42 * static_cast<int>(i));
    }
    put_centred(expected.get(), *r.font_small, hint, COLORS.DARK_GRAY, cx_, hint_y);
    EXPECT_EQ(differences(expected.get()), 0);
  };
  const auto fresh = [&] {
    SDL_FillRect(screen(), nullptr, SDL_MapRGB(screen()->format, 250, 249, 245));
  };
  const TextLines one = {"\xEB\xA7\x9E\xEC\x9D\x80 \xEB\xAC\xB8\xED\x95\xAD 4 / 5"};
  const TextLines three = {"1", "2", "3"};

  fresh();
  renderer_->draw_level_complete(one, false);
  expect_screen(215, lang_.get_text("complete"), mid - 80, one, mid - 20,
                lang_.get_text("next_level"), mid + 110);

  fresh();  // the last level offers a new start; the hint stays put with three lines
  renderer_->draw_level_complete(three, true);
  save("level_complete_last");
  expect_screen(215, lang_.get_text("complete"), mid - 80, three, mid - 20,
                lang_.get_text("press_space"), mid + 110);

  fresh();
  renderer_->draw_game_complete(one);
  save("game_complete");
  expect_screen(225, lang_.get_text("all_complete"), mid - 70, one, mid - 10,
                lang_.get_text("menu"), mid + 115);
  // Alpha 225: 245 + 10 * 225 / 255 = 253.8.
  EXPECT_TRUE(has_color(screen(), 5, 5, {254, 254, 254}));

  fresh();
  renderer_->draw_game_complete({});
  expect_screen(225, lang_.get_text("all_complete"), mid - 70, {}, mid - 10, lang_.get_text("menu"),
                mid + 115);
}

TEST_P(UIRendererScreens, GuideScreen) {
  const int left_limit = 42, right_limit = cx_ - 150;  // clear of the centred title
  const auto guide_ink = [&](int top, int bottom) {
    return ink(top, bottom, COLORS.BACKGROUND, 0, right_limit);
  };

  const TextLines lines = split_license_lines(lang_.get_license_text());
  const GuideLayout layout = renderer_->guide_layout(lines, lang_.get_text("press_esc"));
  const FontPtr line_font = renderer_->guide_font(lines, lang_.get_text("press_esc"));
  const int step = layout.step;

  const auto expect_guide = [&](int first_y) {
    SurfacePtr expected = pixel_probe::make_surface(w_, h_, COLORS.BACKGROUND);
    const UIRenderer& r = *renderer_;
    put_centred(expected.get(), *r.font_large, lang_.get_text("license_title"), COLORS.BLACK, cx_,
                54);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int y = first_y + step * static_cast<int>(i);
      if (y < 80 || y > layout.lowest_top) continue;
      put_topleft(expected.get(), *line_font, lines[i], COLORS.BLACK, 42, y);
    }
    put_centred(expected.get(), *r.font_small, lang_.get_text("press_esc"), COLORS.DARK_GRAY, cx_,
                h_ - 26);
    EXPECT_EQ(differences(expected.get()), 0) << "first line at " << first_y;
  };

  renderer_->draw_license();
  save("license");
  expect_guide(110);
  const auto title = ink(0, 95, COLORS.BACKGROUND, right_limit, w_);
  expect_centred(title, 54, "title");
  expect_centred(ink(h_ - 42, h_), h_ - 26, "bottom hint");
  const auto first = guide_ink(100, 100 + step);  // "Kettavo ..." at y 110
  ASSERT_TRUE(first);
  EXPECT_GE(first->y, 110);
  EXPECT_LE(first->y, 122);
  EXPECT_GE(first->x, left_limit);
  EXPECT_LE(first->x, left_limit + 4);
  EXPECT_TRUE(has_exact(*first, COLORS.BLACK));

  // One step of scrolling moves the text up by exactly one line.
  SDL_FillRect(screen(), nullptr, SDL_MapRGB(screen()->format, 250, 249, 245));
  renderer_->draw_license(1);
  expect_guide(110 - step);

  SDL_FillRect(screen(), nullptr, SDL_MapRGB(screen()->format, 250, 249, 245));
  renderer_->draw_license(15);  // only the last line, at y 110
  save("license_15");
  expect_guide(110 - 15 * step);
  const int last_height = line_font->size(lines.back()).second;
  EXPECT_TRUE(guide_ink(110, 110 + last_height));
  EXPECT_FALSE(ink(110 + last_height, h_ - 55));

  SDL_FillRect(screen(), nullptr, SDL_MapRGB(screen()->format, 250, 249, 245));
  renderer_->draw_license(17);
  EXPECT_FALSE(ink(95, h_ - 55)) << "no guide lines once scrolled past the last";
  EXPECT_TRUE(ink(0, 95));
  EXPECT_TRUE(ink(h_ - 50, h_));
}

TEST_P(UIRendererScreens, PositionsFollowTheSettingsNotTheSurface) {
  SurfacePtr big = pixel_probe::make_surface(w_ + 300, h_ + 200, COLORS.BACKGROUND);
  renderer_->screen = big.get();
  renderer_->draw_top_bar({"a"}, std::nullopt, std::nullopt);
  EXPECT_TRUE(has_color(big.get(), w_ - 21, 64, COLORS.PANEL_BORDER));
  EXPECT_TRUE(has_color(big.get(), w_ - 20, 64, COLORS.BACKGROUND));
  renderer_->draw_level_complete({}, false);
  EXPECT_TRUE(has_color(big.get(), w_ - 1, 5, {254, 254, 253}));
  EXPECT_TRUE(has_color(big.get(), w_, 5, COLORS.BACKGROUND)) << "the veil covers W x H only";
}

TEST_P(UIRendererScreens, OperationsCanBeReplacedOneByOne) {
  std::vector<std::string> toasts;
  renderer_->ops().draw_feedback = [&](const std::string& text, Color) { toasts.push_back(text); };
  int menus = 0;
  renderer_->ops().draw_menu = [&] { ++menus; };

  renderer_->draw_feedback("\xEB\xA7\x9E\xEC\x95\x98\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4.",
                           COLORS.SUCCESS);
  renderer_->draw_menu();
  EXPECT_EQ(
      toasts,
      (std::vector<std::string>{"\xEB\xA7\x9E\xEC\x95\x98\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4."}));
  EXPECT_EQ(menus, 1);
  EXPECT_FALSE(ink(0, h_)) << "replaced operations paint nothing";

  // The others still paint, and the painting versions stay reachable.
  renderer_->draw_top_bar({"a"}, std::nullopt, std::nullopt);
  EXPECT_TRUE(has_color(screen(), 200, 16, COLORS.PANEL_BORDER));
  renderer_->paint_feedback("x", COLORS.ERROR);
  EXPECT_TRUE(ink(h_ - 100, h_));
}

// Runs of consecutive rows, from `top` down, holding any pixel other than the
// background: one band per text whose ink is clear of its neighbours'.
std::vector<std::pair<int, int>> ink_bands(SDL_Surface* s, int top) {
  std::vector<std::pair<int, int>> bands;  // [first row, last row]
  bool in_band = false;
  for (int y = top; y < s->h; ++y) {
    bool inked = false;
    for (int x = 0; x < s->w && !inked; ++x) inked = pixel_probe::at(s, x, y) != COLORS.BACKGROUND;
    if (inked && !in_band) bands.emplace_back(y, y);
    if (inked) bands.back().second = y;
    in_band = inked;
  }
  return bands;
}

// At offset 0 every guide line is on screen, whole between the left margin
// and as wide a one at the right, and no line's ink touches the next one's
// or the bottom hint's, on the sizes people meet most, the smallest window,
// the narrow frames of tall displays (1100 x 900, and 1220 x 900 from a
// 1280 x 1024 display), and the shortest screen of each small font size
// (where the lines have the least room for their height and width).
TEST(GuideScreenFit, AllLinesShowWholeAtTheTopWithTheirInkApart) {
  TTF_Init();
  IMG_Init(IMG_INIT_PNG);
  struct Size {
    int w, h;
    std::optional<bool> keeps_small_font;  // unknown for the sweep
  };
  std::vector<Size> sizes = {
      {1440, 900, true}, {1220, 740, true}, {1100, 900, false}, {1220, 900, false}};
  // The sweep's first size is the smallest window, 1100 x 740, whose longest
  // line in the small font ends past the edge.
  int last_font_size = 0;
  for (int h = 740; h <= 900; ++h) {
    const int font_size = settings_for_screen(1100, h).FONT_SIZE_SMALL;
    if (font_size != last_font_size)
      sizes.push_back({1100, h, h == 740 ? false : std::optional<bool>()});
    last_font_size = font_size;
  }
  const LanguageManager lang;
  const TextLines lines = split_license_lines(lang.get_license_text());
  const std::string hint = lang.get_text("press_esc");
  ASSERT_EQ(lines.size(), 16u);
  const auto written =
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
  for (const auto& [w, h, keeps_small_font] : sizes) {
    const std::string name = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(name);
    SurfacePtr screen = pixel_probe::make_surface(w, h, COLORS.BACKGROUND);
    UIRenderer renderer(screen.get(), lang, settings_for_screen(w, h));
    renderer.draw_license(0);
    pixel_probe::save_screen(screen.get(), "guide_fit_" + name);
    // Below the title: each written line, then the bottom hint, in bands of
    // their own. A hidden line or two inks touching give fewer bands.
    const auto bands = ink_bands(screen.get(), 100);
    EXPECT_EQ(bands.size(), static_cast<std::size_t>(written) + 1);
    ASSERT_FALSE(bands.empty());
    EXPECT_GE(bands.front().first, 110) << "the first line starts at the top of the text";
    EXPECT_NEAR((bands.back().first + bands.back().second) / 2.0, h - 26, 8)
        << "the last band is the bottom hint";
    // A line running past the right edge is cut there, its ink ending at W.
    for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
      const auto [top, bottom] = bands[i];
      const auto line_ink =
          ink_bounds(screen.get(), {0, top, w, bottom + 1 - top}, COLORS.BACKGROUND);
      ASSERT_TRUE(line_ink);
      EXPECT_GE(line_ink->x, 42) << "band at row " << top;
      EXPECT_LE(line_ink->right(), w - 42) << "band at row " << top;
    }

    // The lines keep the small font wherever it fits, so those frames keep
    // their pixels; elsewhere they take the largest size that fits.
    const FontPtr line_font = renderer.guide_font(lines, hint);
    if (keeps_small_font) {
      EXPECT_EQ(line_font == renderer.font_small, *keeps_small_font)
          << "drawn at " << line_font->pixel_size();
    }
    if (line_font != renderer.font_small) {
      EXPECT_LT(line_font->pixel_size(), renderer.font_small->pixel_size());
      const FontPtr larger = renderer.font_small->with_size(line_font->pixel_size() + 1);
      ASSERT_TRUE(larger);
      int widest = 0;
      for (const std::string& line : lines) {
        if (!line.empty()) widest = std::max(widest, larger->render(line, COLORS.BLACK)->w);
      }
      EXPECT_GT(42 + widest, w - 42) << "one size larger would have fitted";
    }
  }
  IMG_Quit();
  TTF_Quit();
}

INSTANTIATE_TEST_SUITE_P(Sizes, UIRendererScreens,
                         testing::Values(std::pair{1440, 900}, std::pair{1100, 740}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
