// choice_engine_pictures.cpp: picture questions, picture options and the
// level-start study screens that other members of the family supply. The
// pictures come from the process-wide icon cache; a picture that does not
// load is simply left out (only a single-picture question shows its prompt
// text instead, and only on the desktop).
#include <algorithm>

#include "choice_engine.h"
#include "icon_cache.h"
#include "picture_layout.h"
#include "senior_helpers.h"
#include "shapes.h"

void ChoiceGame::_draw_question_pictures(const Trial& trial) {
  if (!trial.images.empty()) {
    _draw_image_row(board_rect, trial.images);
    return;
  }
  if (!trial.image.empty()) {
    const int max_size = std::min(300, board_rect.h - 24);
    if (SDL_Surface* icon = load_icon(trial.image, max_size, screen->format->format)) {
      blit_at(screen, icon, Anchor::Center, board_rect.center());
    } else if (!is_web) {
      // The prompt stands in for the picture as it was written, unfitted.
      draw_wrapped_text(screen, trial.prompt, *ui_renderer->font_medium, COLORS.BLACK, prompt_rect);
    }
    return;
  }
  _draw_fitted_text(prompt_rect, trial.prompt);
}

void ChoiceGame::_draw_image_row(const Rect& board, const std::vector<std::string>& images) {
  // The size depends on how many pictures were asked for; the row is
  // centred on those that actually loaded.
  const int size = image_row_picture_size(board, static_cast<int>(images.size()));
  std::vector<SDL_Surface*> kept;
  for (const std::string& name : images) {
    if (SDL_Surface* icon = load_icon(name, size, screen->format->format)) kept.push_back(icon);
  }
  if (kept.empty()) return;
  int row_width = kImageRowGap * (static_cast<int>(kept.size()) - 1);
  for (const SDL_Surface* icon : kept) row_width += icon->w;
  int left = board.centerx() - row_width / 2;
  for (SDL_Surface* icon : kept) {
    blit_at(screen, icon, Anchor::MidLeft, {left, board.centery()});
    left += icon->w + kImageRowGap;
  }
}

void ChoiceGame::_draw_picture_option(const Rect& rect, const std::string& file_name) {
  draw_panel(screen, rect, COLORS.WHITE, COLORS.PANEL_BORDER, 18, 3);
  const int max_size = std::min(rect.w, rect.h) - 16;
  if (SDL_Surface* icon = load_icon(file_name, max_size, screen->format->format)) {
    blit_at(screen, icon, Anchor::Center, rect.center());
  }
}

void ChoiceGame::_draw_study_screen() {
  if (study_index < 0 || study_index >= static_cast<int>(study_screens.size())) return;
  const StudyScreen& study = study_screens[static_cast<size_t>(study_index)];
  const LevelInfo info = level_manager->get_level_info();
  const LanguageManager& lang = language_manager;
  const int medium = settings.FONT_SIZE_MEDIUM;
  const int small = settings.FONT_SIZE_SMALL;

  ui_renderer->draw_top_bar(
      {lang.get_text("level") + " " + std::to_string(info.level)}, lang.get_text("study_now"),
      TextLines{std::to_string(study_index + 1) + " / " + std::to_string(study_screens.size())});

  SDL_Surface* picture =
      study.image.empty() ? nullptr : load_icon(study.image, 260, screen->format->format);
  const bool has_title = !study.title.empty();
  const StudyScreenMetrics m =
      study_screen_metrics(board_rect, settings.SCREEN_HEIGHT, medium, small, has_title,
                           picture != nullptr ? std::optional<int>(picture->h) : std::nullopt,
                           static_cast<int>(study.lines.size()));

  draw_panel(screen, m.study_board, COLORS.WHITE, COLORS.PANEL_BORDER, 24, 2);
  if (has_title) _draw_center_text(m.title_rect, study.title, *ui_renderer->font_medium, medium);
  if (picture != nullptr) {
    blit_at(screen, picture, Anchor::MidTop, {m.study_board.centerx(), m.picture_top});
  }
  const FontPtr line_font = _sized_font(m.line_size);
  int y = m.lines_top;
  for (const std::string& line : study.lines) {
    _draw_center_text({m.study_board.x + 30, y, m.study_board.w - 60, m.line_step}, line,
                      *line_font, m.line_size);
    y += m.line_step;
  }
  _draw_center_text(m.hint_rect, lang.get_text("study_continue"), *ui_renderer->font_small, small,
                    700);
}
