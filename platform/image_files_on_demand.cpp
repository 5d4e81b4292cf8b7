// image_files_on_demand.cpp: pictures through SDL2_image, opened the first
// time a picture is wanted (the Linux desktop).
//
// The shared library brings nine more with it (PNG, JPEG, TIFF, WebP and their
// compressors), all loaded and linked before main when the program is linked
// against it: some 2 ms of every start, for a game whose usual screens show
// no picture. The package depends on the library, so it is there when wanted;
// if it cannot be opened the picture is simply not shown.
#include "image_files.h"

namespace {

using ImageLoader = SDL_Surface* (*)(const char*);

ImageLoader image_loader() {
  static const ImageLoader loader = []() -> ImageLoader {
    // Kept open for the rest of the run: formats may keep state between loads.
    void* library = SDL_LoadObject("libSDL2_image-2.0.so.0");
    if (library == nullptr) return nullptr;
    return reinterpret_cast<ImageLoader>(SDL_LoadFunction(library, "IMG_Load"));
  }();
  return loader;
}

}  // namespace

SDL_Surface* load_image_file(const std::string& path) {
  const ImageLoader load = image_loader();
  if (load == nullptr) {
    SDL_SetError("the image library could not be opened");
    return nullptr;
  }
  return load(path.c_str());
}
