// clear_palette_test.cpp: the clearer palette a player may be given keeps
// what it promises, measured by WCAG's contrast ratio: every text colour at
// 7:1 or more on every surface texts are drawn on, the focus ring at 3:1 or
// more against each of them. The usual palette does not (the reason the
// clearer one exists), which shows the measure can fail.
#include <gtest/gtest.h>

#include <cmath>

#include "constants.h"

namespace {

double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const Color& c) {
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(const Color& a, const Color& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Named {
  const char* name;
  Color Palette::*colour;
};
// The colours texts are drawn in, and the surfaces they are drawn on.
const Named kTexts[] = {{"BLACK", &Palette::BLACK},
                        {"DARK_GRAY", &Palette::DARK_GRAY},
                        {"HEADER", &Palette::HEADER},
                        {"SUCCESS", &Palette::SUCCESS},
                        {"ERROR", &Palette::ERROR}};
const Named kSurfaces[] = {{"WHITE", &Palette::WHITE},
                           {"BACKGROUND", &Palette::BACKGROUND},
                           {"PANEL", &Palette::PANEL},
                           {"SOFT_BLUE", &Palette::SOFT_BLUE},
                           {"LIGHT_GRAY", &Palette::LIGHT_GRAY}};

double worst_text_contrast(const Palette& palette) {
  double worst = 100;
  for (const Named& text : kTexts) {
    for (const Named& surface : kSurfaces) {
      worst = std::min(worst, contrast(palette.*text.colour, palette.*surface.colour));
    }
  }
  return worst;
}

double worst_focus_contrast(const Palette& palette) {
  double worst = 100;
  for (const Named& surface : kSurfaces) {
    worst = std::min(worst, contrast(palette.ACCENT, palette.*surface.colour));
  }
  return worst;
}

TEST(ClearPalette, TextsAtSevenToOneAndTheFocusRingAtThreeToOne) {
  for (const Named& text : kTexts) {
    for (const Named& surface : kSurfaces) {
      EXPECT_GE(contrast(CLEAR_COLORS.*text.colour, CLEAR_COLORS.*surface.colour), 7.0)
          << text.name << " on " << surface.name;
    }
  }
  EXPECT_GE(worst_focus_contrast(CLEAR_COLORS), 3.0);
  // The usual palette, kept for everyone else, falls short on both.
  EXPECT_LT(worst_text_contrast(COLORS), 7.0);
  EXPECT_LT(worst_focus_contrast(COLORS), 3.0);
  EXPECT_NEAR(contrast(COLORS.SUCCESS, COLORS.WHITE), 2.9, 0.1);
}

}  // namespace
