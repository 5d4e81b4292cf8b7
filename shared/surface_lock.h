// surface_lock.h: locks an SDL surface for direct pixel access while in
// scope, when SDL requires it; used by the shape drawing and the icon scaler.
#pragma once

#include <SDL.h>

class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* s)
      : surface_(s), locked_(SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0) {}
  ~SurfaceLock() {
    if (locked_) SDL_UnlockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

 private:
  SDL_Surface* surface_;
  bool locked_;
};
