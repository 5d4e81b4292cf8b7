// fonts.cpp: where the UI font's files are: the candidate files beside the
// executable and the platform's family name.
#include "fonts.h"

#include <filesystem>
#include <string>

#include "platform.h"
#include "resources.h"

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// "assets", "fonts", "malgun.ttf" joined with the platform's separator.
const std::string& font_relative_path() {
  static const std::string path =
      std::string("assets") + kSeparator + "fonts" + kSeparator + "malgun.ttf";
  return path;
}

}  // namespace

std::string font_name_for(std::string_view identifier) {
  if (starts_with(identifier, "win")) return "malgungothic";
  if (starts_with(identifier, "darwin")) return "applegothic";
  return "notosanscjkkr";
}

std::string get_font_name() { return font_name_for(platform_identifier()); }

std::optional<std::string> get_font_path() {
  const std::string candidates[] = {font_relative_path(), "malgun.ttf", "NotoSansKR-VF.ttf"};
  for (const std::string& candidate : candidates) {
    const std::string full = get_resource_path(candidate);
    std::error_code ec;
    if (std::filesystem::is_regular_file(full, ec)) return full;
  }
  return std::nullopt;
}
