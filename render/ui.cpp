// ui.cpp: the painting versions of the renderer's six operations. Every call
// looks its texts up again; the text images come from the fonts' caches.
#include "ui.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "fonts.h"
#include "palette_in_use.h"
#include "senior_helpers.h"
#include "ui_font.h"

namespace {

constexpr int kLineStep = 30;     // top bar: distance between side lines
constexpr int kSummaryStep = 42;  // completion dialogs: between summary lines
constexpr int kGuideFirstTop = 110;
// The guide lines' left edge; as wide a margin stays clear at the right.
constexpr int kGuideLeft = 42;
constexpr int kGuideMinTop = 80;
constexpr int kGuideHintAboveBottom = 26;  // the bottom hint's centre, above the screen's end
// Clear rows kept between the ink of one guide line and the next (or the
// bottom hint), so lines never touch even when packed to fit the screen.
constexpr int kGuideInkGap = 2;

// Rows [top, bottom) of an image that hold ink (any alpha): an image without
// an alpha channel counts as ink throughout, one without ink as top == bottom.
std::pair<int, int> ink_rows(SDL_Surface* image) {
  if (image == nullptr || image->w <= 0 || image->h <= 0) return {0, 0};
  const SDL_PixelFormat* format = image->format;
  if (format->BytesPerPixel != 4 || format->Amask == 0) return {0, image->h};
  if (SDL_MUSTLOCK(image) && SDL_LockSurface(image) != 0) return {0, image->h};
  const auto row_has_ink = [&](int y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) +
                                                      std::ptrdiff_t{y} * image->pitch);
    return std::any_of(row, row + image->w, [&](Uint32 p) { return (p & format->Amask) != 0; });
  };
  int top = 0;
  while (top < image->h && !row_has_ink(top)) ++top;
  int bottom = image->h;
  while (bottom > top && !row_has_ink(bottom - 1)) --bottom;
  if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
  return {top, bottom};
}

// Width of the widest of the guide's lines drawn with font (an empty line is
// drawn as a space).
int widest_guide_line(const Font& font, const TextLines& lines) {
  int widest = 0;
  for (const std::string& line : lines) {
    widest = std::max(widest, font.width(line.empty() ? std::string_view(" ") : line));
  }
  return widest;
}

}  // namespace

GuideLayout choose_guide_layout(int line_count, const GuideMeasures& measures) {
  GuideLayout layout;
  layout.lowest_top = measures.hint_ink_top - kGuideInkGap - measures.ink_bottom;
  // Below `least` one line's ink would come within the gap of the next one's;
  // above the line size the lines would only spread apart for nothing.
  const int least = std::max(1, measures.ink_bottom - measures.ink_top + kGuideInkGap);
  const int most = std::max(least, measures.line_size);
  if (line_count <= 1) {
    layout.step = most;
    return layout;
  }
  const int room = std::max(0, layout.lowest_top - kGuideFirstTop);
  layout.step = std::clamp(room / (line_count - 1), least, most);
  return layout;
}

std::vector<std::pair<int, int>> license_line_positions(int line_count, int scroll_offset,
                                                        const GuideLayout& layout) {
  std::vector<std::pair<int, int>> shown;
  const long long step = std::max(1, layout.step);
  // 64-bit so a huge offset cannot overflow the start position.
  long long y = kGuideFirstTop - static_cast<long long>(scroll_offset) * step;
  for (int i = 0; i < line_count; ++i, y += step) {
    if (y >= kGuideMinTop && y <= layout.lowest_top) shown.emplace_back(i, static_cast<int>(y));
  }
  return shown;
}

TextLines split_license_lines(const std::string& text) {
  TextLines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();  // CRLF counts as one break
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

UIRenderer::UIRenderer(SDL_Surface* screen_surface, const LanguageManager& language,
                       const ScreenSettings& settings)
    : screen(screen_surface),
      lang(language),
      font_large(load_ui_font(settings.FONT_SIZE_LARGE)),
      font_medium(load_ui_font_like(font_large, settings.FONT_SIZE_MEDIUM)),
      font_small(load_ui_font_like(font_large, settings.FONT_SIZE_SMALL)),
      settings_(settings) {
  ops_.draw_menu = [this] { paint_menu(); };
  ops_.draw_top_bar = [this](const TextLines& left, const std::optional<std::string>& center,
                             const std::optional<TextLines>& right) {
    paint_top_bar(left, center, right);
  };
  ops_.draw_feedback = [this](const std::string& text, Color color) {
    paint_feedback(text, color);
  };
  ops_.draw_level_complete = [this](const TextLines& lines, bool last) {
    paint_level_complete(lines, last);
  };
  ops_.draw_game_complete = [this](const TextLines& lines) { paint_game_complete(lines); };
  ops_.draw_license = [this](int offset) { paint_license(offset); };
}

Rect UIRenderer::text_at(const Font& font, const std::string& text, Color color, Anchor anchor,
                         Point p) {
  return font.draw(screen, text, color, anchor, p);
}

void UIRenderer::paint_menu() {
  const int cx = settings_.SCREEN_WIDTH / 2;
  const int h = settings_.SCREEN_HEIGHT;
  text_at(*font_large, lang.get_title(), colors().BLACK, Anchor::Center, {cx, 120});
  text_at(*font_medium, lang.get_subtitle(), colors().DARK_GRAY, Anchor::Center, {cx, 190});
  text_at(*font_medium, lang.get_text("press_space"), colors().BLACK, Anchor::Center,
          {cx, h - 170});
  text_at(*font_small, lang.get_text("controls"), colors().DARK_GRAY, Anchor::Center,
          {cx, h - 120});
  text_at(*font_small, lang.get_text("press_i"), colors().DARK_GRAY, Anchor::Center, {cx, h - 85});
}

void UIRenderer::paint_top_bar(const TextLines& left_lines,
                               const std::optional<std::string>& center_line,
                               const std::optional<TextLines>& right_lines) {
  const int w = settings_.SCREEN_WIDTH;
  const Rect header{20, 16, w - 40, 96};
  fill_rounded_rect(screen, header, colors().WHITE, 18);
  rounded_rect_outline(screen, header, colors().PANEL_BORDER, 2, 18);
  int y = 30;
  for (const std::string& line : left_lines) {
    text_at(*font_small, line, colors().BLACK, Anchor::TopLeft, {40, y});
    y += kLineStep;
  }
  if (center_line && !center_line->empty()) {
    text_at(*font_medium, *center_line, colors().HEADER, Anchor::Center, {w / 2, 54});
  }
  if (right_lines) {
    y = 30;
    for (const std::string& line : *right_lines) {
      text_at(*font_small, line, colors().BLACK, Anchor::TopRight, {w - 40, y});
      y += kLineStep;
    }
  }
}

void UIRenderer::paint_feedback(const std::string& text, Color color) {
  const SharedSurface image = font_medium->render_cached(text, color);
  const int image_w = image ? image->w : 0;
  const int image_h = image ? image->h : font_medium->line_size();
  const Rect text_rect = anchored_rect(
      Anchor::Center, {settings_.SCREEN_WIDTH / 2, settings_.SCREEN_HEIGHT - 52}, image_w, image_h);
  const Rect box = text_rect.inflate(36, 20);
  fill_rounded_rect(screen, box, colors().WHITE, 14);
  rounded_rect_outline(screen, box, color, 3, 14);
  font_medium->draw(screen, text, color, Anchor::TopLeft, {text_rect.x, text_rect.y});
}

void UIRenderer::paint_completion(Uint8 veil_alpha, const std::string& title, int title_dy,
                                  const TextLines& summary_lines, int summary_dy,
                                  const std::string& hint, int hint_dy) {
  const int cx = settings_.SCREEN_WIDTH / 2;
  const int mid = settings_.SCREEN_HEIGHT / 2;
  blend_layer(screen, {0, 0, settings_.SCREEN_WIDTH, settings_.SCREEN_HEIGHT}, colors().WHITE,
              veil_alpha);
  text_at(*font_large, title, colors().SUCCESS, Anchor::Center, {cx, mid + title_dy});
  int y = mid + summary_dy;
  for (const std::string& line : summary_lines) {
    text_at(*font_medium, line, colors().BLACK, Anchor::Center, {cx, y});
    y += kSummaryStep;
  }
  // The hint keeps its place however many summary lines there are.
  text_at(*font_small, hint, colors().DARK_GRAY, Anchor::Center, {cx, mid + hint_dy});
}

void UIRenderer::paint_level_complete(const TextLines& summary_lines, bool is_last_level) {
  paint_completion(215, lang.get_text("complete"), -80, summary_lines, -20,
                   lang.get_text(is_last_level ? "press_space" : "next_level"), 110);
}

void UIRenderer::paint_game_complete(const TextLines& summary_lines) {
  paint_completion(225, lang.get_text("all_complete"), -70, summary_lines, -10,
                   lang.get_text("menu"), 115);
}

FontPtr UIRenderer::fit_guide_font(const TextLines& lines) const {
  // The lines are neither wrapped nor clipped, so on a narrow frame with a
  // tall one's font size the ends of the longest sentences would fall off
  // the right edge. A smaller size of the same face keeps them whole, and
  // the small font itself stays wherever it fits, so those frames keep
  // their pixels.
  const int room = settings_.SCREEN_WIDTH - 2 * kGuideLeft;
  if (widest_guide_line(*font_small, lines) <= room) return font_small;
  for (int size = font_small->pixel_size() - 1; size >= 1; --size) {
    FontPtr font = load_ui_font_like(font_small, size);
    if (size > 1 && widest_guide_line(*font, lines) > room) continue;
    // Drawn in the small font's place, so it keeps (or does not keep) its
    // images as the small font does.
    font->set_image_cache_budget(font_small->image_cache_budget());
    return font;
  }
  return font_small;
}

const UIRenderer::KeptGuideLayout& UIRenderer::kept_guide(const TextLines& lines,
                                                          const std::string& hint) {
  if (kept_guide_layout_ && kept_guide_layout_->font == font_small &&
      kept_guide_layout_->lines == lines && kept_guide_layout_->hint == hint) {
    return *kept_guide_layout_;
  }
  // Choosing the size measures every line at each size tried: kept with the
  // layout, and kept when only the hint changed.
  const FontPtr line_font = kept_guide_layout_ && kept_guide_layout_->font == font_small &&
                                    kept_guide_layout_->lines == lines
                                ? kept_guide_layout_->line_font
                                : fit_guide_font(lines);
  // Measured on the very images the guide draws, in their colours, so the
  // cache then holds them for the frame: the lines in their own font, the
  // hint in the small one.
  const Font& font = *line_font;
  GuideMeasures measures;
  measures.line_size = font.line_size();
  bool inked = false;
  for (const std::string& line : lines) {
    if (line.empty()) continue;  // drawn as a space: no ink
    const SharedSurface image = font.render_cached(line, colors().BLACK);
    const auto [top, bottom] = ink_rows(image.get());
    if (top >= bottom) continue;
    measures.ink_top = inked ? std::min(measures.ink_top, top) : top;
    measures.ink_bottom = inked ? std::max(measures.ink_bottom, bottom) : bottom;
    inked = true;
  }
  const SharedSurface hint_image = font_small->render_cached(hint, colors().DARK_GRAY);
  const int hint_h = hint_image ? hint_image->h : font_small->line_size();
  const Point hint_centre{settings_.SCREEN_WIDTH / 2,
                          settings_.SCREEN_HEIGHT - kGuideHintAboveBottom};
  const int hint_image_top = anchored_rect(Anchor::Center, hint_centre, 0, hint_h).y;
  const auto [hint_top, hint_bottom] = ink_rows(hint_image.get());
  measures.hint_ink_top = hint_image_top + (hint_top < hint_bottom ? hint_top : 0);
  const GuideLayout layout = choose_guide_layout(static_cast<int>(lines.size()), measures);
  kept_guide_layout_ = KeptGuideLayout{font_small, lines, hint, line_font, layout};
  return *kept_guide_layout_;
}

GuideLayout UIRenderer::guide_layout(const TextLines& lines, const std::string& hint) {
  return kept_guide(lines, hint).layout;
}

FontPtr UIRenderer::guide_font(const TextLines& lines, const std::string& hint) {
  return kept_guide(lines, hint).line_font;
}

void UIRenderer::paint_license(int scroll_offset) {
  const int cx = settings_.SCREEN_WIDTH / 2;
  const int h = settings_.SCREEN_HEIGHT;
  text_at(*font_large, lang.get_text("license_title"), colors().BLACK, Anchor::Center, {cx, 54});
  const TextLines lines = split_license_lines(lang.get_license_text());
  const std::string hint = lang.get_text("press_esc");
  const KeptGuideLayout& guide = kept_guide(lines, hint);
  for (const auto& [index, y] :
       license_line_positions(static_cast<int>(lines.size()), scroll_offset, guide.layout)) {
    const std::string& line = lines[static_cast<std::size_t>(index)];
    text_at(*guide.line_font, line.empty() ? std::string(" ") : line, colors().BLACK,
            Anchor::TopLeft, {kGuideLeft, y});
  }
  text_at(*font_small, hint, colors().DARK_GRAY, Anchor::Center, {cx, h - kGuideHintAboveBottom});
}
