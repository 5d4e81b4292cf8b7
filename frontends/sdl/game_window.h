// game_window.h: the SDL window a game is shown in, with its frame: the
// frame is drawn off-screen at the settings' size and presented in the
// window, scaled to fit (letterboxed) when the window's size differs. In the
// browser build the window is the page's canvas.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "constants.h"
#include "letterbox.h"

struct WindowRequest {
  std::string caption;
  int frame_w = 1440;
  int frame_h = 900;
  bool resizable = true;
  // Open no larger than the display's usable area (the frame is then
  // presented scaled down).
  bool fit_to_display = false;
  // Let the frame use the window surface's pixels while the window has the
  // frame's size (see GameWindow::frame).
  bool draw_in_window = false;
};

class GameWindow {
 public:
  // Starts SDL's video, opens the window and makes the frame; throws with
  // SDL's message when any of it fails.
  explicit GameWindow(const WindowRequest& request);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  SDL_Window* window() const { return window_; }
  // The frame, in the window's pixel format. With draw_in_window its pixels
  // are the window surface's until that surface is replaced (the window was
  // resized): a present then shows them without copying them.
  SDL_Surface* frame() const { return frame_; }
  // The window's size now, in window pixels.
  void size(int& w, int& h) const;
  // Where the frame stands in the window now.
  Letterbox letterbox() const;
  // Copies the frame into the window (scaled to fit when sizes differ).
  void present();

 private:
  // Shrinks and moves the just-opened window so that it and its decorations
  // lie inside the usable area, once the window manager has told their size.
  void fit_with_decorations(const Rect& usable);
  // Gives the frame pixels of its own, with the contents they have now.
  void own_frame_pixels();

  int frame_w_;
  int frame_h_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* frame_ = nullptr;
  // Whether frame_'s pixels are the window surface's.
  bool frame_in_window_ = false;
  // Holds the frame's own pixels once it has them (frame_ only borrows them).
  SDL_Surface* frame_pixels_ = nullptr;
};
