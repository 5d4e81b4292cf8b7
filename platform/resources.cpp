// resources.cpp: the executable's folder through SDL and the override tests
// use to lay out resources of their own.
#include "resources.h"

#include <SDL.h>

#include <filesystem>

namespace {

std::optional<std::string>& base_override() {
  static std::optional<std::string> value;
  return value;
}

}  // namespace

const std::string& executable_folder() {
  static const std::string folder = [] {
    std::string dir;
    if (char* raw = SDL_GetBasePath()) {
      dir = raw;
      SDL_free(raw);
    } else {
      std::error_code ec;
      dir = std::filesystem::current_path(ec).string();
    }
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
  }();
  return folder;
}

std::string get_resource_base() {
  if (base_override()) return *base_override();
  return executable_folder();
}

void set_resource_base_override(std::optional<std::string> base) {
  base_override() = std::move(base);
}

std::string get_resource_path(std::string_view relative_path) {
  return (std::filesystem::path(get_resource_base()) / std::filesystem::path(relative_path))
      .string();
}
