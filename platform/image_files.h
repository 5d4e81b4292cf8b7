// image_files.h: pictures read from image files (PNG and the other formats
// SDL2_image reads).
#pragma once

#include <SDL.h>

#include <string>

// The picture in the file at path, or nullptr when it cannot be read (no such
// file, a damaged one, or no image library on this system). The caller owns
// the surface.
SDL_Surface* load_image_file(const std::string& path);
