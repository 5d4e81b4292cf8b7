// content_blocks.h: text blocks that the browser build hands to the host page
// instead of painting them: the rectangle, the text and its style. The page
// draws each block over the canvas. Pure data and formatting.
#pragma once

#include <optional>
#include <string>

#include "geometry.h"

struct ContentBlock {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  std::string text;
  int fontSize = 0;
  int fontWeight = 800;
  std::string color;
  int paddingX = 0;
  int paddingY = 0;
  double lineHeight = 1.0;
  std::optional<std::string> bgColor;      // no block of the engine sets it
  std::optional<std::string> borderColor;  // likewise
  friend bool operator==(const ContentBlock&, const ContentBlock&) = default;
};

// The style of a block, in the order its keys are written.
struct BlockStyle {
  int fontSize = 0;
  int fontWeight = 800;
  Color color;
  int paddingX = 0;
  int paddingY = 0;
  double lineHeight = 1.0;
};

// "#rrggbb" in lower-case hexadecimal.
std::string css_color(Color color);

// Centred text: prompt, study text, hints, study-screen lines.
BlockStyle centered_text_style(int font_size, int weight);
// Option labels on the buttons.
BlockStyle option_label_style(int font_size);

ContentBlock make_content_block(const Rect& rect, std::string text, const BlockStyle& style);
