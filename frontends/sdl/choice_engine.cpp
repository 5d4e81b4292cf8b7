// choice_engine.cpp: construction, the frame loop, the window's events as the
// game's inputs, and drawing a changed frame view through the painter.
#include "choice_engine.h"

#include "desktop_input.h"
#include "media_layer.h"
#include "platform.h"
#include "screen_settings.h"
#include "startup_trace.h"

namespace {
// The window as a game asks for it. The process is prepared for it first:
// the environment must be set before SDL starts.
WindowRequest window_request(const ClassConstants& constants, const ScreenSettings& settings,
                             const EngineOptions& options) {
  prepare_environment();
  WindowRequest request;
  request.caption = std::string(constants.CAPTION);
  request.frame_w = settings.SCREEN_WIDTH;
  request.frame_h = settings.SCREEN_HEIGHT;
  request.resizable = !options.web_build;
  request.fit_to_display =
      !options.web_build && options.fit_window_to_display.value_or(!options.settings.has_value());
  request.draw_in_window = options.draw_in_window.value_or(!options.settings.has_value());
  return request;
}

FlowOptions flow_options(const ClassConstants& constants, const ScreenSettings& settings,
                         bool web_build) {
  FlowOptions options;
  options.screen_width = settings.SCREEN_WIDTH;
  options.screen_height = settings.SCREEN_HEIGHT;
  options.option_columns = constants.OPTION_COLUMNS;
  // The page's toast is shown for at most a second.
  options.feedback_frames = web_build ? std::min(FEEDBACK_DURATION, FPS) : FEEDBACK_DURATION;
  return options;
}
}  // namespace

ChoiceGame::ChoiceGame(ClassConstants class_constants, std::unique_ptr<LevelContent> content,
                       EngineOptions options)
    : constants_(class_constants),
      settings_(options.settings.value_or(screen_settings())),
      is_web_(options.web_build),
      session_logger_(std::string(class_constants.SESSION_NAME), std::move(options.logger)),
      session_(session_logger_),
      window_(window_request(constants_, settings_, options)),
      clock_(options.clock ? std::move(options.clock) : std::make_unique<SdlFrameClock>()),
      reuse_frames_(options.reuse_frames),
      flow_(flow_options(constants_, settings_, is_web_), std::move(content), session_) {
  trace_startup("flow ready");
  ui_renderer_ = std::make_unique<UIRenderer>(screen(), flow_.language_manager(), settings_);
  drawer_ = std::make_unique<FrameDrawer>(*ui_renderer_, settings_, reuse_frames_);
  if (is_web_) {
    auto collector = std::make_unique<PageTextCollector>(screen());
    page_texts_ = collector.get();
    painter_ = std::move(collector);
  } else {
    painter_ = std::make_unique<SurfacePainter>(screen());
  }
  trace_startup("fonts opened, game built");
}

void ChoiceGame::set_player_gate(PlayerGate gate) {
  if (!gate) {
    flow_.set_start_guard(nullptr);
    return;
  }
  flow_.set_start_guard([this, gate = std::move(gate)] {
    const std::optional<PlayerPick> pick = gate();
    if (!pick) return false;
    session_.choose(pick->key);
    // The browser's page shows the name in its own top bar, so the canvas
    // texts (and the state record made from them) stay as a guest's.
    flow_.set_player_look(pick->key && !is_web_ ? pick->name : std::string(),
                          pick->key && pick->clear_colours);
    return true;
  });
}

ChoiceGame::~ChoiceGame() {
  // The session's last rows are written while the window is still there:
  // the game ends as one piece, and nothing of SDL's is left half torn
  // down while the disk is slow.
  session_logger_.flush();
  // The fonts go before the window that SDL's shut-down may already have taken.
  drawer_.reset();
  ui_renderer_.reset();
}

// ---------------------------------------------------------------- frame loop

void ChoiceGame::run() {
  bool running = true;
  while (running) {
    running = handle_events();
    update();
    draw();
    if (running && still()) {
      clock_->wait_for_event();
    } else {
      clock_->tick(FPS);
    }
  }
  stop_media_layer();
}

bool ChoiceGame::still() const {
  if (front_ && front_->shown()) return !front_->animating() && !frame_invalid_;
  return reuse_frames_ && !frame_invalid_ && last_frame_ && flow_.waits_for_input();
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
  if (front_ && front_->take_event(event, input)) {
    // Whatever the screen drew last is no longer the game's frame.
    last_frame_.reset();
    return true;
  }
  return !input || apply(*input);
}

std::optional<GameInput> ChoiceGame::input_from_event(const SDL_Event& event) const {
  WindowGeometry geometry;
  window_.size(geometry.window_w, geometry.window_h);
  geometry.box = fit_letterbox(screen()->w, screen()->h, geometry.window_w, geometry.window_h);
  if (page_canvas_) geometry.page_canvas = page_canvas_();
  return game_input_from(event, geometry);
}

void ChoiceGame::update() {
  if (front_) front_->tick();
  const auto own = [this] { flow_.tick(); };
  if (update_wrapper_) {
    update_wrapper_(*this, own);
  } else {
    own();
  }
}

// ------------------------------------------------------------------- drawing

void ChoiceGame::draw() {
  if (front_ && front_->shown()) {
    std::pair<int, int> window_size;
    window_.size(window_size.first, window_size.second);
    if (front_->draw(screen(), *ui_renderer_, frame_invalid_ || !reuse_frames_)) {
      frames_drawn_ += 1;
      present();
    } else {
      frames_skipped_ += 1;
    }
    frame_invalid_ = false;
    last_frame_.reset();  // the game's frame is drawn again once the screen closes
    return;
  }
  FrameView view = flow_.view();
  if (reuse_frames_) {
    std::pair<int, int> window_size;
    window_.size(window_size.first, window_size.second);
    if (!frame_invalid_ && last_frame_ && last_frame_->first == view &&
        last_frame_->second == window_size) {
      // The frame on display is what this one would draw: nothing to do.
      frames_skipped_ += 1;
      return;
    }
    last_frame_.emplace(view, window_size);
    frame_invalid_ = false;
  }
  frames_drawn_ += 1;
  const auto own = [this, &view] {
    drawer_->draw(view, *painter_);
    if (frames_drawn_ == 1) trace_startup("first frame drawn");
    present();
    if (frames_drawn_ == 1) trace_startup("first frame presented");
  };
  if (draw_wrapper_) {
    draw_wrapper_(*this, own);
  } else {
    own();
  }
}

std::vector<ContentBlock> ChoiceGame::_build_web_content_blocks() const {
  return page_texts_ != nullptr ? page_texts_->blocks() : std::vector<ContentBlock>{};
}

void ChoiceGame::_reset_web_content_blocks() {
  if (page_texts_ != nullptr) page_texts_->clear();
}
