// The family drawing helpers on real pixels (panels, outlines, ellipses,
// buttons, wrapped text blocks, layer blending), the grid layout and the
// anchor arithmetic of image placement.
#include "senior_helpers.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "fonts.h"
#include "pixel_probe.h"
#include "shapes.h"

namespace {

using pixel_probe::has_color;
using pixel_probe::ink_bounds;
using pixel_probe::make_surface;

constexpr Color kBackground{250, 249, 245};
constexpr Color kFill{255, 255, 255};
constexpr Color kBorder{196, 180, 148};
constexpr Color kInk{215, 95, 95};

// Whether the pixels of rect's area are mirror images left-right and top-bottom.
testing::AssertionResult mirror_symmetric(SDL_Surface* s, const Rect& r) {
  for (int y = r.y; y < r.bottom(); ++y) {
    for (int x = r.x; x < r.right(); ++x) {
      const Color c = pixel_probe::at(s, x, y);
      const int mx = r.x + r.right() - 1 - x;
      const int my = r.y + r.bottom() - 1 - y;
      if (c != pixel_probe::at(s, mx, y) || c != pixel_probe::at(s, x, my)) {
        return testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") has no mirror image";
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(Shapes, AnchoredPlacement) {
  struct Case {
    Anchor anchor;
    Point p;
    int w, h;
    Rect expected;
  };
  const Case cases[] = {
      {Anchor::TopLeft, {40, 30}, 120, 45, {40, 30, 120, 45}},
      {Anchor::TopRight, {1400, 30}, 120, 45, {1280, 30, 120, 45}},
      {Anchor::Center, {720, 848}, 301, 71, {570, 813, 301, 71}},  // halves round down
      {Anchor::MidLeft, {10, 100}, 20, 9, {10, 96, 20, 9}},
      {Anchor::MidTop, {550, 7}, 11, 4, {545, 7, 11, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(anchored_rect(c.anchor, c.p, c.w, c.h), c.expected);
}

TEST(Shapes, PanelFillsThenOutlinesInsideItsRect) {
  // RGB888 on the desktop, BGR888 in the browser: colours map through the format.
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888}) {
    SurfacePtr s = make_surface(140, 100, kBackground, format);
    const Rect panel{10, 10, 120, 80};
    draw_panel(s.get(), panel, kFill, kBorder);  // radius 20, border 2
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    EXPECT_TRUE(has_color(s.get(), 70, 10, kBorder));
    EXPECT_TRUE(has_color(s.get(), 70, 11, kBorder));
    EXPECT_TRUE(has_color(s.get(), 70, 12, kFill));
    EXPECT_TRUE(has_color(s.get(), 70, 9, kBackground));
    EXPECT_TRUE(has_color(s.get(), 70, 89, kBorder));
    EXPECT_TRUE(has_color(s.get(), 70, 90, kBackground));
    EXPECT_TRUE(has_color(s.get(), 10, 50, kBorder));
    EXPECT_TRUE(has_color(s.get(), 129, 50, kBorder));
    EXPECT_TRUE(has_color(s.get(), 130, 50, kBackground));
    EXPECT_TRUE(has_color(s.get(), 70, 50, kFill));
    EXPECT_TRUE(has_color(s.get(), 10, 10, kBackground));  // corners are cut off
    EXPECT_TRUE(has_color(s.get(), 14, 14, kBackground));
    EXPECT_TRUE(has_color(s.get(), 20, 20, kFill));
    EXPECT_TRUE(mirror_symmetric(s.get(), panel));
  }
}

TEST(Shapes, OutlinesAreSymmetricAtOddSizesAndWideLines) {
  struct Case {
    Rect rect;
    int width, radius;
  };
  const Case cases[] = {{{3, 5, 57, 33}, 3, 14},
                        {{3, 5, 40, 40}, 12, 6},
                        {{3, 5, 31, 21}, 4, 100},
                        {{3, 5, 9, 9}, 30, 4}};
  for (const auto& c : cases) {
    SurfacePtr s = make_surface(70, 50, kBackground);
    rounded_rect_outline(s.get(), c.rect, kBorder, c.width, c.radius);
    EXPECT_TRUE(mirror_symmetric(s.get(), c.rect)) << c.width << "/" << c.radius;
    // The line lies inside the rect and is `width` pixels thick at mid-height.
    const int mid = c.rect.centery();
    const bool filled = 2 * c.width >= std::min(c.rect.w, c.rect.h);
    EXPECT_TRUE(has_color(s.get(), c.rect.x, mid, kBorder));
    EXPECT_TRUE(has_color(s.get(), c.rect.x + std::min(c.width, c.rect.w) - 1, mid, kBorder));
    EXPECT_TRUE(has_color(s.get(), c.rect.centerx(), mid, filled ? kBorder : kBackground));
    if (!filled) {
      EXPECT_TRUE(has_color(s.get(), c.rect.x + c.width, mid, kBackground));
    }
    EXPECT_TRUE(has_color(s.get(), c.rect.x - 1, mid, kBackground));
    EXPECT_TRUE(has_color(s.get(), c.rect.right(), mid, kBackground));
  }
}

TEST(Shapes, EllipseOutlineAndFocusOutline) {
  SurfacePtr s = make_surface(140, 100, kBackground);
  draw_focus_outline(s.get(), {16, 16, 100, 60}, kInk, 6, 4, 20,
                     true);  // ellipse in (10, 10, 112, 72)
  const Rect grown{10, 10, 112, 72};
  EXPECT_TRUE(mirror_symmetric(s.get(), grown));
  // The even height puts the ends of the ellipse between two pixel rows, so
  // those pixels are covered all but a fraction and may round a level off.
  EXPECT_TRUE(has_color(s.get(), 10, 46, kInk, 2));
  EXPECT_TRUE(has_color(s.get(), 13, 46, kInk, 2));
  EXPECT_TRUE(has_color(s.get(), 9, 46, kBackground));
  EXPECT_TRUE(has_color(s.get(), 14, 46, kBackground, 2));
  EXPECT_TRUE(has_color(s.get(), 66, 10, kInk, 2));
  EXPECT_TRUE(has_color(s.get(), 66, 81, kInk, 2));
  EXPECT_TRUE(has_color(s.get(), 66, 46, kBackground));
  EXPECT_TRUE(has_color(s.get(), 12, 12, kBackground));  // the box's corner is outside the ellipse

  SurfacePtr r = make_surface(140, 100, kBackground);
  draw_focus_outline(r.get(), {16, 16, 100, 60}, kInk);  // rounded, radius 20
  EXPECT_TRUE(has_color(r.get(), 10, 46, kInk));
  EXPECT_TRUE(has_color(r.get(), 13, 46, kInk));
  EXPECT_TRUE(has_color(r.get(), 14, 46, kBackground));
  EXPECT_TRUE(has_color(r.get(), 66, 81, kInk));
  EXPECT_TRUE(mirror_symmetric(r.get(), grown));
}

TEST(Shapes, LayerBlendsAtConstantAlpha) {
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGB565}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, format));
    for (int y = 0; y < 20; ++y) {  // dark slate, background colour, half and half
      const SDL_Rect row{0, y, 20, 1};
      const Color c = y < 10 ? Color{48, 50, 62} : Color{250, 249, 245};
      SDL_FillRect(s.get(), &row, SDL_MapRGB(s->format, c.r, c.g, c.b));
    }
    blend_layer(s.get(), {0, 0, 10, 20}, Color{255, 255, 255}, 215);
    if (format == SDL_PIXELFORMAT_RGB565) {
      // Five and six bits per channel, blended by SDL: near the value only.
      EXPECT_TRUE(has_color(s.get(), 5, 5, Color{223, 223, 225}, 12));
      EXPECT_TRUE(has_color(s.get(), 15, 5, Color{48, 50, 62}, 12));
      continue;
    }
    // 48 + (255 - 48) * 215 / 255 = 222.5, 50 + 205 * 215 / 255 = 222.8, ...
    EXPECT_TRUE(has_color(s.get(), 5, 5, Color{223, 223, 225}, 1));
    EXPECT_TRUE(has_color(s.get(), 5, 15, Color{254, 254, 253}));
    EXPECT_TRUE(has_color(s.get(), 15, 5, Color{48, 50, 62}));
  }
}

TEST(Shapes, LayerBlendsEachPixelByItsOwnValueWhateverItsNeighbours) {
  // Runs of equal pixels, rows equal to the row above, and a row that is
  // equal to an earlier row but not to the last one: every pixel must still
  // come out as the channel formula gives for that pixel alone.
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 37, 12, 32, SDL_PIXELFORMAT_RGB888));
  const auto value_at = [](int x, int y) -> Uint32 {
    const int row = y == 9 ? 0 : y / 3;  // row 9 repeats the first rows, not row 8
    return static_cast<Uint32>((x / 5 + row * 7) * 2654435761u) & 0xFFFFFFu;
  };
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 37; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = value_at(x, y);
  const Color veil{200, 30, 120};
  const Uint8 alpha = 77;
  blend_layer(s.get(), {1, 1, 35, 10}, veil, alpha);
  const auto mix = [alpha](int under, int over) {
    return (under * (255 - alpha) + over * alpha + 127) / 255;
  };
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 37; ++x) {
      const Uint32 before = value_at(x, y);
      const Color was{static_cast<Uint8>(before >> 16), static_cast<Uint8>(before >> 8),
                      static_cast<Uint8>(before)};
      const bool inside = x >= 1 && x < 36 && y >= 1 && y < 11;
      const Color want = inside ? Color{static_cast<Uint8>(mix(was.r, veil.r)),
                                        static_cast<Uint8>(mix(was.g, veil.g)),
                                        static_cast<Uint8>(mix(was.b, veil.b))}
                                : was;
      ASSERT_TRUE(has_color(s.get(), x, y, want)) << x << "," << y;
    }
  }
}

TEST(Shapes, FillRectWritesWhatSdlWouldWithinTheClip) {
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    SurfacePtr ours(SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, format));
    SurfacePtr sdl(SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, format));
    const SDL_Rect clip{3, 2, 20, 15};
    SDL_SetClipRect(ours.get(), &clip);
    SDL_SetClipRect(sdl.get(), &clip);
    const Color c{12, 200, 99};
    const Rect areas[] = {{-5, -5, 12, 12}, {10, 4, 100, 3}, {25, 0, 4, 4}};
    for (const Rect& a : areas) {
      fill_rect(ours.get(), &a, c);
      SDL_Rect r{a.x, a.y, a.w, a.h};
      SDL_FillRect(sdl.get(), &r, SDL_MapRGB(sdl->format, c.r, c.g, c.b));
    }
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x)
        ASSERT_EQ(pixel_probe::describe(pixel_probe::at(ours.get(), x, y)),
                  pixel_probe::describe(pixel_probe::at(sdl.get(), x, y)))
            << x << "," << y;
    SDL_SetClipRect(ours.get(), nullptr);
    fill_rect(ours.get(), nullptr, c);
    EXPECT_TRUE(has_color(ours.get(), 29, 19, c, 8)) << "no area: the whole surface (565 rounds)";
  }
}

TEST(GridRects, RowMajorLayout) {
  const Rect area{100, 200, 1000, 400};
  EXPECT_EQ(
      get_grid_rects(area, 4, 2),
      (std::vector<Rect>{
          {100, 200, 492, 192}, {608, 200, 492, 192}, {100, 408, 492, 192}, {608, 408, 492, 192}}));
  EXPECT_EQ(get_grid_rects(area, 3, 2),
            (std::vector<Rect>{{100, 200, 492, 192}, {608, 200, 492, 192}, {100, 408, 492, 192}}));
  EXPECT_EQ(
      get_grid_rects(area, 2, 3, 50, 10),
      (std::vector<Rect>{{100, 200, 326, 50}, {436, 200, 326, 50}}));  // (1000 - 20) / 3 truncated
  EXPECT_EQ(get_grid_rects(area, 1, 1), (std::vector<Rect>{area}));
  EXPECT_TRUE(get_grid_rects(area, 0, 2).empty());
}

class TextDrawing : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    TTF_Init();
    font_ = load_ui_font(40);
  }
  static void TearDownTestSuite() {
    font_.reset();
    TTF_Quit();
  }
  static FontPtr font_;
};
FontPtr TextDrawing::font_;

TEST_F(TextDrawing, FontWrappingUsesRenderedWidths) {
  const int two_words = font_->width("\uB9AC\uB4EC \uBB34\uB2AC");
  EXPECT_EQ(wrap_text("\uB9AC\uB4EC \uBB34\uB2AC \uAE38\uACE0", *font_, two_words),
            (std::vector<std::string>{"\uB9AC\uB4EC \uBB34\uB2AC", "\uAE38\uACE0"}));
  EXPECT_EQ(wrap_text("\uB9AC\uB4EC \uBB34\uB2AC", *font_, two_words - 1),
            (std::vector<std::string>{"\uB9AC\uB4EC", "\uBB34\uB2AC"}));
}

TEST_F(TextDrawing, ButtonLabelIsCentredAndMaySpill) {
  SurfacePtr s = make_surface(600, 120, kBackground);
  const Rect button{250, 20, 100, 80};
  draw_button(s.get(), button, "\u25CF\u25CF\u2501     \u25CF\u2501     \u2501\u25CF", *font_,
              kFill, kBorder, kInk);
  // Ink of the label: the reddish pixels, wherever they fall.
  int left = 600, right = -1;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 600; ++x) {
      const Color c = pixel_probe::at(s.get(), x, y);
      if (c.r - c.g > 40 && c.r - c.b > 40) left = std::min(left, x), right = std::max(right, x);
    }
  }
  ASSERT_GE(right, 0);
  EXPECT_LT(left, button.x);
  EXPECT_GT(right, button.right());
  EXPECT_LE(std::abs((button.centerx() - left) - (right + 1 - button.centerx())), 4);
  EXPECT_TRUE(
      has_color(s.get(), button.x + 18, button.y, kBorder));  // the panel: border 3, radius 18
  EXPECT_TRUE(has_color(s.get(), button.x + 18, button.y + 2, kBorder));
  EXPECT_TRUE(has_color(s.get(), button.x + 2, button.y + 2, kBackground));

  SurfacePtr plain = make_surface(600, 120, kBackground);
  draw_button(plain.get(), button, "", *font_, kFill, kBorder, kInk);
  EXPECT_TRUE(has_color(plain.get(), button.centerx(), button.centery(), kFill));
  EXPECT_TRUE(has_color(plain.get(), button.x + 2, button.centery(), kBorder));
  EXPECT_TRUE(has_color(plain.get(), button.x + 3, button.centery(), kFill));
}

TEST_F(TextDrawing, WrappedBlockPlacement) {
  const int line = font_->line_size();
  const std::string text = "\uAC00\uAC00\uAC00 \uB098\uB098\uB098";  // two lines in a narrow rect
  const Rect rect{100, 50, font_->width("\uAC00\uAC00\uAC00") + 10, 2 * line + 8 + 13};
  ASSERT_EQ(wrap_text(text, *font_, rect.w).size(), 2u);
  const int top = wrapped_block_top(rect, 2, line, 8);
  ASSERT_EQ(top, rect.y + 6);

  SurfacePtr left = make_surface(400, 400, kBackground);
  draw_wrapped_text(left.get(), text, *font_, kInk, rect, 8, TextAlign::Left);
  const auto ink = ink_bounds(left.get(), {0, 0, 400, 400}, kBackground);
  ASSERT_TRUE(ink);
  EXPECT_GE(ink->x, rect.x);
  EXPECT_LE(ink->x, rect.x + 6);
  EXPECT_GE(ink->y, top);
  EXPECT_LE(ink->bottom(), top + 2 * line + 8);
  // The second line starts line_size + gap below the first.
  const auto first = ink_bounds(left.get(), {0, 0, 400, top + line}, kBackground);
  const auto second = ink_bounds(left.get(), {0, top + line, 400, 400}, kBackground);
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(second->y - first->y, line + 8, 2);

  SurfacePtr centred = make_surface(400, 400, kBackground);
  draw_wrapped_text(centred.get(), "\uAC00", *font_, kInk, {0, 0, 400, 400});
  const auto one = ink_bounds(centred.get(), {0, 0, 400, 400}, kBackground);
  ASSERT_TRUE(one);
  EXPECT_NEAR(one->x + one->w / 2.0, 200, 3);
  EXPECT_NEAR(one->y + one->h / 2.0, 200, line / 4);

  SurfacePtr empty = make_surface(100, 100, kBackground);
  draw_wrapped_text(empty.get(), " \n ", *font_, kInk, {0, 0, 100, 100});
  EXPECT_FALSE(ink_bounds(empty.get(), {0, 0, 100, 100}, kBackground));
}

}  // namespace
