// desktop_input.cpp: SDL events to the game's inputs (see desktop_input.h).
#include "desktop_input.h"

namespace {

std::optional<GameInput> key_input(SDL_Keycode key) {
  switch (key) {
    case SDLK_i:
      return GameInput::guide();
    case SDLK_ESCAPE:
      return GameInput::back();
    case SDLK_LEFT:
      return GameInput::move_focus(FocusDirection::Left);
    case SDLK_RIGHT:
      return GameInput::move_focus(FocusDirection::Right);
    case SDLK_UP:
      return GameInput::move_focus(FocusDirection::Up);
    case SDLK_DOWN:
      return GameInput::move_focus(FocusDirection::Down);
    case SDLK_SPACE:
    case SDLK_RETURN:
      return GameInput::confirm();
    default:
      return std::nullopt;
  }
}

std::optional<GameInput> press_input(const PointerEvent& pointer, const WindowGeometry& window) {
  if (auto pos = get_touch_pos_with_metrics(pointer, window.box.frame_w, window.box.frame_h,
                                            window.page_canvas)) {
    return GameInput::press_at(*pos);
  }
  return std::nullopt;
}

}  // namespace

std::optional<GameInput> game_input_from(const SDL_Event& event, const WindowGeometry& window) {
  switch (event.type) {
    case SDL_QUIT:
      return GameInput::close();
    case SDL_KEYDOWN:
      // A held key is one press: SDL's auto-repeat would otherwise let a
      // Space held past the study phase pick the focused option unasked.
      if (event.key.repeat != 0) return std::nullopt;
      return key_input(event.key.keysym.sym);
    case SDL_MOUSEBUTTONDOWN: {
      // SDL reports a touch twice: as a finger press and as a mouse press it
      // synthesises for the same touch. The finger press is the one handled,
      // so one tap is one press.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
        return std::nullopt;
      }
      PointerEvent pointer;
      pointer.pos = window.box.to_frame({event.button.x, event.button.y});
      return press_input(pointer, window);
    }
    case SDL_FINGERDOWN: {
      // A laptop trackpad (macOS) reports its touches as fingers too, placed
      // on the pad rather than on the screen; its clicks come as mouse presses.
      const SDL_TouchDeviceType device = SDL_GetTouchDeviceType(event.tfinger.touchId);
      if (device == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE ||
          device == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
        return std::nullopt;
      }
      PointerEvent pointer;
      pointer.x = window.box.frame_fraction_x(event.tfinger.x, window.window_w);
      pointer.y = window.box.frame_fraction_y(event.tfinger.y, window.window_h);
      return press_input(pointer, window);
    }
    case SDL_MOUSEWHEEL:
      return GameInput::scroll_by(event.wheel.y);
    default:
      return std::nullopt;
  }
}
