// file_stream_sdl.cpp: file streams through SDL's own, for systems without
// POSIX positioned reads (Windows) and the browser's in-memory files.
#include "file_stream.h"

SDL_RWops* open_file_stream(const std::string& path) { return SDL_RWFromFile(path.c_str(), "rb"); }
