// literal_style_test.cpp: the colours and text styles players see, with the
// expected values written out: every palette entry by its components, and the
// style the page gets for centred texts (prompt, pattern, hint). Comparing a
// colour with the palette entry it comes from would pass a wrong component.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "constants.h"
#include "engine_fixture.h"
#include "game.h"
#include "random_source.h"

namespace {

using namespace engine_fixture;

TEST(LiteralStyle, PaletteComponents) {
  struct Case {
    const char* name;
    Color actual;
    int r, g, b;
  };
  const Case cases[] = {
      {"WHITE", COLORS.WHITE, 255, 255, 255},
      {"BLACK", COLORS.BLACK, 48, 50, 62},
      {"DARK_GRAY", COLORS.DARK_GRAY, 106, 110, 128},
      {"LIGHT_GRAY", COLORS.LIGHT_GRAY, 236, 238, 246},
      {"BACKGROUND", COLORS.BACKGROUND, 250, 249, 245},
      {"PANEL", COLORS.PANEL, 244, 240, 230},
      {"PANEL_BORDER", COLORS.PANEL_BORDER, 196, 180, 148},
      {"SUCCESS", COLORS.SUCCESS, 73, 171, 112},
      {"ERROR", COLORS.ERROR, 215, 95, 95},
      {"ACCENT", COLORS.ACCENT, 250, 191, 96},
      {"HEADER", COLORS.HEADER, 150, 126, 82},
      {"SOFT_BLUE", COLORS.SOFT_BLUE, 246, 242, 232},
  };
  EXPECT_EQ(sizeof(Palette), std::size(cases) * sizeof(Color)) << "an entry without a row here";
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual.r, c.r) << c.name;
    EXPECT_EQ(c.actual.g, c.g) << c.name;
    EXPECT_EQ(c.actual.b, c.b) << c.name;
  }
}

// The blocks of a question's study phase in the browser build at 1440 x 900:
// the prompt, the pattern to memorise and the hint under it.
TEST(LiteralStyle, CentredTextBlocksOfTheStudyPhase) {
  flush_events();
  reseed_random_source(3);
  Game game(engine_options(fresh_log_dir(), 1440, 900, true));
  push_key(SDLK_SPACE);
  run_frame(game);
  ASSERT_TRUE(game.flow().study_phase());
  struct Expected {
    const char* what;
    int fontSize, fontWeight;
  };
  const Expected expected[] = {{"prompt", 49, 800}, {"pattern", 49, 800}, {"hint", 34, 700}};
  const std::vector<ContentBlock> blocks = game._build_web_content_blocks();
  ASSERT_EQ(blocks.size(), std::size(expected));
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(expected[i].what);
    const ContentBlock& b = blocks[i];
    EXPECT_EQ(b.fontSize, expected[i].fontSize);
    EXPECT_EQ(b.fontWeight, expected[i].fontWeight);
    EXPECT_EQ(b.color, "#30323e");
    EXPECT_EQ(b.paddingX, 16);
    EXPECT_EQ(b.paddingY, 10);
    EXPECT_EQ(b.lineHeight, 1.25);
    EXPECT_FALSE(b.bgColor || b.borderColor);
  }
}

}  // namespace
