// board_layout.cpp: the buttons take the room they need first (up to their
// cap) as if the board had its minimum height; the board gets what remains.
#include "board_layout.h"

#include <algorithm>

namespace {
// Computes the rectangles of the question screen from the screen size, the option grid and the
// prompt's length. Button height is settled first, against a board of minimum height, and the
// board then grows into what is left up to its own cap. The options are finally placed row by row
// under the board, sharing its width. Everything is derived from the arguments and these
// constants, with no stored state.
constexpr int kBoardWidthCap = 1120;
constexpr int kSideMargins = 80;
constexpr int kTopMargin = 130;
constexpr int kBoardGap = 26;
constexpr int kOptionGap = 24;
constexpr int kBottomMargin = 40;
constexpr int kMinBoardHeight = 170;
constexpr int kTallPromptLines = 4;
constexpr int kMinButtonHeight = 60;
}  // namespace

int count_prompt_lines(std::string_view prompt) {
  if (prompt.empty()) return 1;
  return static_cast<int>(std::count(prompt.begin(), prompt.end(), '\n')) + 1;
}

BoardLayout compute_board_layout(int screen_width, int screen_height, int option_count, int columns,
                                 int prompt_lines) {
  const int n = std::max(0, option_count);
  const int c = std::max(1, columns);
  const int board_width = std::min(kBoardWidthCap, screen_width - kSideMargins);
  const int board_x = Rect::floor_half(screen_width - board_width);
  // Rounds up, so 5 options in 2 columns take 3 rows. At least one row is assumed even without
  // options, because the row count is a divisor below.
  const int rows = std::max(1, (n + c - 1) / c);
  // From five lines on, a prompt gets a higher board cap and lower buttons.
  const bool tall = prompt_lines > kTallPromptLines;
  const int button_cap = tall ? 96 : 126;
  const int board_cap = tall ? 460 : 380;
  const int free_space = screen_height - kTopMargin - kBoardGap - kBottomMargin;

  // Integer division truncates towards zero, as the rule asks.
  int button_height = (free_space - kMinBoardHeight - kOptionGap * (rows - 1)) / rows;
  // On a 900 high screen with two rows, free_space is 704 and each button could have (704 - 170 -
  // 24) / 2 = 255, which the cap cuts to 126.
  button_height = std::min(std::max(button_height, kMinButtonHeight), button_cap);
  const int all_buttons = rows * button_height + kOptionGap * (rows - 1);
  // The minimum is applied last, so it wins over the space left. With two rows of 126 the buttons
  // take 276 of 704, and the remaining 428 is cut to the cap of 380.
  const int board_height = std::max(std::min(free_space - all_buttons, board_cap), kMinBoardHeight);

  BoardLayout layout;
  layout.board_rect = {board_x, kTopMargin, board_width, board_height};
  layout.prompt_rect = layout.board_rect.inflate(-56, -40);
  const int button_width = (board_width - kOptionGap * (c - 1)) / c;
  const int first_row_top = layout.board_rect.bottom() + kBoardGap;
  layout.option_rects.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int row = i / c;
    const int column = i % c;
    layout.option_rects.push_back({board_x + column * (button_width + kOptionGap),
                                   first_row_top + row * (button_height + kOptionGap), button_width,
                                   button_height});
  }
  return layout;
}
