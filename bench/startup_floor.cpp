// startup_floor.cpp: the floor of the desktop start-up, a minimal SDL program
// that opens a window of the given size as the game does (resizable, the
// window surface without OpenGL) and presents one frame filled with the
// background colour; prints the monotonic clock's reading once it is presented.
//   startup_floor WIDTH HEIGHT
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: startup_floor WIDTH HEIGHT\n");
    return 2;
  }
  const int w = std::atoi(argv[1]);
  const int h = std::atoi(argv[2]);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("startup floor", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return 1;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 250, 249, 245));  // the background
  SDL_UpdateWindowSurface(window);
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::printf("first_frame_monotonic_ns %lld\n",
              static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
