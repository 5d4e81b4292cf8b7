// system_fonts_fontconfig.cpp: installed fonts by family name through
// fontconfig, for desktop systems that have it.
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "font_memory.h"
#include "fonts.h"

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

// The faces found in this run, and the families among them answered from
// the memory of earlier runs, not yet confirmed by fontconfig. The font is
// prepared on a thread of its own while the window opens.
struct FoundFonts {
  std::mutex lock;
  std::map<std::string, std::optional<FontFace>, std::less<> > faces;
  std::set<std::string, std::less<> > unconfirmed;
};

FoundFonts& found_fonts() {
  static FoundFonts found;
  return found;
}

}  // namespace

std::optional<FontFace> find_system_font(std::string_view family) {
  if (family.empty()) return std::nullopt;
  // Every font size opens the same face; looking the family up once keeps
  // the start (three sizes, more for fitted prompts) short.
  FoundFonts& found = found_fonts();
  const std::lock_guard<std::mutex> hold(found.lock);
  if (const auto known = found.faces.find(family); known != found.faces.end()) {
    return known->second;
  }
  const std::optional<std::filesystem::path> memory = font_memory_file();
  if (memory) {
    if (auto face = recall_face(*memory, family)) {
      found.unconfirmed.emplace(family);
      return found.faces.emplace(std::string(family), std::move(face)).first->second;
    }
  }
  if (!ensure_fontconfig()) return std::nullopt;
  std::optional<FontFace> face = list_family(family);
  if (memory && face) remember_face(*memory, family, face);
  return found.faces.emplace(std::string(family), std::move(face)).first->second;
}

void confirm_remembered_fonts() {
  FoundFonts& found = found_fonts();
  const std::lock_guard<std::mutex> hold(found.lock);
  const std::optional<std::filesystem::path> memory = font_memory_file();
  if (found.unconfirmed.empty() || !memory || !ensure_fontconfig()) return;
  for (const std::string& family : found.unconfirmed) {
    const std::optional<FontFace> now = list_family(family);
    if (now != found.faces.at(family)) remember_face(*memory, family, now);
  }
  found.unconfirmed.clear();
}

void forget_found_fonts() {
  FoundFonts& found = found_fonts();
  const std::lock_guard<std::mutex> hold(found.lock);
  found.faces.clear();
  found.unconfirmed.clear();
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
