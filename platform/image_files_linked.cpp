// image_files_linked.cpp: pictures through SDL2_image linked into the program
// (the Windows and browser builds, where it is linked statically).
#include <SDL_image.h>

#include "image_files.h"

SDL_Surface* load_image_file(const std::string& path) { return IMG_Load(path.c_str()); }
