// choice_engine.cpp: construction, the frame loop and event dispatch.
#include "choice_engine.h"

#include <stdexcept>

#include "platform_utils.h"

ChoiceGame::ChoiceGame(ClassConstants class_constants, std::unique_ptr<LevelContent> content,
                       EngineOptions options)
    : constants(class_constants), settings(options.settings.value_or(screen_settings())) {
  prepare_environment();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
  const Uint32 flags = IS_WEB_PLATFORM ? 0 : SDL_WINDOW_RESIZABLE;
  const std::string caption(constants.CAPTION);
  window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, flags);
  if (window == nullptr) throw std::runtime_error(SDL_GetError());
  SDL_SetWindowTitle(window, caption.c_str());
  clock = options.clock ? std::move(options.clock) : std::make_unique<SdlFrameClock>();
  SDL_Surface* window_surface = SDL_GetWindowSurface(window);
  const Uint32 format = window_surface != nullptr ? window_surface->format->format
                                                  : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
  screen =
      SDL_CreateRGBSurfaceWithFormat(0, settings.SCREEN_WIDTH, settings.SCREEN_HEIGHT, 32, format);
  if (screen == nullptr) throw std::runtime_error(SDL_GetError());
  level_manager = std::move(content);
}

ChoiceGame::~ChoiceGame() {
  if (screen != nullptr) SDL_FreeSurface(screen);
  if (window != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_DestroyWindow(window);
}

bool ChoiceGame::handle_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (!handle_event(event)) return false;
  }
  return true;
}

bool ChoiceGame::handle_event(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    _finish_session("stopped");
    return false;
  }
  return true;
}

void ChoiceGame::update() {}

void ChoiceGame::draw() {
  const Color bg = COLORS.BACKGROUND;
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, bg.r, bg.g, bg.b));
  present();
}

void ChoiceGame::present() {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return;
  SDL_BlitSurface(screen, nullptr, target, nullptr);
  SDL_UpdateWindowSurface(window);
}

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

void ChoiceGame::_finish_session(std::string_view) {}
