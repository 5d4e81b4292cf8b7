// choice_engine.h: the family's engine object, ChoiceGame: the game's state
// machine (ChoiceFlow) shown in an SDL window and drawn through a painter.
// Each frame it takes the window's events as the game's inputs, lets one
// frame pass, and draws the frame view when it changed; the entries drive
// those three steps (the desktop's own loop is run()). A member of the family
// is a subclass that supplies its content and constants (game.h).
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "choice_flow.h"
#include "constants.h"
#include "content_blocks.h"
#include "frame_clock.h"
#include "frame_drawer.h"
#include "frame_view.h"
#include "game_input.h"
#include "game_window.h"
#include "level_content.h"
#include "painter.h"
#include "platform.h"
#include "player_sessions.h"
#include "pointer_mapping.h"
#include "shared_session_logger.h"
#include "ui.h"

// The browser overlay's bridge and frame capture (web_dom_overlay.h).
struct WebOverlayState;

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
  // Draw the frame straight into the window's own pixels while the window
  // has the frame's size, rather than into a frame of its own copied into
  // the window at each present. Default: when the settings were measured
  // from the display (no `settings` given), in the browser build too, where
  // it spares a slow tablet's start a 5 MB buffer and every present a copy.
  std::optional<bool> draw_in_window;
  // Behave as the browser build does (text blocks instead of painted texts,
  // feedback capped at FPS, fixed window). Default: true only in that build.
  bool web_build = IS_WEB_PLATFORM;
  // Reuse work between frames: rendered text images, fitted prompt sizes,
  // and no drawing or presenting of a frame identical to the last one. Off
  // only to compare against frames drawn from scratch.
  bool reuse_frames = true;
};

// A screen the desktop shows in place of the game's own for a while (who
// plays, the records, the caregivers' area). It sees every event first.
class FrontScreen {
 public:
  virtual ~FrontScreen() = default;
  // An event before the game sees it: true when the screen took it. A
  // window's close request is never taken: the game closes.
  virtual bool take_event(const SDL_Event& event, const std::optional<GameInput>& input) = 0;
  // Whether it is shown now, in place of the game's frame.
  virtual bool shown() const = 0;
  // Whether it changes without an input (a held button filling up).
  virtual bool animating() const = 0;
  // One frame passes.
  virtual void tick() = 0;
  // Draws it on the frame when its picture changed (or `force`): whether it drew.
  virtual bool draw(SDL_Surface* frame, UIRenderer& ui, bool force) = 0;
};

// Who plays a game about to start on a shared device.
struct PlayerPick {
  std::optional<std::string> key;  // nothing for a guest
  std::string name;                // shown during play; empty for a guest
  bool clear_colours = false;      // the clearer palette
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
  // shut down. Frames are paced by the clock while anything on screen
  // counts down; otherwise the loop sleeps until the next event.
  void run();
  // Whether the frame on display stays right until the next input: it was
  // drawn from the current view and nothing counts down.
  bool still() const;

  // Hooks the browser overlay installs around the game's own update and
  // draw; each receives the game's own operation and must call it once. A
  // new hook replaces the old one: whoever installs it keeps the old one
  // running inside it when both should run.
  using FrameWrapper = std::function<void(ChoiceGame&, const std::function<void()>& own)>;
  const FrameWrapper& update_wrapper() const { return update_wrapper_; }
  const FrameWrapper& draw_wrapper() const { return draw_wrapper_; }
  void set_update_wrapper(FrameWrapper wrapper) { update_wrapper_ = std::move(wrapper); }
  void set_draw_wrapper(FrameWrapper wrapper) { draw_wrapper_ = std::move(wrapper); }
  // The browser overlay's state, set by apply_web_dom_overlay in the browser
  // build; empty on the desktop.
  const std::shared_ptr<WebOverlayState>& web_overlay() const { return web_overlay_; }
  void set_web_overlay(std::shared_ptr<WebOverlayState> overlay) {
    web_overlay_ = std::move(overlay);
  }
  // In the browser build, the host page's canvas metrics, asked at each
  // pointer event (the web front end sets it).
  using PageCanvasQuery = std::function<std::optional<CanvasMetrics>()>;
  void set_page_canvas(PageCanvasQuery query) { page_canvas_ = std::move(query); }

  // One input event as the frame loop hands it over; false for a close request.
  bool handle_event(const SDL_Event& event);
  // What an SDL event means to the game, if anything: keys, presses mapped
  // from the window to the frame, the wheel, the close request.
  std::optional<GameInput> input_from_event(const SDL_Event& event) const;
  // Every transition the player can cause goes through here, whichever
  // device or page button caused it; false once the game is to close.
  bool apply(const GameInput& input) { return flow_.apply(input); }
  bool apply_page_action(std::string_view action) { return flow_.apply_page_action(action); }
  void start_level(int level_index) { flow_.start_level(level_index); }

  // The game's state machine, and what the next frame will show.
  ChoiceFlow& flow() { return flow_; }
  const ChoiceFlow& flow() const { return flow_; }
  FrameView frame_view() const { return flow_.view(); }

  // Presents the frame in the window, scaled to fit when the window was resized.
  void present() { window_.present(); }
  // Makes the next draw() draw and present even if nothing changed, e.g.
  // after the window's contents were lost.
  void invalidate_frame() { frame_invalid_ = true; }
  // How many draw() calls drew a frame, and how many found nothing changed.
  long long frames_drawn() const { return frames_drawn_; }
  long long frames_skipped() const { return frames_skipped_; }
  // Where the frame stands in the window now.
  Letterbox current_letterbox() const { return window_.letterbox(); }

  // The question view's texts of the last frame, as the host page's blocks
  // (the browser build; empty on the desktop).
  std::vector<ContentBlock> _build_web_content_blocks() const;
  void _reset_web_content_blocks();
  FrameDrawer& drawer() { return *drawer_; }

  const ClassConstants& constants() const { return constants_; }
  const ScreenSettings& settings() const { return settings_; }
  // Whether the game behaves as the browser build does (EngineOptions::web_build).
  bool is_web() const { return is_web_; }
  // Whether work is reused between frames (EngineOptions::reuse_frames).
  bool reuse_frames() const { return reuse_frames_; }
  SDL_Window* window() const { return window_.window(); }
  // The frame, SCREEN_WIDTH x SCREEN_HEIGHT. The same surface for the game's
  // whole life, even when its pixels move out of the window.
  SDL_Surface* screen() const { return window_.frame(); }
  FrameClock& clock() { return *clock_; }
  UIRenderer& ui_renderer() { return *ui_renderer_; }
  // The guest's session log (the only one of a device without players).
  const SessionLogger& session_logger() const { return session_logger_; }
  SessionLogger& session_logger() { return session_logger_; }
  // Who plays: each player's sessions go to their own log.
  PlayerSessions& player_sessions() { return session_; }
  // Asked whenever a new game is about to start from the menu (by any key,
  // press or page button): who plays it, or nothing to hold the start while
  // the front end asks who plays (it then starts the game itself). Without
  // a gate every game is a guest's, as on a device without players.
  using PlayerGate = std::function<std::optional<PlayerPick>()>;
  void set_player_gate(PlayerGate gate);
  // The desktop's screens of a shared device, shown in place of the game's
  // own while open (none by default).
  void set_front_screen(std::shared_ptr<FrontScreen> screen) { front_ = std::move(screen); }

 private:
  // Built top to bottom, each from those above it, and torn down in reverse:
  // the overlay's hooks outlive everything they may reach.
  FrameWrapper update_wrapper_;
  FrameWrapper draw_wrapper_;
  std::shared_ptr<WebOverlayState> web_overlay_;
  PageCanvasQuery page_canvas_;
  std::shared_ptr<FrontScreen> front_;
  long long frames_drawn_ = 0;
  long long frames_skipped_ = 0;
  const ClassConstants constants_;
  const ScreenSettings settings_;
  const bool is_web_;
  SessionLogger session_logger_;
  PlayerSessions session_;
  GameWindow window_;
  std::unique_ptr<FrameClock> clock_;
  std::unique_ptr<UIRenderer> ui_renderer_;
  const bool reuse_frames_;
  ChoiceFlow flow_;
  std::unique_ptr<FrameDrawer> drawer_;
  std::unique_ptr<Painter> painter_;
  PageTextCollector* page_texts_ = nullptr;  // the painter, in the browser build
  // What the frame on display was drawn from, with the window's size then.
  std::optional<std::pair<FrameView, std::pair<int, int>>> last_frame_;
  bool frame_invalid_ = true;
};
