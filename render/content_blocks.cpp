// content_blocks.cpp: block styles and the colour form the page reads.
#include "content_blocks.h"

#include <cstdio>

#include "constants.h"
#include "palette_in_use.h"

std::string css_color(Color color) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.r, color.g, color.b);
  return buffer;
}

BlockStyle centered_text_style(int font_size, int weight) {
  return {font_size, weight, colors().BLACK, 16, 10, 1.25};
}

BlockStyle option_label_style(int font_size) {
  return {font_size, 800, colors().BLACK, 14, 8, 1.15};
}

ContentBlock make_content_block(const Rect& rect, std::string text, const BlockStyle& style) {
  ContentBlock block;
  block.x = rect.x;
  block.y = rect.y;
  block.w = rect.w;
  block.h = rect.h;
  block.text = std::move(text);
  block.fontSize = style.fontSize;
  block.fontWeight = style.fontWeight;
  block.color = css_color(style.color);
  block.paddingX = style.paddingX;
  block.paddingY = style.paddingY;
  block.lineHeight = style.lineHeight;
  return block;
}
