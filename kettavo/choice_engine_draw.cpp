// choice_engine_draw.cpp: each frame drawn anew from the state: the fixed
// screens through the renderer, the question view (top bar, board, fitted
// prompt, study panel, option buttons, focus ring) here. In the browser build
// the question view's texts become content blocks for the host page. A frame
// whose signature matches the last presented one is skipped altogether.
#include <algorithm>

#include "choice_engine.h"
#include "fonts.h"
#include "keyboard_nav.h"
#include "language.h"
#include "senior_helpers.h"
#include "shapes.h"

namespace {
constexpr int kLineGap = 8;  // the wrapped-text line gap the fitting assumes
}  // namespace

FrameSignature ChoiceGame::_frame_signature() const {
  FrameSignature s;
  s.state = state;
  s.language = language_manager.get_current_language();
  if (window != nullptr) SDL_GetWindowSize(window, &s.window_w, &s.window_h);
  if (const Trial* trial = level_manager->get_current_trial()) {
    s.has_trial = true;
    s.trial = *trial;
  }
  s.level_info = level_manager->get_level_info();
  s.study_phase = study_phase;
  s.study_screens = study_screens;
  s.study_index = study_index;
  s.board_rect = board_rect;
  s.prompt_rect = prompt_rect;
  s.option_rects = option_rects;
  s.keyboard_focus_index = keyboard_focus_index;
  s.feedback_shown = feedback_timer > 0;
  if (s.feedback_shown) {
    s.feedback_text = feedback_text;
    s.feedback_color = feedback_color;
  }
  s.summary_lines = summary_lines;
  s.total_score = total_score;
  s.total_trials = total_trials;
  s.license_scroll_offset = license_scroll_offset;
  return s;
}

void ChoiceGame::draw() {
  if (reuse_frames) {
    FrameSignature signature = _frame_signature();
    if (!_frame_invalid && _last_frame == signature) {
      // The frame on display is what this one would draw: nothing to do.
      frames_skipped += 1;
      return;
    }
    _last_frame = std::move(signature);
    _frame_invalid = false;
  }
  frames_drawn += 1;
  const auto own = [this] {
    _reset_web_content_blocks();
    fill_rect(screen, nullptr, COLORS.BACKGROUND);
    if (state == GAME_STATES.MENU) {
      ui_renderer->draw_menu();
    } else if (state == GAME_STATES.PLAYING || state == GAME_STATES.FEEDBACK) {
      _draw_gameplay();
      if (feedback_timer > 0) ui_renderer->draw_feedback(feedback_text, feedback_color);
    } else if (state == GAME_STATES.LEVEL_COMPLETE) {
      ui_renderer->draw_level_complete(summary_lines, false);
    } else if (state == GAME_STATES.GAME_COMPLETE) {
      ui_renderer->draw_game_complete(
          {std::string(fixed_text("summary_game_score")) + std::to_string(total_score) + " / " +
           std::to_string(total_trials)});
    } else if (state == GAME_STATES.LICENSE) {
      ui_renderer->draw_license(license_scroll_offset);
    }
    present();
  };
  if (draw_wrapper) {
    draw_wrapper(*this, own);
  } else {
    own();
  }
}

Letterbox ChoiceGame::current_letterbox() const {
  int window_w = 0;
  int window_h = 0;
  SDL_GetWindowSize(window, &window_w, &window_h);
  return fit_letterbox(screen->w, screen->h, window_w, window_h);
}

void ChoiceGame::present() {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return;
  if (target->w == screen->w && target->h == screen->h) {
    SDL_BlitSurface(screen, nullptr, target, nullptr);
  } else {
    // The window was resized: the frame keeps its layout and is scaled to
    // fit, proportions kept, with background-coloured bars.
    const Letterbox box = fit_letterbox(screen->w, screen->h, target->w, target->h);
    fill_rect(target, nullptr, COLORS.BACKGROUND);
    SDL_Rect dst{box.view.x, box.view.y, box.view.w, box.view.h};
    if (target->format->format != screen->format->format ||
        SDL_SoftStretchLinear(screen, nullptr, target, &dst) != 0) {
      SDL_BlitScaled(screen, nullptr, target, &dst);
    }
  }
  SDL_UpdateWindowSurface(window);
}

void ChoiceGame::_draw_gameplay() {
  if (level_study_active()) {
    _draw_study_screen();
    return;
  }
  const Trial* trial = level_manager->get_current_trial();
  if (trial == nullptr) return;
  const LevelInfo info = level_manager->get_level_info();
  const LanguageManager& lang = language_manager;

  ui_renderer->draw_top_bar({lang.get_text("level") + " " + std::to_string(info.level),
                             lang.get_text("question") + " " + std::to_string(info.question) +
                                 " / " + std::to_string(info.total_questions)},
                            lang.get_text(study_phase ? "study_now" : "pick_answer"),
                            TextLines{lang.get_text("score") + " " + std::to_string(info.score)});

  draw_panel(screen, board_rect, COLORS.WHITE, COLORS.PANEL_BORDER, 24, 2);
  _draw_question_pictures(*trial);

  if (study_phase) {
    _draw_study_panel(*trial);
    return;
  }

  const Font& medium = *ui_renderer->font_medium;
  const bool picture_options = !trial->option_images.empty();
  for (size_t i = 0; i < option_rects.size(); ++i) {
    const Rect& rect = option_rects[i];
    if (picture_options) {
      _draw_picture_option(rect, i < trial->option_images.size() ? trial->option_images[i] : "");
      continue;
    }
    const std::string& label = i < trial->options.size() ? trial->options[i] : std::string();
    draw_button(screen, rect, is_web ? std::string_view() : std::string_view(label), medium,
                COLORS.WHITE, COLORS.PANEL_BORDER, COLORS.BLACK);
    _add_web_content_block(rect, label, option_label_style(settings.FONT_SIZE_MEDIUM));
  }
  if (!option_rects.empty()) {
    const int focus =
        std::clamp(keyboard_focus_index, 0, static_cast<int>(option_rects.size()) - 1);
    draw_rect_focus(screen, option_rects[static_cast<size_t>(focus)], COLORS.ACCENT);
  }
}

int ChoiceGame::_fitted_text_size(const Rect& rect, const std::string& text) {
  if (!reuse_frames) return _fit_text_size(rect, text);
  std::string key = std::to_string(rect.x) + ',' + std::to_string(rect.y) + ',' +
                    std::to_string(rect.w) + ',' + std::to_string(rect.h) + ':' + text;
  if (const auto found = _fitted_size_cache.find(key); found != _fitted_size_cache.end()) {
    return found->second;
  }
  // A game asks a few prompts per level; the bound only guards a long session.
  if (_fitted_size_cache.size() >= 64) _fitted_size_cache.clear();
  const int size = _fit_text_size(rect, text);
  _fitted_size_cache.emplace(std::move(key), size);
  return size;
}

int ChoiceGame::_fit_text_size(const Rect& rect, const std::string& text) {
  const int floor = std::max(20, settings.FONT_SIZE_SMALL * 9 / 10);
  int size = settings.FONT_SIZE_MEDIUM;
  while (size > floor) {
    const FontPtr font = _sized_font(size);
    const int lines = static_cast<int>(wrap_text(text, *font, rect.w).size());
    if (lines * (font->line_size() + kLineGap) - kLineGap <= rect.h) break;
    size -= 2;
  }
  return size;
}

void ChoiceGame::_draw_fitted_text(const Rect& rect, const std::string& text) {
  const int size = _fitted_text_size(rect, text);
  _draw_center_text(rect, text, *_sized_font(size), size);
}

void ChoiceGame::_draw_study_panel(const Trial& trial) {
  const int medium = settings.FONT_SIZE_MEDIUM;
  const int small = settings.FONT_SIZE_SMALL;
  const Rect panel{board_rect.x, board_rect.bottom() + 26, board_rect.w, medium * 22 / 10};
  draw_panel(screen, panel, COLORS.SOFT_BLUE, COLORS.PANEL_BORDER, 18, 2);
  _draw_center_text(panel, trial.study_text, *ui_renderer->font_medium, medium, 800);
  const Rect hint{board_rect.x, panel.bottom() + 18, board_rect.w, small * 18 / 10};
  _draw_center_text(hint, language_manager.get_text("study_continue"), *ui_renderer->font_small,
                    small, 700);
}

void ChoiceGame::_draw_center_text(const Rect& rect, const std::string& text, const Font& font,
                                   int font_size, int weight) {
  if (is_web) {
    _add_web_content_block(rect, text, centered_text_style(font_size, weight));
    return;
  }
  draw_wrapped_text(screen, text, font, COLORS.BLACK, rect, kLineGap);
}

FontPtr ChoiceGame::_sized_font(int size) {
  auto found = _font_cache.find(size);
  if (found != _font_cache.end()) return found->second;
  FontPtr font = load_ui_font_like(ui_renderer ? ui_renderer->font_medium : nullptr, size);
  _apply_reuse_to(font);
  _font_cache.emplace(size, font);
  return font;
}

void ChoiceGame::_reset_web_content_blocks() { _web_content_blocks.clear(); }

void ChoiceGame::_add_web_content_block(const Rect& rect, const std::string& text,
                                        const BlockStyle& style) {
  if (!is_web || text.empty()) return;
  _web_content_blocks.push_back(make_content_block(rect, text, style));
}

std::vector<ContentBlock> ChoiceGame::_build_web_content_blocks() const {
  return _web_content_blocks;
}
