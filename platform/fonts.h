// fonts.h: where the UI font's files are: candidate files beside the
// executable, the installed family of the platform, the best Korean
// sans-serif face. The installed fonts come from fontconfig on the desktop
// and from the bundled face elsewhere; opening them is ui_font.h's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// System font family for an identifier, lower case without blanks.
std::string font_name_for(std::string_view identifier);
std::string get_font_name();

// The first font candidate that exists under the resource base, or nothing.
std::optional<std::string> get_font_path();

// An installed face: its file and, within a collection (.ttc), its index.
struct FontFace {
  std::string path;
  long index = 0;
  bool operator==(const FontFace&) const = default;
};

// The regular face of an installed family, e.g. "notosanscjkkr" (names
// compared ignoring case and blanks); nothing when no installed family has
// that name.
std::optional<FontFace> find_system_font(std::string_view family);

// The best installed match for a Korean sans-serif face.
std::optional<FontFace> find_default_font();

// find_system_font may answer from the faces remembered from earlier runs
// (font_memory.h), without asking the system. This asks the system now for
// the families answered that way and corrects the memory for the next start
// where the answer has changed. For when the game has time: at its end.
void confirm_remembered_fonts();

// Forgets the faces found in this run, so that the next find_system_font
// looks again (for tests).
void forget_found_fonts();
