// fonts.h: the UI font with its fallbacks: candidate files beside the
// executable, the installed family of the platform, the best Korean
// sans-serif face. Called by the screen renderer and the engine's fitted
// texts; the installed fonts come from fontconfig on the desktop and from
// the bundled face in the browser build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "font.h"

// System font family for an identifier, lower case without blanks.
std::string font_name_for(std::string_view identifier);
std::string get_font_name();

// The first font candidate that exists under the resource base, or nothing.
std::optional<std::string> get_font_path();

// The UI font at pixel_size: a candidate file, else the installed system font
// of get_font_name's family, else the best Korean sans-serif face. Never null.
FontPtr load_ui_font(int pixel_size);
// The UI font at pixel_size sharing the face `opened` was opened from (no
// second opening of the file); load_ui_font when that is not possible.
FontPtr load_ui_font_like(const FontPtr& opened, int pixel_size);

// An installed face: its file and, within a collection (.ttc), its index.
struct FontFace {
  std::string path;
  long index = 0;
};

// The regular face of an installed family, e.g. "notosanscjkkr" (names
// compared ignoring case and blanks); nothing when no installed family has
// that name.
std::optional<FontFace> find_system_font(std::string_view family);

// The best installed match for a Korean sans-serif face.
std::optional<FontFace> find_default_font();
