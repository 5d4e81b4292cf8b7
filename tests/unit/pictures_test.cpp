// Pictures and level study screens: the layout arithmetic, the icon cache
// with its scaling and name guard, and the engine drawing a test-only picture
// quiz (picture_quiz_content.h) from PNG fixtures generated per test.
// Frames of each view are saved under <test output>/screens for review.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "choice_engine.h"
#include "flow_test_access.h"
#include "game_harness.h"
#include "icon_cache.h"
#include "picture_layout.h"
#include "picture_quiz_content.h"
#include "pixel_probe.h"
#include "resources.h"
#include "senior_helpers.h"

namespace {

namespace fs = std::filesystem;
using pixel_probe::has_color;
using pixel_probe::ink_bounds;

constexpr Color kRed{200, 40, 40};
constexpr Color kGreen{40, 160, 60};
constexpr Color kBlue{40, 90, 200};

// ------------------------------------------------------------------ layout

TEST(PictureLayout, StudyScreenFollowsTheLineShrinkingRule) {
  const Rect board{160, 130, 1120, 172};
  struct Case {
    bool title;
    std::optional<int> picture;
    int lines;
    int room, step, size, picture_top, lines_top;
  };
  const Case cases[] = {
      {true, std::nullopt, 0, 530, 82, 49, 244, 244},
      {true, std::nullopt, 6, 530, 82, 49, 244, 244},  // 492 fits in 530
      {true, std::nullopt, 7, 530, 75, 50, 244, 244},  // the size may pass the medium one
      {true, std::nullopt, 8, 530, 66, 44, 244, 244},
      {true, std::nullopt, 10, 530, 53, 35, 244, 244},
      {true, 260, 6, 256, 42, 34, 244, 518},            // steps stop at 1.25 x small
      {true, 260, 20, 256, 42, 34, 244, 518},           // and sizes at the small size
      {false, std::nullopt, 8, 608, 76, 50, 156, 156},  // no title: lines start higher
      {false, 48, 2, 546, 82, 49, 156, 218},
  };
  for (const Case& c : cases) {
    const StudyScreenMetrics m =
        study_screen_metrics(board, 900, 49, 34, c.title, c.picture, c.lines);
    SCOPED_TRACE(testing::Message() << "title " << c.title << ", picture " << c.picture.value_or(-1)
                                    << ", lines " << c.lines);
    EXPECT_EQ(m.room, c.room);
    EXPECT_EQ(m.line_step, c.step);
    EXPECT_EQ(m.line_size, c.size);
    EXPECT_EQ(m.picture_top, c.picture_top);
    EXPECT_EQ(m.lines_top, c.lines_top);
    EXPECT_EQ(m.study_board, (Rect{160, 130, 1120, 660}));
    EXPECT_EQ(m.text_line_height, 78);
    EXPECT_EQ(m.title_rect, (Rect{184, 156, 1072, 78}));
    EXPECT_EQ(m.hint_rect, (Rect{160, 806, 1120, 61}));
  }
  // The smaller window: medium 40, small 28.
  const ScreenSettings s = settings_for_screen(1100, 740);
  ASSERT_EQ(s.FONT_SIZE_MEDIUM, 40);
  ASSERT_EQ(s.FONT_SIZE_SMALL, 28);
  const StudyScreenMetrics m =
      study_screen_metrics({40, 130, 1020, 172}, 740, 40, 28, true, std::nullopt, 6);
  EXPECT_EQ(m.study_board, (Rect{40, 130, 1020, 500}));
  EXPECT_EQ(m.room, 384);
  EXPECT_EQ(m.line_step, 64);  // 6 x 68 = 408 does not fit
  EXPECT_EQ(m.line_size, 42);
  EXPECT_EQ(m.hint_rect, (Rect{40, 646, 1020, 50}));
}

TEST(PictureLayout, ImageRowSizeComesFromTheNumberOfNames) {
  const Rect board{160, 130, 1120, 172};
  EXPECT_EQ(image_row_picture_size(board, 3), 140);  // width share 352, height less 32 is 140
  EXPECT_EQ(image_row_picture_size(board, 1), 140);
  EXPECT_EQ(image_row_picture_size(board, 0), 140);  // an empty list counts as one
  EXPECT_EQ(image_row_picture_size(board, 10), 97);  // (1080 - 108) / 10
  EXPECT_EQ(image_row_picture_size(board, 30), 48);  // 24 is raised to 48
  EXPECT_EQ(image_row_picture_size({160, 130, 1120, 380}, 3), 348);
  EXPECT_EQ(image_row_picture_size({0, 0, 100, 20}, 1), 48);  // never below 48
}

TEST(PictureLayout, FittedIconSizeShrinksProportionallyAndNeverEnlarges) {
  struct Case {
    int w, h, max;
    PixelSize expected;
  };
  const Case cases[] = {
      {64, 48, 148, {64, 48}},  // already fits: kept
      {148, 148, 148, {148, 148}}, {400, 200, 100, {100, 50}},
      {200, 400, 100, {50, 100}},  {150, 148, 148, {148, 146}},  // 148 x 148/150 = 146.03
      {1000, 1, 10, {10, 1}},                                    // 0.01 stays 1
      {1, 1000, 10, {1, 10}},      {3000, 7, 10, {10, 1}},
      {300, 300, 0, {1, 1}},  // a degenerate square still leaves a pixel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitted_icon_size(c.w, c.h, c.max), c.expected)
        << c.w << "x" << c.h << " to " << c.max;
  }
}

// -------------------------------------------------------------- fixtures

SurfacePtr argb(int w, int h) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  SDL_FillRect(s.get(), nullptr, 0);  // fully transparent
  return s;
}

void put(SDL_Surface* s, int x, int y, Color c, Uint8 alpha = 255) {
  auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
  row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, alpha);
}

SurfacePtr solid(int w, int h, Color c) {
  SurfacePtr s = argb(w, h);
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
  return s;
}

// A red disc of radius 20 on a transparent 64 x 48 image.
SurfacePtr dot() {
  SurfacePtr s = argb(64, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      if ((x - 32) * (x - 32) + (y - 24) * (y - 24) <= 400) put(s.get(), x, y, kRed);
    }
  }
  return s;
}

Uint8 alpha_at(SDL_Surface* s, int x, int y) {
  const auto* row =
      reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
  Uint8 r, g, b, a;
  SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
  return a;
}

// A one-pixel black and white checkerboard: shrunk by picking pixels it
// stays pure black or white, shrunk by averaging it turns grey.
SurfacePtr checker(int side) {
  SurfacePtr s = argb(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      put(s.get(), x, y, (x + y) % 2 ? Color{255, 255, 255} : Color{});
    }
  }
  return s;
}

// Every test gets its own resource base (tests run in parallel processes):
// <base>/assets/icons with the pictures below, "missing.png" absent and
// "damaged.png" a PNG signature followed by garbage.
class PictureFiles : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    base_ = fs::path(KETTAVO_TEST_OUTPUT_DIR) / "picture_bases" /
            (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(base_);
    icons_ = base_ / "assets" / "icons";
    fs::create_directories(icons_);
    write("blue_square.png", solid(400, 400, kBlue).get());
    write("red_square.png", solid(400, 400, kRed).get());
    write("green_square.png", solid(400, 400, kGreen).get());
    write("tall.png", solid(200, 400, kGreen).get());
    write("wide.png", solid(1000, 1, kBlue).get());
    write("dot.png", dot().get());
    write("checker.png", checker(100).get());
    std::ofstream(icons_ / "damaged.png", std::ios::binary)
        << "\x89PNG\r\n\x1a\n"
        << std::string(64, '\x5a') << "not an image";
    set_resource_base_override(base_.string());
    image_cache().clear();
  }
  void TearDown() override {
    image_cache().clear();
    set_resource_base_override(std::nullopt);
  }
  void write(const std::string& name, SDL_Surface* s) const {
    ASSERT_EQ(IMG_SavePNG(s, (icons_ / name).string().c_str()), 0) << IMG_GetError();
  }

  fs::path base_;
  fs::path icons_;
};

constexpr Uint32 kFrame = SDL_PIXELFORMAT_RGB888;

// ---------------------------------------------------------------- the cache

using IconCacheTest = PictureFiles;

TEST_F(IconCacheTest, LoadsWithAlphaAndFitsIntoTheSquare) {
  SDL_Surface* small = load_icon("dot.png", 148, kFrame);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->w, 64);  // smaller than the square: its own size
  EXPECT_EQ(small->h, 48);
  EXPECT_EQ(small->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
  SDL_BlendMode mode;
  SDL_GetSurfaceBlendMode(small, &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
  EXPECT_EQ(alpha_at(small, 0, 0), 0);
  EXPECT_EQ(alpha_at(small, 32, 24), 255);

  struct Case {
    const char* name;
    int max;
    int w, h;
  };
  const Case cases[] = {
      {"blue_square.png", 148, 148, 148}, {"tall.png", 100, 50, 100}, {"wide.png", 10, 10, 1}};
  for (const Case& c : cases) {
    SDL_Surface* icon = load_icon(c.name, c.max, kFrame);
    ASSERT_NE(icon, nullptr) << c.name;
    EXPECT_EQ(icon->w, c.w) << c.name;
    EXPECT_EQ(icon->h, c.h) << c.name;
    EXPECT_TRUE(has_color(icon, icon->w / 2, icon->h / 2,
                          std::string(c.name) == "tall.png" ? kGreen : kBlue, 1));
  }
  // Loading shrinks smoothly, not by picking pixels.
  SDL_Surface* grey = load_icon("checker.png", 25, kFrame);
  ASSERT_NE(grey, nullptr);
  EXPECT_TRUE(has_color(grey, 12, 12, {128, 128, 128}, 1));
}

TEST(IconPixelFormat, KeepsTheFramesChannelOrderWithAlpha) {
  EXPECT_EQ(icon_pixel_format(SDL_PIXELFORMAT_XRGB8888), SDL_PIXELFORMAT_ARGB8888);
  EXPECT_EQ(icon_pixel_format(SDL_PIXELFORMAT_XBGR8888), SDL_PIXELFORMAT_ABGR8888);
  EXPECT_EQ(icon_pixel_format(SDL_PIXELFORMAT_RGBX8888), SDL_PIXELFORMAT_RGBA8888);
  EXPECT_EQ(icon_pixel_format(SDL_PIXELFORMAT_BGRA8888), SDL_PIXELFORMAT_BGRA8888);
  EXPECT_EQ(icon_pixel_format(SDL_PIXELFORMAT_RGB565), SDL_PIXELFORMAT_ARGB8888);
}

TEST_F(IconCacheTest, SameFileAtTwoSizesIsLoadedForEachPair) {
  fs::copy_file(icons_ / "blue_square.png", icons_ / "copy.png");
  SDL_Surface* big = load_icon("copy.png", 100, kFrame);
  SDL_Surface* little = load_icon("copy.png", 50, kFrame);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(little, nullptr);
  EXPECT_EQ(big->w, 100);
  EXPECT_EQ(little->w, 50);
  EXPECT_TRUE(image_cache().contains("copy.png", 100));
  EXPECT_TRUE(image_cache().contains("copy.png", 50));
  EXPECT_EQ(image_cache().size(), 2u);

  // Cached pairs no longer read the file; a new pair does.
  fs::remove(icons_ / "copy.png");
  EXPECT_EQ(load_icon("copy.png", 100, kFrame), big);
  EXPECT_EQ(load_icon("copy.png", 50, kFrame), little);
  EXPECT_EQ(load_icon("copy.png", 60, kFrame), nullptr);
}

TEST_F(IconCacheTest, FailedLoadsAreRememberedAndNotRetried) {
  EXPECT_EQ(load_icon("later.png", 100, kFrame), nullptr);
  EXPECT_TRUE(image_cache().contains("later.png", 100));
  fs::copy_file(icons_ / "red_square.png", icons_ / "later.png");
  EXPECT_EQ(load_icon("later.png", 100, kFrame), nullptr);
  EXPECT_NE(load_icon("later.png", 99, kFrame), nullptr);  // the file itself is fine

  EXPECT_EQ(load_icon("damaged.png", 100, kFrame), nullptr);
  EXPECT_TRUE(image_cache().contains("damaged.png", 100));
  EXPECT_EQ(load_icon("missing.png", 100, kFrame), nullptr);
}

TEST_F(IconCacheTest, NamesLeavingTheIconFolderLoadNothing) {
  // Real pictures outside the icon folder, reachable only by escaping it.
  fs::copy_file(icons_ / "red_square.png", base_ / "assets" / "outside.png");
  const std::string absolute = (icons_ / "red_square.png").string();
  const std::string names[] = {"",
                               "../outside.png",
                               "sub/../../outside.png",
                               absolute,
                               "/" + absolute.substr(1),
                               "..\\outside.png",
                               "sub\\red_square.png",
                               "C:red_square.png",
                               std::string("red_square.png\0.x", 17)};
  for (const std::string& name : names) {
    EXPECT_FALSE(is_safe_icon_name(name)) << name;
    EXPECT_EQ(load_icon(name, 100, kFrame), nullptr) << name;
    EXPECT_TRUE(image_cache().contains(name, 100)) << name;
  }
  EXPECT_TRUE(is_safe_icon_name("red_square.png"));
  EXPECT_TRUE(is_safe_icon_name("animals/cat.png"));
  fs::create_directories(icons_ / "sub");
  fs::copy_file(icons_ / "red_square.png", icons_ / "sub" / "red.png");
  EXPECT_NE(load_icon("sub/red.png", 100, kFrame), nullptr);
}

TEST(SmoothScale, AveragesCoveredAreaWeighingColourByAlpha) {
  SurfacePtr grey = smooth_scale_down(checker(100).get(), 10, 10);
  ASSERT_NE(grey, nullptr);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      ASSERT_TRUE(has_color(grey.get(), x, y, {128, 128, 128}, 1));
      ASSERT_EQ(alpha_at(grey.get(), x, y), 255);
    }
  }

  // Transparent red beside opaque blue: the mean is half-transparent blue,
  // not purple.
  SurfacePtr stripes = argb(100, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 100; ++x) put(stripes.get(), x, y, x % 2 ? kBlue : kRed, x % 2 ? 255 : 0);
  }
  SurfacePtr half = smooth_scale_down(stripes.get(), 50, 5);
  ASSERT_NE(half, nullptr);
  EXPECT_TRUE(has_color(half.get(), 7, 2, kBlue, 1));
  EXPECT_NEAR(alpha_at(half.get(), 7, 2), 128, 1);

  // Three pixels onto two: each target pixel covers one and a half sources.
  SurfacePtr row = argb(3, 1);
  put(row.get(), 0, 0, {0, 0, 0});
  put(row.get(), 1, 0, {255, 255, 255});
  put(row.get(), 2, 0, {0, 0, 0});
  SurfacePtr two = smooth_scale_down(row.get(), 2, 1);
  EXPECT_TRUE(has_color(two.get(), 0, 0, {85, 85, 85}, 1));
  EXPECT_TRUE(has_color(two.get(), 1, 0, {85, 85, 85}, 1));
}

// ------------------------------------------------------------ the engine

using PictureGameTest = PictureFiles;

std::unique_ptr<ChoiceGame> make_quiz(std::vector<PictureLevel> levels, bool web = false,
                                      int columns = 2) {
  EngineOptions options = test_engine_options();
  options.web_build = web;
  return std::make_unique<ChoiceGame>(
      ClassConstants{
          .CAPTION = "Picture quiz", .SESSION_NAME = "picture_quiz", .OPTION_COLUMNS = columns},
      std::make_unique<PictureQuiz>(std::move(levels)), std::move(options));
}

std::unique_ptr<ChoiceGame> quiz_on(Trial trial, bool web = false, int columns = 2) {
  auto game = make_quiz({PictureLevel{{}, {std::move(trial)}}}, web, columns);
  game->start_level(0);
  game->draw();
  return game;
}

// The board's white inside: within its border and clear of its rounded corners.
Rect inside(const Rect& board) { return {board.x + 24, board.y + 4, board.w - 48, board.h - 8}; }

// The texts of a frame's blocks, in order.
std::vector<std::string> block_texts(const ChoiceGame& game) {
  std::vector<std::string> texts;
  for (const ContentBlock& b : game._build_web_content_blocks()) texts.push_back(b.text);
  return texts;
}

Trial with_image(std::string image, std::string prompt = "Which picture is this?") {
  Trial t = picture_trial(std::move(prompt));
  t.image = std::move(image);
  return t;
}

TEST_F(PictureGameTest, SinglePictureIsCentredOnTheBoard) {
  auto game = quiz_on(with_image("blue_square.png"));
  const Rect board = game->flow().board_rect();
  ASSERT_EQ(board, (Rect{160, 130, 1120, 380}));
  // Fitted into min(300, 380 - 24); the prompt text is not drawn.
  EXPECT_EQ(ink_bounds(game->screen(), inside(board), COLORS.WHITE),
            Rect::centered_at(board.center(), 300, 300));
  EXPECT_TRUE(has_color(game->screen(), board.centerx(), board.centery(), kBlue, 1));

  // A small picture keeps its size and blends: its transparent corners show the board.
  game = quiz_on(with_image("dot.png"));
  const Rect placed = Rect::centered_at(board.center(), 64, 48);
  EXPECT_TRUE(has_color(game->screen(), placed.x, placed.y, COLORS.WHITE));
  EXPECT_TRUE(has_color(game->screen(), board.centerx(), board.centery(), kRed));
  EXPECT_EQ(ink_bounds(game->screen(), inside(board), COLORS.WHITE),
            (Rect{placed.x + 12, placed.y + 4, 41, 41}));
}

TEST_F(PictureGameTest, MissingSinglePictureShowsThePromptUnfittedOnTheDesktopOnly) {
  // Far too long for the prompt area at the medium size: fitting would shrink it.
  std::string prompt;
  for (int i = 0; i < 14; ++i) prompt += "Look at the picture closely ";
  for (const char* name : {"missing.png", "damaged.png"}) {
    auto game = quiz_on(with_image(name, prompt));
    SurfacePtr expected = pixel_probe::make_surface(game->screen()->w, game->screen()->h,
                                                    COLORS.WHITE, game->screen()->format->format);
    draw_wrapped_text(expected.get(), prompt, *game->ui_renderer().font_medium, COLORS.BLACK,
                      game->flow().prompt_rect());
    const Rect area = inside(game->flow().board_rect());
    int differing = 0;
    for (int y = area.y; y < area.bottom(); ++y) {
      for (int x = area.x; x < area.right(); ++x) {
        differing += pixel_probe::at(game->screen(), x, y) != pixel_probe::at(expected.get(), x, y);
      }
    }
    EXPECT_EQ(differing, 0) << name;
    EXPECT_TRUE(ink_bounds(game->screen(), area, COLORS.WHITE).has_value()) << name;
  }
  // The browser build leaves the board empty and sends no block for it:
  // only the option labels.
  auto web = quiz_on(with_image("missing.png", prompt), true);
  EXPECT_EQ(ink_bounds(web->screen(), inside(web->flow().board_rect()), COLORS.WHITE),
            std::nullopt);
  EXPECT_EQ(block_texts(*web), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(PictureGameTest, ImageRowIsCentredOnThePicturesThatLoaded) {
  Trial trial = picture_trial("Which pictures are shown?");
  trial.images = {"red_square.png", "missing.png", "green_square.png"};
  // One column of four options, as this game lays them out: a 1120 x 172 board.
  auto game = quiz_on(trial, false, 1);
  const Rect board = game->flow().board_rect();
  ASSERT_EQ(board, (Rect{160, 130, 1120, 172}));
  // Size 140 for three names; two loaded: 140 + 12 + 140 wide around x 720.
  EXPECT_EQ(ink_bounds(game->screen(), inside(board), COLORS.WHITE), (Rect{574, 146, 292, 140}));
  EXPECT_TRUE(has_color(game->screen(), 574 + 70, 216, kRed, 1));
  EXPECT_TRUE(has_color(game->screen(), 574 + 140 + 6, 216, COLORS.WHITE));  // the gap
  EXPECT_TRUE(has_color(game->screen(), 574 + 152 + 70, 216, kGreen, 1));

  trial.images = {"missing.png", "damaged.png"};
  game = quiz_on(trial, true, 1);
  EXPECT_EQ(ink_bounds(game->screen(), inside(board), COLORS.WHITE), std::nullopt);
  // The row takes the prompt's place: only the option labels remain.
  EXPECT_EQ(block_texts(*game), (std::vector<std::string>{"A", "B", "C", "D"}));
}

Trial picture_options_trial() {
  Trial trial = picture_trial("Which one is red?");
  trial.option_images = {"red_square.png", "green_square.png", "missing.png", "dot.png"};
  return trial;
}

TEST_F(PictureGameTest, PictureOptionsArePanelsWithCentredPicturesAndNoText) {
  auto game = quiz_on(picture_options_trial());
  ASSERT_EQ(game->flow().option_rects().size(), 4u);
  const Rect first = game->flow().option_rects()[0];
  ASSERT_EQ(first.h, 126);
  // Inside the border and clear of the rounded corners.
  const auto inner = [](const Rect& r) { return Rect{r.x + 20, r.y + 4, r.w - 40, r.h - 8}; };
  EXPECT_EQ(ink_bounds(game->screen(), inner(first), COLORS.WHITE),
            Rect::centered_at(first.center(), 110, 110));
  EXPECT_TRUE(has_color(game->screen(), first.centerx(), first.centery(), kRed, 1));
  EXPECT_TRUE(has_color(game->screen(), first.centerx(), first.y + 1, COLORS.PANEL_BORDER));
  EXPECT_TRUE(has_color(game->screen(), game->flow().option_rects()[1].centerx(),
                        game->flow().option_rects()[1].centery(), kGreen, 1));
  // A picture that does not load leaves a plain panel: no label.
  EXPECT_EQ(ink_bounds(game->screen(), inner(game->flow().option_rects()[2]), COLORS.WHITE),
            std::nullopt);
  EXPECT_TRUE(has_color(game->screen(), game->flow().option_rects()[3].centerx(),
                        game->flow().option_rects()[3].centery(), kRed));

  // In the browser build only the prompt becomes a block.
  auto web = quiz_on(picture_options_trial(), true);
  const std::vector<ContentBlock> blocks = web->_build_web_content_blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].text, "Which one is red?");
  EXPECT_TRUE(has_color(web->screen(), first.centerx(), first.centery(), kRed, 1));
}

std::vector<StudyScreen> three_screens() {
  return {{"First things", "", {"one", "two"}}, {"", "dot.png", {}}, {"Last", "", {"three"}}};
}

TEST_F(PictureGameTest, StudyScreensCountUpAndIgnoreChoicesUntilTheFirstQuestion) {
  Trial first = picture_options_trial();
  first.study_text = "remember red";
  auto game = make_quiz({PictureLevel{three_screens(), {first, picture_options_trial()}}});
  struct Bar {
    TextLines left;
    std::optional<std::string> center;
    std::optional<TextLines> right;
  };
  std::vector<Bar> bars;
  game->ui_renderer().ops().draw_top_bar = [&](const TextLines& l,
                                               const std::optional<std::string>& c,
                                               const std::optional<TextLines>& r) {
    bars.push_back({l, c, r});
  };
  const LanguageManager& lang = game->flow().language_manager();
  const auto right_of_last_bar = [&] {
    return bars.empty() || !bars.back().right ? std::string("-") : bars.back().right->at(0);
  };

  push_key(SDLK_SPACE);  // menu: start the game
  run_frame(*game);
  ASSERT_TRUE(game->flow().level_study_active());
  EXPECT_EQ(right_of_last_bar(), "1 / 3");
  EXPECT_EQ(bars.back().left, TextLines{lang.get_text("level") + " 1"});
  EXPECT_EQ(bars.back().center, lang.get_text("study_now"));

  // Arrows neither move the focus nor turn the page.
  for (SDL_Keycode key : {SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT}) push_key(key);
  run_frame(*game);
  EXPECT_EQ(right_of_last_bar(), "1 / 3");
  EXPECT_EQ(game->flow().keyboard_focus_index(), 0);

  // A press on an option rectangle turns the page without choosing.
  const Rect option = game->flow().option_rects().at(1);
  push_click(option.centerx(), option.centery());
  run_frame(*game);
  EXPECT_EQ(right_of_last_bar(), "2 / 3");
  push_key(SDLK_RETURN);
  run_frame(*game);
  EXPECT_EQ(right_of_last_bar(), "3 / 3");
  EXPECT_EQ(game->flow().total_trials(), 0);
  EXPECT_EQ(game->flow().state(), GAME_STATES.PLAYING);

  // The third press opens the first question, in its own study phase.
  push_key(SDLK_SPACE);
  run_frame(*game);
  EXPECT_FALSE(game->flow().level_study_active());
  EXPECT_TRUE(game->flow().study_phase());
  EXPECT_EQ(bars.back().left.size(), 2u);
  EXPECT_EQ(right_of_last_bar(), lang.get_text("score") + " 0");
  EXPECT_EQ(game->flow().total_trials(), 0);
}

TEST_F(PictureGameTest, StudyScreenTextsBecomeBlocksInTheBrowserBuild) {
  std::vector<std::string> seven;
  for (int i = 1; i <= 7; ++i) seven.push_back("line " + std::to_string(i));
  const std::vector<StudyScreen> screens = {
      {"Seven lines", "", seven}, {"With a picture", "dot.png", {"a", "b"}}, {"", "", {}}};
  auto game = make_quiz({PictureLevel{screens, {picture_trial("q")}}}, true);
  game->start_level(0);
  const auto block = [](Rect r, std::string text, int size, int weight) {
    return make_content_block(r, std::move(text), centered_text_style(size, weight));
  };
  const ContentBlock hint = block(
      {160, 806, 1120, 61}, game->flow().language_manager().get_text("study_continue"), 34, 700);

  game->draw();
  std::vector<ContentBlock> expected{block({184, 156, 1072, 78}, "Seven lines", 49, 800)};
  for (int i = 0; i < 7; ++i) {  // room 530: step 75, size 50
    expected.push_back(
        block({190, 244 + 75 * i, 1060, 75}, seven[static_cast<size_t>(i)], 50, 800));
  }
  expected.push_back(hint);
  EXPECT_EQ(game->_build_web_content_blocks(), expected);

  game->flow()._advance_study();
  game->draw();
  // The 64 x 48 picture hangs from (720, 244); the lines start 14 below it.
  EXPECT_EQ(game->_build_web_content_blocks(),
            (std::vector<ContentBlock>{block({184, 156, 1072, 78}, "With a picture", 49, 800),
                                       block({190, 306, 1060, 82}, "a", 49, 800),
                                       block({190, 388, 1060, 82}, "b", 49, 800), hint}));
  EXPECT_TRUE(has_color(game->screen(), 720, 268, kRed));
  EXPECT_TRUE(has_color(game->screen(), 720 - 32, 244, COLORS.WHITE));
  EXPECT_TRUE(has_color(game->screen(), 720, 244 + 48 + 2, COLORS.WHITE));

  // An empty screen: the board and the hint only.
  game->flow()._advance_study();
  game->draw();
  EXPECT_EQ(game->_build_web_content_blocks(), std::vector<ContentBlock>{hint});
  EXPECT_TRUE(has_color(game->screen(), 160 + 1, 130 + 330, COLORS.PANEL_BORDER));
  EXPECT_TRUE(has_color(game->screen(), 720, 130 + 330, COLORS.WHITE));
}

TEST_F(PictureGameTest, CachedPicturesDrawTheSamePixelsAsFreshOnes) {
  // Saved for review as well: a picture row, picture options and a study screen.
  Trial row = picture_trial("");
  row.images = {"red_square.png", "dot.png", "blue_square.png"};
  Trial options = picture_options_trial();
  const std::vector<StudyScreen> screens = {
      {"Remember these", "blue_square.png", {"The blue one comes first", "then the red one"}}};
  auto game = make_quiz({PictureLevel{screens, {row, options, with_image("tall.png")}}});
  game->start_level(0);

  const auto frame = [&] {
    game->draw();
    return std::vector<Uint8>(
        static_cast<Uint8*>(game->screen()->pixels),
        static_cast<Uint8*>(game->screen()->pixels) + game->screen()->pitch * game->screen()->h);
  };
  const char* names[] = {"pictures_study_screen", "pictures_row", "pictures_options",
                         "pictures_single"};
  for (const char* name : names) {
    const std::vector<Uint8> first = frame();  // loads into the cache
    const std::vector<Uint8> cached = frame();
    image_cache().clear();
    const std::vector<Uint8> fresh = frame();
    EXPECT_TRUE(first == cached && cached == fresh) << name;
    EXPECT_TRUE(pixel_probe::save_screen(game->screen(), name)) << name;
    if (game->flow().level_study_active()) {
      game->flow()._advance_study();
    } else {
      game->flow()._handle_choice(0);
      flow_fields(*game).feedback_timer = 1;
      game->update();  // on to the next question
    }
  }
}

}  // namespace
