// frame_drawer.h: draws a frame from its view alone: the fixed screens
// through the screen renderer, the question view (top bar, board, fitted
// prompt, study panel, option buttons, focus ring, pictures, level study
// screens) through a painter. Keeps what is costly to find again between
// frames: fonts by size and the prompt sizes fitted to their rectangles.
#pragma once

#include <map>
#include <string>

#include "constants.h"
#include "font.h"
#include "frame_view.h"
#include "painter.h"
#include "ui.h"

class FrameDrawer {
 public:
  // The renderer and the settings must outlive the drawer. With reuse off,
  // nothing is kept between frames (fonts keep no text images, prompt sizes
  // are fitted anew).
  FrameDrawer(UIRenderer& renderer, const ScreenSettings& settings, bool reuse);

  void draw(const FrameView& view, Painter& painter);

  // The size the prompt fitting settles on for a text in a rectangle.
  int _fitted_text_size(const Rect& rect, const std::string& text);
  // The fitting itself: the largest size from medium down whose wrapped
  // lines fit the rectangle's height.
  int _fit_text_size(const Rect& rect, const std::string& text);
  // The UI face at a pixel size, opened once.
  FontPtr _sized_font(int size);

 private:
  void _draw_gameplay(const FrameView& view, Painter& painter);
  void _draw_fitted_text(Painter& painter, const Rect& rect, const std::string& text);
  void _draw_study_panel(const FrameView& view, Painter& painter);
  void _draw_question_pictures(const FrameView& view, Painter& painter);
  void _draw_image_row(SDL_Surface* frame, const Rect& board,
                       const std::vector<std::string>& images);
  void _draw_picture_option(SDL_Surface* frame, const Rect& rect, const std::string& file_name);
  void _draw_study_screen(const FrameView& view, Painter& painter);
  // Turns the font's kept text images off when frames are not reused.
  void apply_reuse_to(const FontPtr& font) const;

  UIRenderer& ui_renderer_;
  const ScreenSettings& settings_;
  const bool reuse_;
  std::map<int, FontPtr> font_cache_;
  // Fitted prompt sizes by (rectangle, text); cleared when it grows large.
  std::map<std::string, int> fitted_size_cache_;
};
