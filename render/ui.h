// ui.h: UIRenderer, the screen renderer for the game's fixed screens and the
// furniture shared by every question frame: menu, top bar, feedback toast,
// level-complete and game-complete dialogs, and the guide screen.
//
// The six drawing operations are replaceable one by one on a live renderer:
// each public draw_* method calls through ops(), a RendererOps of six
// std::function members that construction fills with the painting versions
// (paint_*). The browser overlay assigns capturing versions in their place,
// e.g. `renderer.ops().draw_feedback = [&](const std::string& t, Color) {...};`,
// and the engine's calls reach them. The paint_* methods stay callable.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "constants.h"
#include "font.h"
#include "geometry.h"
#include "language.h"
#include "shapes.h"

using TextLines = std::vector<std::string>;

struct RendererOps {
  std::function<void()> draw_menu;
  std::function<void(const TextLines& left_lines, const std::optional<std::string>& center_line,
                     const std::optional<TextLines>& right_lines)>
      draw_top_bar;
  std::function<void(const std::string& text, Color color)> draw_feedback;
  std::function<void(const TextLines& summary_lines, bool is_last_level)> draw_level_complete;
  std::function<void(const TextLines& summary_lines)> draw_game_complete;
  std::function<void(int scroll_offset)> draw_license;
};

// How the guide's lines stand on a screen: `step` pixels between the tops of
// consecutive lines, which is also what one scroll step moves the text; a
// line whose top y satisfies 80 <= y <= lowest_top is drawn.
struct GuideLayout {
  int step = 0;
  int lowest_top = 0;
};

// What the guide's layout is chosen from, measured on the small font's
// images. Rows count from the top of a line's image.
struct GuideMeasures {
  int line_size = 0;     // the font's recommended distance between lines
  int ink_top = 0;       // first row holding ink in any of the lines
  int ink_bottom = 0;    // one past the last row holding ink in any of them
  int hint_ink_top = 0;  // screen row where the bottom hint's ink begins
};

// The layout for line_count lines: the lowest line's ink ends a little above
// the bottom hint's, and the step is the font's line size when every line
// fits below the first at y 110 with it, else the largest step that fits them
// all, but never so small that one line's ink meets the next one's (the text
// then scrolls).
GuideLayout choose_guide_layout(int line_count, const GuideMeasures& measures);

// Where the guide screen's lines stand: (line index, top y) of each line that
// is drawn at the scroll offset. Lines step by layout.step from
// y = 110 - step * offset, so one scroll step moves the text by one line; only
// those with 80 <= y <= layout.lowest_top show.
std::vector<std::pair<int, int>> license_line_positions(int line_count, int scroll_offset,
                                                        const GuideLayout& layout);

// The guide text cut at its line breaks; a final line break adds no line.
TextLines split_license_lines(const std::string& text);

class UIRenderer {
 public:
  // screen and lang are the game object's and must outlive the renderer. All
  // positions come from settings (its SCREEN_WIDTH/HEIGHT), never from the
  // surface's size. Loads the large font, then the medium and small sizes of its face.
  UIRenderer(SDL_Surface* screen, const LanguageManager& lang, const ScreenSettings& settings);
  // The ops capture this object, so it stays where it was built.
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  SDL_Surface* screen;  // the frame every operation draws on
  const LanguageManager& lang;
  FontPtr font_large;
  FontPtr font_medium;  // also used by the engine for its own text
  FontPtr font_small;   // likewise

  void draw_menu() { ops_.draw_menu(); }
  void draw_top_bar(const TextLines& left_lines,
                    const std::optional<std::string>& center_line = std::nullopt,
                    const std::optional<TextLines>& right_lines = std::nullopt) {
    ops_.draw_top_bar(left_lines, center_line, right_lines);
  }
  void draw_feedback(const std::string& text, Color color) { ops_.draw_feedback(text, color); }
  void draw_level_complete(const TextLines& summary_lines, bool is_last_level) {
    ops_.draw_level_complete(summary_lines, is_last_level);
  }
  void draw_game_complete(const TextLines& summary_lines) {
    ops_.draw_game_complete(summary_lines);
  }
  void draw_license(int scroll_offset = 0) { ops_.draw_license(scroll_offset); }

  // The current operations, for replacing any of them.
  RendererOps& ops() { return ops_; }

  // The painting versions.
  void paint_menu();
  void paint_top_bar(const TextLines& left_lines, const std::optional<std::string>& center_line,
                     const std::optional<TextLines>& right_lines);
  void paint_feedback(const std::string& text, Color color);
  void paint_level_complete(const TextLines& summary_lines, bool is_last_level);
  void paint_game_complete(const TextLines& summary_lines);
  void paint_license(int scroll_offset);

  // The guide's layout on this screen for these lines (and the bottom hint's
  // text), measured on the images of guide_font's lines and the small font's
  // hint. Kept for the last lines asked for: measuring renders every line.
  GuideLayout guide_layout(const TextLines& lines, const std::string& hint);
  // The font the guide's lines are drawn with: the small font where every
  // line drawn at x 42 ends by W - 42, else the largest smaller size of its
  // face at which they all do. The title and the hint keep their fonts.
  // Kept with the layout.
  FontPtr guide_font(const TextLines& lines, const std::string& hint);

  const ScreenSettings& settings() const { return settings_; }

 private:
  // Renders text with font in color and draws it with its anchor at p.
  Rect text_at(const Font& font, const std::string& text, Color color, Anchor anchor, Point p);
  void paint_completion(Uint8 veil_alpha, const std::string& title, int title_dy,
                        const TextLines& summary_lines, int summary_dy, const std::string& hint,
                        int hint_dy);

  ScreenSettings settings_;
  RendererOps ops_;
  // The guide's line font and layout, with what they were chosen for.
  struct KeptGuideLayout {
    FontPtr font;  // the small font they were chosen from
    TextLines lines;
    std::string hint;
    FontPtr line_font;
    GuideLayout layout;
  };
  std::optional<KeptGuideLayout> kept_guide_layout_;
  // The kept font and layout, chosen again when what they were for changed.
  const KeptGuideLayout& kept_guide(const TextLines& lines, const std::string& hint);
  FontPtr fit_guide_font(const TextLines& lines) const;
};
