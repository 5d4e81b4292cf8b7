// file_stream.h: read-only file streams for readers that jump about a large
// file, reading a little here and there (a font face reading its tables and
// glyphs as it needs them).
#pragma once

#include <SDL.h>

#include <string>

// A stream of the file at path, or nullptr when it cannot be opened. Closing
// the stream (SDL_RWclose) closes the file.
SDL_RWops* open_file_stream(const std::string& path);
