// system_fonts_bundled.cpp: the browser build has no installed fonts; the
// Korean face packed with the game stands in for the system font.
#include "fonts.h"

namespace {
// Packed into the browser build's virtual file system by the build.
constexpr const char* kBundledKoreanFace =
    "/usr/share/fonts/kettavo/NotoSansCJKkr-Regular-subset.otf";
}  // namespace

std::optional<FontFace> find_system_font(std::string_view family) {
  if (family == "notosanscjkkr") return FontFace{kBundledKoreanFace, 0};
  return std::nullopt;
}

std::optional<FontFace> find_default_font() { return FontFace{kBundledKoreanFace, 0}; }
