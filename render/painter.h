// painter.h: the one drawing interface a frame is drawn through. Panels,
// buttons, pictures and the fixed screens go onto the frame's surface in both
// builds; the texts of the question view differ: the desktop paints them,
// the browser build hands them to the host page as text blocks. The two
// painters below are those two answers; the drawing code never asks which
// build it runs in.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "content_blocks.h"
#include "font.h"
#include "geometry.h"

class Painter {
 public:
  virtual ~Painter() = default;
  // The frame, screen-sized, that everything but the question view's texts is drawn on.
  virtual SDL_Surface* surface() const = 0;
  // A new frame begins: texts of the last one are dropped.
  virtual void begin_frame() {}
  // A text wrapped to the rectangle's width and centred in it, in the given
  // font (whose size and weight the page copies).
  virtual void centered_text(const Rect& rect, const std::string& text, const Font& font,
                             int font_size, int weight) = 0;
  // An answer button with its label.
  virtual void option_button(const Rect& rect, const std::string& label, const Font& font,
                             int font_size) = 0;
  // The prompt as written, top-left in the rectangle, where a question's
  // picture failed to load.
  virtual void picture_stand_in(const Rect& rect, const std::string& text, const Font& font) = 0;
};

// Paints everything onto the frame: the desktop.
class SurfacePainter final : public Painter {
 public:
  explicit SurfacePainter(SDL_Surface* frame) : frame_(frame) {}
  SDL_Surface* surface() const override { return frame_; }
  void centered_text(const Rect& rect, const std::string& text, const Font& font, int font_size,
                     int weight) override;
  void option_button(const Rect& rect, const std::string& label, const Font& font,
                     int font_size) override;
  void picture_stand_in(const Rect& rect, const std::string& text, const Font& font) override;

 private:
  SDL_Surface* frame_;
};

// Paints the shapes and collects the question view's texts as the host
// page's content blocks: the browser build.
class PageTextCollector final : public Painter {
 public:
  explicit PageTextCollector(SDL_Surface* frame) : frame_(frame) {}
  SDL_Surface* surface() const override { return frame_; }
  void begin_frame() override { blocks_.clear(); }
  void centered_text(const Rect& rect, const std::string& text, const Font& font, int font_size,
                     int weight) override;
  void option_button(const Rect& rect, const std::string& label, const Font& font,
                     int font_size) override;
  // The page shows no stand-in: a missing picture leaves its place empty.
  void picture_stand_in(const Rect&, const std::string&, const Font&) override {}

  // The blocks of the frame drawn last, in drawing order.
  const std::vector<ContentBlock>& blocks() const { return blocks_; }
  void clear() { blocks_.clear(); }

 private:
  void add(const Rect& rect, const std::string& text, const BlockStyle& style);

  SDL_Surface* frame_;
  std::vector<ContentBlock> blocks_;
};

// The gap between wrapped lines of the question view's texts.
inline constexpr int kQuestionLineGap = 8;
