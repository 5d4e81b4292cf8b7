// system_fonts_bundled.cpp: installed fonts where there is no fontconfig:
// the browser build (no installed fonts at all), Windows (the fonts the
// system registers) and macOS. Everywhere the Korean face packed with the
// game stands in for the system font, so a Korean face is always found.
#include <cctype>
#include <filesystem>
#include <string>

#include "fonts.h"
#include "resources.h"

#ifdef _WIN32
#include <windows.h>

#include <cwctype>
#endif

namespace {

std::string bundled_korean_face() {
#ifdef __EMSCRIPTEN__
  // Packed into the browser build's virtual file system by the build.
  return "/usr/share/fonts/kettavo/NotoSansCJKkr-Regular-subset.otf";
#else
  // Laid beside the game's other assets by the build, with its licence. It
  // stands in for an installed font, so it is looked for beside the program
  // even when the resources are taken from elsewhere.
  return (std::filesystem::path(executable_folder()) / "assets" / "fonts" /
          "NotoSansCJKkr-Regular-subset.otf")
      .string();
#endif
}

// A family name as the lookups compare it: lower case, without blanks.
std::string family_key(std::string_view family) {
  std::string key;
  for (const char c : family) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return key;
}

bool is_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

#ifdef _WIN32
// Windows registers each installed face under "<Family> <Style> (TrueType)"
// (or "(OpenType)"), system-wide and per user, with its file name relative
// to the fonts folder or, for a user's fonts, a full path.
std::wstring registered_name_key(std::wstring name) {
  if (const auto bracket = name.rfind(L" ("); bracket != std::wstring::npos) name.resize(bracket);
  std::wstring key;
  for (const wchar_t c : name) {
    if (!std::iswspace(c)) key += static_cast<wchar_t>(std::towlower(c));
  }
  return key;
}

std::filesystem::path windows_fonts_folder() {
  wchar_t windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::filesystem::path(windows) / L"Fonts";
}

std::optional<FontFace> registered_font(HKEY root, const std::wstring& wanted) {
  HKEY fonts = nullptr;
  if (RegOpenKeyExW(root, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                    &fonts) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<FontFace> found;
  for (DWORD i = 0; !found; ++i) {
    wchar_t name[512];
    wchar_t file[MAX_PATH];
    DWORD name_length = 512;
    DWORD file_bytes = sizeof file - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status = RegEnumValueW(fonts, i, name, &name_length, nullptr, &type,
                                      reinterpret_cast<BYTE*>(file), &file_bytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    file[file_bytes / sizeof(wchar_t)] = L'\0';
    if (registered_name_key(name) != wanted) continue;
    std::filesystem::path path(file);
    if (path.is_relative()) path = windows_fonts_folder() / path;
    if (is_file(path)) found = FontFace{path.string(), 0};
  }
  RegCloseKey(fonts);
  return found;
}

std::optional<FontFace> installed_font(const std::string& family) {
  const std::wstring wanted(family.begin(), family.end());
  if (auto face = registered_font(HKEY_CURRENT_USER, wanted)) return face;
  if (auto face = registered_font(HKEY_LOCAL_MACHINE, wanted)) return face;
  // The folder itself, for Malgun Gothic where the registry does not list it.
  if (family == "malgungothic") {
    const std::filesystem::path malgun = windows_fonts_folder() / L"malgun.ttf";
    if (is_file(malgun)) return FontFace{malgun.string(), 0};
  }
  return std::nullopt;
}
#else
std::optional<FontFace> installed_font(const std::string&) { return std::nullopt; }
#endif

}  // namespace

std::optional<FontFace> find_system_font(std::string_view family) {
  const std::string key = family_key(family);
  if (key.empty()) return std::nullopt;
  if (auto face = installed_font(key)) return face;
  if (key == "notosanscjkkr" && is_file(bundled_korean_face())) {
    return FontFace{bundled_korean_face(), 0};
  }
  return std::nullopt;
}

std::optional<FontFace> find_default_font() {
  if (!is_file(bundled_korean_face())) return std::nullopt;
  return FontFace{bundled_korean_face(), 0};
}

// Nothing is remembered between runs here: the registry and the bundled face
// are quick to ask.
void confirm_remembered_fonts() {}

void forget_found_fonts() {}
