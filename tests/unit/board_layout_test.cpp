// The question screen's geometry: worked tables for both ends of the window
// sizes, tall prompts, two columns, an odd option count and no options.
#include "board_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LayoutCase {
  std::string name;
  int w, h, options, columns, prompt_lines;
  Rect board;
  Rect prompt;
  std::vector<Rect> buttons;
};

TEST(BoardLayout, WorkedResults) {
  const std::vector<Rect> wide_column = {
      {160, 328, 1120, 115}, {160, 467, 1120, 115}, {160, 606, 1120, 115}, {160, 745, 1120, 115}};
  const std::vector<Rect> narrow_column = {
      {40, 328, 1020, 75}, {40, 427, 1020, 75}, {40, 526, 1020, 75}, {40, 625, 1020, 75}};
  const std::vector<LayoutCase> cases = {
      {"1440x900", 1440, 900, 4, 1, 1, {160, 130, 1120, 172}, {188, 150, 1064, 132}, wide_column},
      {"1100x740", 1100, 740, 4, 1, 1, {40, 130, 1020, 172}, {68, 150, 964, 132}, narrow_column},
      // Four lines are not yet tall: normal caps.
      {"four lines", 1440, 900, 4, 1, 4, {160, 130, 1120, 172}, {188, 150, 1064, 132}, wide_column},
      {"five lines (tall)",
       1440,
       900,
       4,
       1,
       5,
       {160, 130, 1120, 248},
       {188, 150, 1064, 208},
       {{160, 404, 1120, 96}, {160, 524, 1120, 96}, {160, 644, 1120, 96}, {160, 764, 1120, 96}}},
      // At the smallest window no cap is reached, so a tall prompt changes nothing.
      {"tall at 1100x740",
       1100,
       740,
       4,
       1,
       9,
       {40, 130, 1020, 172},
       {68, 150, 964, 132},
       narrow_column},
      {"two columns",
       1440,
       900,
       4,
       2,
       1,
       {160, 130, 1120, 380},
       {188, 150, 1064, 340},
       {{160, 536, 548, 126}, {732, 536, 548, 126}, {160, 686, 548, 126}, {732, 686, 548, 126}}},
      // The fifth option stands alone in the left column.
      {"two columns, five options",
       1440,
       900,
       5,
       2,
       1,
       {160, 130, 1120, 278},
       {188, 150, 1064, 238},
       {{160, 434, 548, 126},
        {732, 434, 548, 126},
        {160, 584, 548, 126},
        {732, 584, 548, 126},
        {160, 734, 548, 126}}},
      {"no options", 1100, 740, 0, 1, 1, {40, 130, 1020, 380}, {68, 150, 964, 340}, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BoardLayout layout = compute_board_layout(c.w, c.h, c.options, c.columns, c.prompt_lines);
    EXPECT_EQ(layout.board_rect, c.board);
    EXPECT_EQ(layout.prompt_rect, c.prompt);
    EXPECT_EQ(layout.option_rects, c.buttons);
  }
}

// Every window height of this game: no button clamp engages and the last
// option ends exactly 40 pixels above the bottom edge.
TEST(BoardLayout, OneColumnFillsEveryGameHeight) {
  for (int h = 740; h <= 900; ++h) {
    SCOPED_TRACE(h);
    const BoardLayout layout = compute_board_layout(1220, h, 4, 1, 1);
    EXPECT_EQ(layout.board_rect, (Rect{50, 130, 1120, 170 + (h - 438) % 4}));
    ASSERT_EQ(layout.option_rects.size(), 4u);
    for (const Rect& r : layout.option_rects) EXPECT_EQ(r.h, (h - 438) / 4);
    EXPECT_EQ(layout.option_rects.back().bottom(), h - 40);
  }
}

TEST(BoardLayout, ClampsWhenRoomRunsOut) {
  // Ten rows cannot fit: buttons stay at 60 and run past the bottom margin,
  // the board keeps its minimum.
  const BoardLayout crowded = compute_board_layout(1440, 740, 10, 1, 1);
  EXPECT_EQ(crowded.board_rect.h, 170);
  EXPECT_EQ(crowded.option_rects.back(), (Rect{160, 326 + 9 * 84, 1120, 60}));
  // An odd leftover width: board x rounds down, button width drops its fraction.
  const BoardLayout odd = compute_board_layout(1101, 740, 3, 2, 1);
  EXPECT_EQ(odd.board_rect.x, 40);
  EXPECT_EQ(odd.option_rects[1], (Rect{40 + 498 + 24, odd.option_rects[1].y, 498, 126}));
}

TEST(BoardLayout, PromptLinesCountLineBreaks) {
  EXPECT_EQ(count_prompt_lines(""), 1);
  EXPECT_EQ(count_prompt_lines("one line"), 1);
  EXPECT_EQ(count_prompt_lines("a\nb"), 2);
  EXPECT_EQ(count_prompt_lines("a\n\n\n\nb"), 5);
  EXPECT_EQ(count_prompt_lines("trailing\n"), 2);
}

}  // namespace
