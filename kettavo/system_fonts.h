// system_fonts.h: installed fonts by family name. On the desktop fontconfig
// answers (family names compared ignoring case and blanks); in the browser the
// bundled Korean face stands in for the installed system font.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct FontFace {
  std::string path;
  long index = 0;  // face within a collection (.ttc)
};

// The regular face of an installed family, e.g. "notosanscjkkr"; nothing
// when no installed family has that name.
std::optional<FontFace> find_system_font(std::string_view family);

// The best installed match for a Korean sans-serif face.
std::optional<FontFace> find_default_font();
