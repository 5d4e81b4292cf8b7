// system_fonts_fontconfig.cpp: installed fonts by family name through
// fontconfig, for desktop systems that have it.
#include "fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};

bool ensure_fontconfig() {
  static const bool ok = FcInit() == FcTrue;
  return ok;
}

std::optional<FontFace> face_of(FcPattern* pattern) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
    return std::nullopt;
  }
  int index = 0;
  FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
  return FontFace{reinterpret_cast<const char*>(file), index};
}

std::optional<FontFace> list_family(std::string_view family) {
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  const std::string name(family);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr));
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()));
  if (!fonts) return std::nullopt;
  // Prefer the upright face whose weight is nearest to regular.
  FcPattern* best = nullptr;
  int best_cost = 0;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* candidate = fonts->fonts[i];
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(candidate, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(candidate, FC_SLANT, 0, &slant);
    const int cost = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
    if (best == nullptr || cost < best_cost) {
      best = candidate;
      best_cost = cost;
    }
  }
  return best != nullptr ? face_of(best) : std::nullopt;
}

}  // namespace

std::optional<FontFace> find_system_font(std::string_view family) {
  if (!ensure_fontconfig() || family.empty()) return std::nullopt;
  // Every font size opens the same face; listing the installed fonts once
  // per family keeps the start (three sizes, more for fitted prompts) short.
  static std::map<std::string, std::optional<FontFace>, std::less<> > found;
  if (const auto known = found.find(family); known != found.end()) return known->second;
  return found.emplace(std::string(family), list_family(family)).first->second;
}

std::optional<FontFace> find_default_font() {
  if (!ensure_fontconfig()) return std::nullopt;
  std::unique_ptr<FcPattern, PatternDeleter> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ko:weight=regular")));
  if (!pattern) return std::nullopt;
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return std::nullopt;
  return face_of(match.get());
}
