// image_files_none.cpp: pictures in a build whose assets hold none (the
// browser build of a game that ships no picture, as CMakeLists.txt finds):
// every file is unreadable, as it would be to SDL2_image, whose decoders are
// then not in the download at all.
#include "image_files.h"

SDL_Surface* load_image_file(const std::string&) { return nullptr; }
