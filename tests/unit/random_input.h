// random_input.h: seeded random player input for the long-run tests: random
// keys, presses anywhere (also far outside the surface), finger presses with
// fractions outside 0..1 or NaN, extreme wheel turns, stray event types,
// close requests and host-page values of every kind, the same for a seed on
// every platform.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "choice_engine.h"
#include "fake_host_page.h"
#include "web_host_page.h"

class RandomInput {
 public:
  explicit RandomInput(std::uint64_t seed) : rng_(seed) {}

  std::mt19937_64& rng() { return rng_; }

  // How many events the next frame brings: none in a third of the frames
  // (feedback runs out), otherwise a burst of up to six.
  int burst() { return (rng_() % 3 == 0) ? 0 : static_cast<int>(rng_() % 7); }

  // In a calm game the player neither leaves nor closes the window, so a
  // whole game of twenty levels can get played through.
  SDL_Event event(bool calm) {
    SDL_Event e{};
    const unsigned kind = static_cast<unsigned>(rng_() % 1000);
    if (kind < 450) {
      // Keys the game knows, weighted toward Space/Enter and arrows.
      static const std::array<SDL_Keycode, 12> known = {
          SDLK_SPACE, SDLK_RETURN, SDLK_SPACE, SDLK_RETURN, SDLK_LEFT, SDLK_RIGHT,
          SDLK_UP,    SDLK_DOWN,   SDLK_i,     SDLK_SPACE,  SDLK_DOWN, SDLK_RETURN};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = kind < 6 && !calm ? SDLK_ESCAPE : known[rng_() % known.size()];
      e.key.repeat = (rng_() % 20 == 0) ? 1 : 0;
    } else if (kind < 520) {
      e.type = (rng_() & 1) ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = static_cast<SDL_Keycode>(static_cast<std::uint32_t>(rng_()));
    } else if (kind < 720) {
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.button = (rng_() % 8 == 0) ? static_cast<Uint8>(rng_() % 6) : SDL_BUTTON_LEFT;
      e.button.which = (rng_() % 8 == 0) ? SDL_TOUCH_MOUSEID : 0;
      static const std::array<Sint32, 4> extremes = {std::numeric_limits<Sint32>::min(),
                                                     std::numeric_limits<Sint32>::max(), -1, 0};
      if (rng_() % 50 == 0) {
        e.button.x = extremes[rng_() % extremes.size()];
        e.button.y = extremes[rng_() % extremes.size()];
      } else {
        e.button.x = std::uniform_int_distribution<Sint32>(-2000, 3500)(rng_);
        e.button.y = std::uniform_int_distribution<Sint32>(-2000, 3000)(rng_);
      }
    } else if (kind < 880) {
      e.type = SDL_FINGERDOWN;
      e.tfinger.touchId = static_cast<SDL_TouchID>(rng_() % 4);
      const auto fraction = [this]() -> float {
        switch (rng_() % 12) {
          case 0:
            return std::numeric_limits<float>::quiet_NaN();
          case 1:
            return std::numeric_limits<float>::infinity();
          case 2:
            return -std::numeric_limits<float>::infinity();
          case 3:
            return std::uniform_real_distribution<float>(-1e30f, 1e30f)(rng_);
          default:
            return std::uniform_real_distribution<float>(-0.5f, 1.5f)(rng_);
        }
      };
      e.tfinger.x = fraction();
      e.tfinger.y = fraction();
    } else if (kind < 950) {
      e.type = SDL_MOUSEWHEEL;
      static const std::array<Sint32, 6> turns = {std::numeric_limits<Sint32>::min(),
                                                  std::numeric_limits<Sint32>::max(),
                                                  -1,
                                                  1,
                                                  -1000000,
                                                  1000000};
      e.wheel.y = (rng_() & 1) ? turns[rng_() % turns.size()]
                               : std::uniform_int_distribution<Sint32>(-50, 50)(rng_);
    } else if (kind < 951 && !calm && rng_() % 12 == 0) {
      e.type = SDL_QUIT;
    } else {
      // Event types the game does not handle, including made-up ones.
      static const std::array<Uint32, 6> stray = {SDL_WINDOWEVENT,   SDL_TEXTINPUT,
                                                  SDL_MOUSEMOTION,   SDL_FINGERUP,
                                                  SDL_MOUSEBUTTONUP, SDL_USEREVENT};
      e.type = (rng_() & 1) ? stray[rng_() % stray.size()]
                            : static_cast<Uint32>(rng_() % (SDL_LASTEVENT + 1));
      if (e.type == SDL_QUIT) e.type = SDL_USEREVENT;
    }
    return e;
  }

  // Zero or one page value of any kind, known actions most often.
  std::optional<PageValue> page_value() {
    std::uniform_int_distribution<int> pick(0, 15);
    const int p = pick(rng_);
    static const std::array<const char*, 9> names = {"start", "next",  "restart", "menu",    "stop",
                                                     "",      "START", "menu ",   "\xff\xfe"};
    PageValue value;
    if (p < 9) {
      value.kind = PageValue::Kind::Text;
      value.text = names[static_cast<size_t>(p)];
    } else if (p == 9) {
      value.kind = PageValue::Kind::Number;
      value.number = std::uniform_real_distribution<double>(-1e20, 1e20)(rng_);
    } else if (p == 10) {
      value.kind = PageValue::Kind::Number;
      value.number = std::numeric_limits<double>::quiet_NaN();
    } else if (p == 11) {
      value.kind = PageValue::Kind::Boolean;
      value.boolean = (rng_() & 1) != 0;
    } else if (p == 12) {
      value.kind = PageValue::Kind::Failed;
    } else {
      return std::nullopt;  // nothing this time
    }
    return value;
  }

 private:
  std::mt19937_64 rng_;
};

// The input of one frame of random play, drawn once so that several games can
// be handed exactly the same.
struct RandomFrame {
  std::vector<SDL_Event> events;
  std::optional<PageValue> page_value;  // browser build only
};

inline RandomFrame next_random_frame(RandomInput& input, bool web, bool calm = false) {
  RandomFrame frame;
  for (int i = input.burst(); i > 0; --i) frame.events.push_back(input.event(calm));
  if (web) frame.page_value = input.page_value();
  return frame;
}

// Plays one frame of random input as the frame loop would: the events in
// order (the rest are lost once one closes the game), the page value queued
// for the overlay, then update and draw. False when a close request ended
// the game.
inline bool play_random_frame(ChoiceGame& game, FakeHostPage& page, const RandomFrame& frame) {
  bool running = true;
  for (const SDL_Event& e : frame.events) {
    if (!game.handle_event(e)) {
      running = false;
      break;
    }
  }
  if (frame.page_value) page.pending.push_back(*frame.page_value);
  game.update();
  game.draw();
  return running;
}
