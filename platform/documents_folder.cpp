// documents_folder.cpp: the documents folder of each system.
#include "documents_folder.h"

#include <cstdlib>
#include <fstream>
#include <string>

#ifdef _WIN32
// windows.h first: the other two need its definitions.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace fs = std::filesystem;

// Asks the shell on Windows; elsewhere reads the user-dirs file and falls through to folders under
// HOME. The directory tests take an error code, so a folder that cannot be examined counts as
// absent instead of throwing.
std::optional<fs::path> documents_folder() {
#ifdef _WIN32
  PWSTR path = nullptr;
  std::optional<fs::path> found;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path)))
    found = fs::path(path);
  // Needed on failure too; path starts null, which CoTaskMemFree accepts.
  CoTaskMemFree(path);
  return found;
#else
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  const fs::path home_dir(home);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path dirs =
      (config && *config ? fs::path(config) : home_dir / ".config") / "user-dirs.dirs";
  // Lines such as XDG_DOCUMENTS_DIR="$HOME/Dokumente": only $HOME is expanded.
  std::ifstream in(dirs);
  std::string line;
  std::error_code ec;
  while (std::getline(in, line)) {
    const std::string prefix = "XDG_DOCUMENTS_DIR=\"";
    // The opening quote alone would satisfy the back() test; the size test keeps the length below
    // from wrapping around.
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
      continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // With HOME=/home/user, "$HOME/Dokumente" drops its first 5 characters and becomes
    // "/home/user/Dokumente".
    if (value.rfind("$HOME", 0) == 0) value = home_dir.string() + value.substr(5);
    const fs::path folder(value);
    if (folder.is_absolute() && fs::is_directory(folder, ec)) return folder;
  }
  // Also reached when the file cannot be opened, since getline then fails at once.
  if (fs::is_directory(home_dir / "Documents", ec)) return home_dir / "Documents";
  return home_dir;
#endif
}
