// painter.cpp: the two painters: everything onto the frame, or the shapes
// onto the frame and the texts to the host page.
#include "painter.h"

#include "constants.h"
#include "palette_in_use.h"
#include "senior_helpers.h"
#include "shapes.h"

void SurfacePainter::centered_text(const Rect& rect, const std::string& text, const Font& font, int,
                                   int) {
  draw_wrapped_text(frame_, text, font, colors().BLACK, rect, kQuestionLineGap);
}

void SurfacePainter::option_button(const Rect& rect, const std::string& label, const Font& font,
                                   int) {
  draw_button(frame_, rect, label, font, colors().WHITE, colors().PANEL_BORDER, colors().BLACK);
}

void SurfacePainter::picture_stand_in(const Rect& rect, const std::string& text, const Font& font) {
  draw_wrapped_text(frame_, text, font, colors().BLACK, rect);
}

void PageTextCollector::centered_text(const Rect& rect, const std::string& text, const Font&,
                                      int font_size, int weight) {
  add(rect, text, centered_text_style(font_size, weight));
}

void PageTextCollector::option_button(const Rect& rect, const std::string& label, const Font& font,
                                      int font_size) {
  // The page writes the label over the canvas's empty button.
  draw_button(frame_, rect, std::string_view(), font, colors().WHITE, colors().PANEL_BORDER,
              colors().BLACK);
  add(rect, label, option_label_style(font_size));
}

void PageTextCollector::add(const Rect& rect, const std::string& text, const BlockStyle& style) {
  if (text.empty()) return;
  blocks_.push_back(make_content_block(rect, text, style));
}
