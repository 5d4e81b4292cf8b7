// frame_drawer.cpp: each frame drawn anew from its view. Pictures come from
// the process-wide icon cache; a picture that does not load is simply left
// out (only a single-picture question shows its prompt text instead).
#include "frame_drawer.h"

#include <algorithm>

#include "fonts.h"
#include "icon_cache.h"
#include "keyboard_nav.h"
#include "language.h"
#include "palette_in_use.h"
#include "picture_layout.h"
#include "senior_helpers.h"
#include "shapes.h"
#include "ui_font.h"

namespace {
std::string level_text(const LanguageManager& lang, int level) {
  return lang.get_text("level") + " " + std::to_string(level);
}
}  // namespace

FrameDrawer::FrameDrawer(UIRenderer& renderer, const ScreenSettings& settings, bool reuse)
    : ui_renderer_(renderer), settings_(settings), reuse_(reuse) {
  for (const FontPtr& font : {renderer.font_large, renderer.font_medium, renderer.font_small}) {
    apply_reuse_to(font);
  }
}

void FrameDrawer::apply_reuse_to(const FontPtr& font) const {
  if (font && !reuse_) font->set_image_cache_budget(0);
}

void FrameDrawer::draw(const FrameView& view, Painter& painter) {
  const PaletteInUse palette(view.clear_colours ? CLEAR_COLORS : COLORS);
  painter.begin_frame();
  fill_rect(painter.surface(), nullptr, colors().BACKGROUND);
  switch (view.state) {
    case GameState::Menu:
      ui_renderer_.draw_menu();
      break;
    case GameState::Playing:
    case GameState::Feedback:
      _draw_gameplay(view, painter);
      if (view.toast_text) ui_renderer_.draw_feedback(*view.toast_text, view.toast_color);
      break;
    case GameState::LevelComplete:
      ui_renderer_.draw_level_complete(view.summary_lines, false);
      break;
    case GameState::GameComplete:
      ui_renderer_.draw_game_complete(view.game_total_lines);
      break;
    case GameState::License:
      ui_renderer_.draw_license(view.license_scroll_offset);
      break;
  }
}

void FrameDrawer::_draw_gameplay(const FrameView& view, Painter& painter) {
  if (view.study_screen) {
    _draw_study_screen(view, painter);
    return;
  }
  if (!view.trial) return;
  const Trial& trial = *view.trial;
  const LevelInfo& info = view.level_info;
  const LanguageManager& lang = ui_renderer_.lang;
  SDL_Surface* frame = painter.surface();

  ui_renderer_.draw_top_bar(
      {level_text(lang, info.level), lang.get_text("question") + " " +
                                         std::to_string(info.question) + " / " +
                                         std::to_string(info.total_questions)},
      lang.get_text(view.study_phase ? "study_now" : "pick_answer"),
      view.player_name.empty()
          ? TextLines{lang.get_text("score") + " " + std::to_string(info.score)}
          : TextLines{lang.get_text("score") + " " + std::to_string(info.score), view.player_name});

  draw_panel(frame, view.board_rect, colors().WHITE, colors().PANEL_BORDER, 24, 2);
  _draw_question_pictures(view, painter);

  if (view.study_phase) {
    _draw_study_panel(view, painter);
    return;
  }

  const Font& medium = *ui_renderer_.font_medium;
  const bool picture_options = !trial.option_images.empty();
  for (size_t i = 0; i < view.option_rects.size(); ++i) {
    const Rect& rect = view.option_rects[i];
    if (picture_options) {
      _draw_picture_option(frame, rect,
                           i < trial.option_images.size() ? trial.option_images[i] : "");
      continue;
    }
    const std::string& label = i < trial.options.size() ? trial.options[i] : std::string();
    painter.option_button(rect, label, medium, settings_.FONT_SIZE_MEDIUM);
  }
  if (!view.option_rects.empty()) {
    const int focus =
        std::clamp(view.focus_index, 0, static_cast<int>(view.option_rects.size()) - 1);
    draw_rect_focus(frame, view.option_rects[static_cast<size_t>(focus)], colors().ACCENT);
  }
}

int FrameDrawer::_fitted_text_size(const Rect& rect, const std::string& text) {
  if (!reuse_) return _fit_text_size(rect, text);
  std::string key = std::to_string(rect.x) + ',' + std::to_string(rect.y) + ',' +
                    std::to_string(rect.w) + ',' + std::to_string(rect.h) + ':' + text;
  if (const auto found = fitted_size_cache_.find(key); found != fitted_size_cache_.end()) {
    return found->second;
  }
  // A game asks a few prompts per level; the bound only guards a long session.
  if (fitted_size_cache_.size() >= 64) fitted_size_cache_.clear();
  const int size = _fit_text_size(rect, text);
  fitted_size_cache_.emplace(std::move(key), size);
  return size;
}

int FrameDrawer::_fit_text_size(const Rect& rect, const std::string& text) {
  const int floor = std::max(20, settings_.FONT_SIZE_SMALL * 9 / 10);
  int size = settings_.FONT_SIZE_MEDIUM;
  while (size > floor) {
    const FontPtr font = _sized_font(size);
    const int lines = static_cast<int>(wrap_text(text, *font, rect.w).size());
    if (lines * (font->line_size() + kQuestionLineGap) - kQuestionLineGap <= rect.h) break;
    size -= 2;
  }
  return size;
}

void FrameDrawer::_draw_fitted_text(Painter& painter, const Rect& rect, const std::string& text) {
  const int size = _fitted_text_size(rect, text);
  painter.centered_text(rect, text, *_sized_font(size), size, 800);
}

void FrameDrawer::_draw_study_panel(const FrameView& view, Painter& painter) {
  const int medium = settings_.FONT_SIZE_MEDIUM;
  const int small = settings_.FONT_SIZE_SMALL;
  const Rect& board = view.board_rect;
  const Rect panel{board.x, board.bottom() + 26, board.w, medium * 22 / 10};
  draw_panel(painter.surface(), panel, colors().SOFT_BLUE, colors().PANEL_BORDER, 18, 2);
  painter.centered_text(panel, view.trial->study_text, *ui_renderer_.font_medium, medium, 800);
  const Rect hint{board.x, panel.bottom() + 18, board.w, small * 18 / 10};
  painter.centered_text(hint, ui_renderer_.lang.get_text("study_continue"),
                        *ui_renderer_.font_small, small, 700);
}

FontPtr FrameDrawer::_sized_font(int size) {
  auto found = font_cache_.find(size);
  if (found != font_cache_.end()) return found->second;
  FontPtr font = load_ui_font_like(ui_renderer_.font_medium, size);
  apply_reuse_to(font);
  font_cache_.emplace(size, font);
  return font;
}

// ------------------------------------------------------------------ pictures

void FrameDrawer::_draw_question_pictures(const FrameView& view, Painter& painter) {
  const Trial& trial = *view.trial;
  SDL_Surface* frame = painter.surface();
  if (!trial.images.empty()) {
    _draw_image_row(frame, view.board_rect, trial.images);
    return;
  }
  if (!trial.image.empty()) {
    const int max_size = std::min(300, view.board_rect.h - 24);
    if (SDL_Surface* icon = load_icon(trial.image, max_size, frame->format->format)) {
      blit_at(frame, icon, Anchor::Center, view.board_rect.center());
    } else {
      // The prompt stands in for the picture as it was written, unfitted.
      painter.picture_stand_in(view.prompt_rect, trial.prompt, *ui_renderer_.font_medium);
    }
    return;
  }
  _draw_fitted_text(painter, view.prompt_rect, trial.prompt);
}

void FrameDrawer::_draw_image_row(SDL_Surface* frame, const Rect& board,
                                  const std::vector<std::string>& images) {
  // The size depends on how many pictures were asked for; the row is
  // centred on those that actually loaded.
  const int size = image_row_picture_size(board, static_cast<int>(images.size()));
  std::vector<SDL_Surface*> kept;
  for (const std::string& name : images) {
    if (SDL_Surface* icon = load_icon(name, size, frame->format->format)) kept.push_back(icon);
  }
  if (kept.empty()) return;
  int row_width = kImageRowGap * (static_cast<int>(kept.size()) - 1);
  for (const SDL_Surface* icon : kept) row_width += icon->w;
  int left = board.centerx() - row_width / 2;
  for (SDL_Surface* icon : kept) {
    blit_at(frame, icon, Anchor::MidLeft, {left, board.centery()});
    left += icon->w + kImageRowGap;
  }
}

void FrameDrawer::_draw_picture_option(SDL_Surface* frame, const Rect& rect,
                                       const std::string& file_name) {
  draw_panel(frame, rect, colors().WHITE, colors().PANEL_BORDER, 18, 3);
  const int max_size = std::min(rect.w, rect.h) - 16;
  if (SDL_Surface* icon = load_icon(file_name, max_size, frame->format->format)) {
    blit_at(frame, icon, Anchor::Center, rect.center());
  }
}

void FrameDrawer::_draw_study_screen(const FrameView& view, Painter& painter) {
  const StudyScreen& study = *view.study_screen;
  const LanguageManager& lang = ui_renderer_.lang;
  const int medium = settings_.FONT_SIZE_MEDIUM;
  const int small = settings_.FONT_SIZE_SMALL;
  SDL_Surface* frame = painter.surface();

  ui_renderer_.draw_top_bar(
      {level_text(lang, view.level_info.level)}, lang.get_text("study_now"),
      TextLines{std::to_string(view.study_index + 1) + " / " + std::to_string(view.study_count)});

  SDL_Surface* picture =
      study.image.empty() ? nullptr : load_icon(study.image, 260, frame->format->format);
  const bool has_title = !study.title.empty();
  const StudyScreenMetrics m =
      study_screen_metrics(view.board_rect, settings_.SCREEN_HEIGHT, medium, small, has_title,
                           picture != nullptr ? std::optional<int>(picture->h) : std::nullopt,
                           static_cast<int>(study.lines.size()));

  draw_panel(frame, m.study_board, colors().WHITE, colors().PANEL_BORDER, 24, 2);
  if (has_title) {
    painter.centered_text(m.title_rect, study.title, *ui_renderer_.font_medium, medium, 800);
  }
  if (picture != nullptr) {
    blit_at(frame, picture, Anchor::MidTop, {m.study_board.centerx(), m.picture_top});
  }
  const FontPtr line_font = _sized_font(m.line_size);
  int y = m.lines_top;
  for (const std::string& line : study.lines) {
    painter.centered_text({m.study_board.x + 30, y, m.study_board.w - 60, m.line_step}, line,
                          *line_font, m.line_size, 800);
    y += m.line_step;
  }
  painter.centered_text(m.hint_rect, lang.get_text("study_continue"), *ui_renderer_.font_small,
                        small, 700);
}
