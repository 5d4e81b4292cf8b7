// choice_engine.h: the family's generic multiple-choice engine. A ChoiceGame
// shows a question, lets the player pick one of its options, gives timed
// feedback and moves on through levels; the questions come from a
// LevelContent, so every member of the family runs on this engine unchanged.
// The entry builds a subclass and drives handle_events, update and draw once
// per frame. Flow and input: choice_engine.cpp; drawing:
// choice_engine_draw.cpp; pictures and level study screens:
// choice_engine_pictures.cpp.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "constants.h"
#include "content_blocks.h"
#include "font.h"
#include "frame_clock.h"
#include "frame_signature.h"
#include "game_input.h"
#include "language.h"
#include "letterbox.h"
#include "level_content.h"
#include "platform.h"
#include "shared_session_logger.h"
#include "ui.h"

// The browser overlay's bridge and frame capture (web_dom_overlay.h).
struct WebOverlayState;

// The three per-game constants a subclass overrides.
struct ClassConstants {
  std::string_view CAPTION = "인지 훈련";
  std::string_view SESSION_NAME = "choice_game";
  int OPTION_COLUMNS = 2;
};

// What tests and benchmarks may choose instead of the defaults.
struct EngineOptions {
  std::optional<ScreenSettings> settings;  // default: the process-wide settings
  std::unique_ptr<FrameClock> clock;       // default: a sleeping SDL clock
  SessionLoggerOptions logger;             // default: the family's log folder
  // Open the window no larger than the display's usable area: the frame
  // keeps its size and layout and is presented scaled down (letterboxed)
  // where the screen has no room for it. Default: on the desktop when the
  // settings were measured from the display (no `settings` given).
  std::optional<bool> fit_window_to_display;
  // Behave as the browser build does (text blocks instead of painted texts,
  // feedback capped at FPS, fixed window). Default: true only in that build.
  bool web_build = IS_WEB_PLATFORM;
  // Reuse work between frames: rendered text images, fitted prompt sizes,
  // and no drawing or presenting of a frame identical to the last one. Off
  // only to compare against frames drawn from scratch.
  bool reuse_frames = true;
};

class ChoiceGame {
 public:
  ChoiceGame(ClassConstants constants, std::unique_ptr<LevelContent> content,
             EngineOptions options = {});
  virtual ~ChoiceGame();
  ChoiceGame(const ChoiceGame&) = delete;
  ChoiceGame& operator=(const ChoiceGame&) = delete;

  // The three frame operations, once each per frame in this order.
  bool handle_events();
  void update();
  void draw();
  // The desktop frame loop; returns after the window-close request, with SDL
  // shut down.
  void run();

  // Hooks the browser overlay installs around the game's own update and
  // draw; each receives the game's own operation and must call it once.
  using FrameWrapper = std::function<void(ChoiceGame&, const std::function<void()>& own)>;
  FrameWrapper update_wrapper;
  FrameWrapper draw_wrapper;
  // Set by apply_web_dom_overlay in the browser build; empty on the desktop.
  std::shared_ptr<WebOverlayState> web_overlay;

  // Flow.
  void start_level(int level_index);
  bool level_study_active() const;
  void _start_new_game();
  void _go_next_level();
  void _prepare_trial();
  void _advance_study();
  // A press while a level study screen or the trial's study panel is shown
  // moves on from it; false when the player is choosing.
  bool _end_study_step();
  void _handle_choice(int option_index);
  void _set_feedback(std::string_view message_key, Color color);
  void _advance_after_feedback();
  void _pointer_pressed(Point pointer_pos);
  void _ensure_session_started();
  void _finish_session(std::string_view status);
  // One input event as the frame loop hands it over; false for a close request.
  bool handle_event(const SDL_Event& event);
  // What an SDL event means to the game, if anything: keys, presses mapped
  // from the window to the frame, the wheel, the close request.
  std::optional<GameInput> input_from_event(const SDL_Event& event) const;
  // Every transition the player can cause goes through here, whichever
  // device or page button caused it; false once the game is to close.
  bool apply(const GameInput& input);
  // A host page button by its action name; true when this screen takes it
  // (a name it does not know, or a button of another screen, changes nothing).
  bool apply_page_action(std::string_view action);

  // Drawing.
  void _draw_gameplay();
  void _draw_fitted_text(const Rect& rect, const std::string& text);
  void _draw_study_panel(const Trial& trial);
  void _draw_center_text(const Rect& rect, const std::string& text, const Font& font, int font_size,
                         int weight = 800);
  FontPtr _sized_font(int size);
  // Turns the font's kept text images off when frames are not reused.
  void _apply_reuse_to(const FontPtr& font) const;
  void _reset_web_content_blocks();
  void _add_web_content_block(const Rect& rect, const std::string& text, const BlockStyle& style);
  std::vector<ContentBlock> _build_web_content_blocks() const;
  // The size the prompt fitting settles on for a text in a rectangle.
  int _fitted_text_size(const Rect& rect, const std::string& text);
  // The fitting itself: the largest size from medium down whose wrapped
  // lines fit the rectangle's height.
  int _fit_text_size(const Rect& rect, const std::string& text);

  // Pictures and level study screens.
  void _draw_image_row(const Rect& board, const std::vector<std::string>& images);
  void _draw_study_screen();
  void _draw_question_pictures(const Trial& trial);
  void _draw_picture_option(const Rect& rect, const std::string& file_name);

  // Presents the frame in the window, scaled to fit when the window was resized.
  void present();
  // Makes the next draw() draw and present even if nothing changed, e.g.
  // after the window's contents were lost.
  void invalidate_frame() { _frame_invalid = true; }
  // What the next frame would be drawn from.
  FrameSignature _frame_signature() const;
  // How many draw() calls drew a frame, and how many found nothing changed.
  long long frames_drawn = 0;
  long long frames_skipped = 0;
  // Where the frame stands in the window now.
  Letterbox current_letterbox() const;
  // Shrinks and moves the just-opened window so that it and its decorations
  // lie inside the usable area, once the window manager has told their size.
  void _fit_window_with_decorations(const Rect& usable);

  const ClassConstants constants;
  const ScreenSettings settings;
  const bool is_web;

  SDL_Window* window = nullptr;
  SDL_Surface* screen = nullptr;  // the frame, SCREEN_WIDTH x SCREEN_HEIGHT
  std::unique_ptr<FrameClock> clock;
  LanguageManager language_manager;
  std::unique_ptr<LevelContent> level_manager;
  std::unique_ptr<UIRenderer> ui_renderer;
  GameState state = GAME_STATES.MENU;
  int feedback_timer = 0;
  std::string feedback_text;
  Color feedback_color = COLORS.SUCCESS;
  std::vector<Rect> option_rects;
  int keyboard_focus_index = 0;
  std::map<int, FontPtr> _font_cache;
  // Fitted prompt sizes by (rectangle, text); cleared when it grows large.
  std::map<std::string, int> _fitted_size_cache;
  std::vector<std::string> summary_lines;
  int license_scroll_offset = 0;  // never below 0; capped far past the last line
  int total_score = 0;
  int total_trials = 0;
  bool pending_advance = false;
  bool study_phase = false;
  std::vector<StudyScreen> study_screens;
  int study_index = 0;
  SessionLogger session_logger;
  bool session_active = false;
  std::vector<ContentBlock> _web_content_blocks;
  Rect board_rect;
  Rect prompt_rect;
  const bool reuse_frames;

 private:
  std::optional<FrameSignature> _last_frame;
  bool _frame_invalid = true;
};
