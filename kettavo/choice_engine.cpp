// choice_engine.cpp: construction, the frame loop, input events and the game
// flow (levels, trials, answers, feedback) with the session hooks.
#include "choice_engine.h"

#include <algorithm>
#include <stdexcept>

#include "board_layout.h"
#include "desktop_input.h"
#include "keyboard_nav.h"
#include "language.h"
#include "pointer_mapping.h"

namespace {
// Far beyond the guide's last line; keeps the renderer's arithmetic in range.
constexpr long long kMaxScrollOffset = 10'000'000;

// The focus rule speaks in arrow keys; the game speaks in directions.
SDL_Keycode arrow_key_for(FocusDirection direction) {
  switch (direction) {
    case FocusDirection::Left:
      return SDLK_LEFT;
    case FocusDirection::Right:
      return SDLK_RIGHT;
    case FocusDirection::Up:
      return SDLK_UP;
    case FocusDirection::Down:
      return SDLK_DOWN;
  }
  return SDLK_DOWN;
}
}  // namespace

ChoiceGame::ChoiceGame(ClassConstants class_constants, std::unique_ptr<LevelContent> content,
                       EngineOptions options)
    : constants(class_constants),
      settings(options.settings.value_or(screen_settings())),
      is_web(options.web_build),
      session_logger(std::string(class_constants.SESSION_NAME), std::move(options.logger)),
      reuse_frames(options.reuse_frames) {
  // Construction order: environment, SDL, window, caption, clock, the rest.
  prepare_environment();
  if (!IS_WEB_PLATFORM) {
    // The frame is drawn in software and only copied into the window. Left
    // to itself SDL would put an OpenGL renderer behind the window surface
    // for that copy, loading the whole GL stack (with a software rasteriser
    // on machines without a GPU driver): some 90 MB more memory, a slower
    // start and a costly present. The environment variable still decides
    // when set.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
  const Uint32 flags = is_web ? 0 : SDL_WINDOW_RESIZABLE;
  const std::string caption(constants.CAPTION);
  // The size rule may give a frame taller than a small display (740 pixels
  // on a 720-pixel one), and a taskbar and title bar take more. The window
  // then opens smaller, in the usable area, and the frame is presented
  // scaled to fit as after a resize; presses map back through the same fit.
  Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
             settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT};
  std::optional<Rect> usable;
  SDL_Rect bounds{};
  if (!is_web && options.fit_window_to_display.value_or(!options.settings.has_value()) &&
      SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
    usable = Rect{bounds.x, bounds.y, bounds.w, bounds.h};
    place = place_window(settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, *usable, {});
  }
  window = SDL_CreateWindow(caption.c_str(), place.x, place.y, place.w, place.h, flags);
  if (window == nullptr) throw std::runtime_error(SDL_GetError());
  if (usable) _fit_window_with_decorations(*usable);
  SDL_SetWindowTitle(window, caption.c_str());
  clock = options.clock ? std::move(options.clock) : std::make_unique<SdlFrameClock>();

  // The frame is drawn off-screen in the window's pixel format, then
  // presented (scaled when the window was resized).
  SDL_Surface* window_surface = SDL_GetWindowSurface(window);
  const Uint32 format = window_surface != nullptr ? window_surface->format->format
                                                  : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
  screen =
      SDL_CreateRGBSurfaceWithFormat(0, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, 32, format);
  if (screen == nullptr) throw std::runtime_error(SDL_GetError());

  level_manager = std::move(content);
  if (!level_manager) throw std::invalid_argument("a game needs its content");
  ui_renderer = std::make_unique<UIRenderer>(screen, language_manager, settings);
  for (const FontPtr& font :
       {ui_renderer->font_large, ui_renderer->font_medium, ui_renderer->font_small}) {
    _apply_reuse_to(font);
  }
}

void ChoiceGame::_fit_window_with_decorations(const Rect& usable) {
  // The decorations are known once the window is shown, and only from some
  // window managers (none under a bare X server); unknown counts as none.
  WindowBorders borders;
  if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom,
                               &borders.right) != 0) {
    borders = {};
  }
  Rect now;
  SDL_GetWindowPosition(window, &now.x, &now.y);
  SDL_GetWindowSize(window, &now.w, &now.h);
  const bool inside = now.x - borders.left >= usable.x && now.y - borders.top >= usable.y &&
                      now.right() + borders.right <= usable.right() &&
                      now.bottom() + borders.bottom <= usable.bottom();
  if (inside) return;  // wherever the window manager put it
  const Rect fitted = place_window(settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, usable, borders);
  if (fitted.w != now.w || fitted.h != now.h) SDL_SetWindowSize(window, fitted.w, fitted.h);
  SDL_SetWindowPosition(window, fitted.x, fitted.y);
}

void ChoiceGame::_apply_reuse_to(const FontPtr& font) const {
  if (font && !reuse_frames) font->set_image_cache_budget(0);
}

ChoiceGame::~ChoiceGame() {
  ui_renderer.reset();
  _font_cache.clear();
  if (screen != nullptr) SDL_FreeSurface(screen);
  if (window != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_DestroyWindow(window);
}

// ---------------------------------------------------------------- frame loop

void ChoiceGame::run() {
  bool running = true;
  while (running) {
    running = handle_events();
    update();
    draw();
    clock->tick(FPS);
  }
  SDL_Quit();
}

bool ChoiceGame::handle_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (!handle_event(event)) return false;
  }
  return true;
}

bool ChoiceGame::handle_event(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT) {
    // Exposed, resized, restored, shown...: the window's contents may be
    // gone or stretched, so the next frame is presented whatever changed.
    invalidate_frame();
    return true;
  }
  const std::optional<GameInput> input = input_from_event(event);
  return !input || apply(*input);
}

std::optional<GameInput> ChoiceGame::input_from_event(const SDL_Event& event) const {
  WindowGeometry geometry;
  SDL_GetWindowSize(window, &geometry.window_w, &geometry.window_h);
  geometry.box = fit_letterbox(screen->w, screen->h, geometry.window_w, geometry.window_h);
  if constexpr (IS_WEB_PLATFORM) geometry.page_canvas = get_web_canvas_metrics();
  return game_input_from(event, geometry);
}

bool ChoiceGame::apply(const GameInput& input) {
  using Kind = GameInput::Kind;
  const bool choosing = state == GAME_STATES.PLAYING && !study_phase && !level_study_active();
  switch (input.kind) {
    case Kind::Close:
      _finish_session("stopped");
      return false;
    case Kind::Guide:
      if (state == GAME_STATES.MENU) state = GAME_STATES.LICENSE;
      return true;
    case Kind::Back:
      if (state == GAME_STATES.LICENSE) {
        state = GAME_STATES.MENU;
      } else if (state == GAME_STATES.PLAYING || state == GAME_STATES.FEEDBACK) {
        _finish_session("stopped");
        feedback_timer = 0;
        feedback_text.clear();
        state = GAME_STATES.MENU;
      }
      return true;
    case Kind::MoveFocus:
      if (choosing) {
        keyboard_focus_index =
            move_rect_focus(option_rects, keyboard_focus_index, arrow_key_for(input.direction));
      }
      return true;
    case Kind::Confirm:
      if (state == GAME_STATES.MENU) {
        _start_new_game();
      } else if (state == GAME_STATES.PLAYING) {
        if (!_end_study_step()) _handle_choice(keyboard_focus_index);
      } else if (state == GAME_STATES.LEVEL_COMPLETE) {
        _go_next_level();
      } else if (state == GAME_STATES.GAME_COMPLETE) {
        state = GAME_STATES.MENU;
      }
      return true;
    case Kind::PressAt:
      _pointer_pressed(input.point);
      return true;
    case Kind::Scroll:
      if (state == GAME_STATES.LICENSE) {
        const long long next = static_cast<long long>(license_scroll_offset) - input.scroll;
        license_scroll_offset = static_cast<int>(std::clamp(next, 0LL, kMaxScrollOffset));
      }
      return true;
    case Kind::PageAction:
      apply_page_action(input.action);
      return true;
  }
  return true;
}

bool ChoiceGame::apply_page_action(std::string_view action) {
  // The page's buttons: each acts only on the screen that shows it. Unlike
  // Space and Escape, leaving for a game or the menu from a page button also
  // clears the guide's scroll position and the texts of the screen left.
  const auto clear_screen_texts = [this] {
    license_scroll_offset = 0;
    summary_lines.clear();
    feedback_text.clear();
    feedback_timer = 0;
  };
  if (action == "start" && state == GAME_STATES.MENU) {
    total_score = 0;
    total_trials = 0;
    clear_screen_texts();
    start_level(0);
  } else if (action == "next" && state == GAME_STATES.LEVEL_COMPLETE) {
    if (level_manager->is_last_level()) {
      state = GAME_STATES.GAME_COMPLETE;
      _finish_session("completed");
    } else {
      _go_next_level();
    }
  } else if (action == "menu" &&
             (state == GAME_STATES.LEVEL_COMPLETE || state == GAME_STATES.GAME_COMPLETE ||
              state == GAME_STATES.LICENSE)) {
    if (state != GAME_STATES.GAME_COMPLETE) _finish_session("stopped");
    clear_screen_texts();
    state = GAME_STATES.MENU;
  } else {
    return false;
  }
  return true;
}

void ChoiceGame::update() {
  const auto own = [this] {
    if (feedback_timer > 0) {
      feedback_timer -= 1;
      if (feedback_timer == 0 && state == GAME_STATES.FEEDBACK) _advance_after_feedback();
    }
  };
  if (update_wrapper) {
    update_wrapper(*this, own);
  } else {
    own();
  }
}

// ---------------------------------------------------------------------- flow

bool ChoiceGame::level_study_active() const {
  return !study_screens.empty() && study_index < static_cast<int>(study_screens.size());
}

void ChoiceGame::_start_new_game() {
  total_score = 0;
  total_trials = 0;
  start_level(0);
}

void ChoiceGame::start_level(int level_index) {
  _ensure_session_started();
  level_manager->start_level(level_index);
  const std::vector<StudyScreen>* screens = level_manager->get_study_screens();
  study_screens = screens != nullptr ? *screens : std::vector<StudyScreen>{};
  study_index = 0;
  _prepare_trial();
}

void ChoiceGame::_go_next_level() {
  level_manager->next_level();
  start_level(level_manager->get_current_level());
}

void ChoiceGame::_prepare_trial() {
  const Trial* trial = level_manager->get_current_trial();
  const int option_count = trial != nullptr ? static_cast<int>(trial->options.size()) : 0;
  const int prompt_lines = trial != nullptr ? count_prompt_lines(trial->prompt) : 1;
  BoardLayout layout = compute_board_layout(settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT,
                                            option_count, constants.OPTION_COLUMNS, prompt_lines);
  board_rect = layout.board_rect;
  prompt_rect = layout.prompt_rect;
  option_rects = std::move(layout.option_rects);
  keyboard_focus_index = 0;
  pending_advance = false;
  study_phase = trial != nullptr && !trial->study_text.empty();
  state = GAME_STATES.PLAYING;
}

void ChoiceGame::_advance_study() { study_index += 1; }

bool ChoiceGame::_end_study_step() {
  if (level_study_active()) {
    _advance_study();
    return true;
  }
  if (study_phase) {
    study_phase = false;  // the options appear; this press answers nothing
    return true;
  }
  return false;
}

void ChoiceGame::_handle_choice(int option_index) {
  if (state != GAME_STATES.PLAYING || study_phase || level_study_active()) return;
  if (option_index < 0 || option_index >= static_cast<int>(option_rects.size())) return;
  const bool correct = level_manager->check_answer(option_index);
  total_trials += 1;
  if (correct) {
    total_score += 1;
    session_logger.increment("correct_actions");
    _set_feedback("correct", COLORS.SUCCESS);
  } else {
    session_logger.increment("wrong_actions");
    _set_feedback("wrong", COLORS.ERROR);
  }
  session_logger.set_metric("score", total_score);
  pending_advance = true;
  state = GAME_STATES.FEEDBACK;
}

void ChoiceGame::_set_feedback(std::string_view message_key, Color color) {
  feedback_text = language_manager.get_text(message_key);
  feedback_color = color;
  feedback_timer = is_web ? std::min(FEEDBACK_DURATION, FPS) : FEEDBACK_DURATION;
}

void ChoiceGame::_advance_after_feedback() {
  if (!pending_advance) {
    state = GAME_STATES.PLAYING;
    return;
  }
  if (level_manager->next_trial()) {
    _prepare_trial();
    return;
  }
  const LevelInfo info = level_manager->get_level_info();
  summary_lines = {std::string(fixed_text("summary_level_score")) + std::to_string(info.score) +
                   " / " + std::to_string(info.total_questions)};
  if (level_manager->is_last_level()) {
    state = GAME_STATES.GAME_COMPLETE;
    _finish_session("completed");
  } else {
    state = GAME_STATES.LEVEL_COMPLETE;
  }
}

void ChoiceGame::_pointer_pressed(Point pointer_pos) {
  if (state == GAME_STATES.MENU) {
    _start_new_game();
  } else if (state == GAME_STATES.PLAYING) {
    if (!_end_study_step()) {
      for (size_t i = 0; i < option_rects.size(); ++i) {
        if (option_rects[i].contains(pointer_pos)) {
          _handle_choice(static_cast<int>(i));
          break;
        }
      }
    }
  } else if (state == GAME_STATES.LEVEL_COMPLETE) {
    _go_next_level();
  } else if (state == GAME_STATES.GAME_COMPLETE || state == GAME_STATES.LICENSE) {
    state = GAME_STATES.MENU;
  }
}

void ChoiceGame::_ensure_session_started() {
  if (session_active) return;
  session_logger.start(language_manager.get_current_language());
  session_active = true;
}

void ChoiceGame::_finish_session(std::string_view status) {
  if (!session_active) return;
  session_logger.finish(status);
  session_active = false;
}
