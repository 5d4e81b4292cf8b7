// font_memory.h: the installed face found for a font family, remembered
// between runs, so that a start can open it without first asking the
// system's font registry (fontconfig's first query reads and parses every
// configuration file: some 3 ms of CPU before the first frame). The answer
// is checked against the registry again when the game has time.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "fonts.h"

// Where the memory is kept: $XDG_CACHE_HOME/kettavo/installed-fonts, else
// ~/.cache/kettavo/installed-fonts; nothing when neither variable is set.
std::optional<std::filesystem::path> font_memory_file();

// The face remembered for family, when its file is still the one remembered
// (same size, same modification time); nothing otherwise, or when the memory
// cannot be read.
std::optional<FontFace> recall_face(const std::filesystem::path& memory, std::string_view family);

// Remembers face for family, with its file's size and modification time now,
// keeping the other families' entries; no face (or one whose file cannot be
// examined) forgets the family. The memory is written whole to a new file
// that then takes the old one's place. Failures leave it as it was.
void remember_face(const std::filesystem::path& memory, std::string_view family,
                   const std::optional<FontFace>& face);
