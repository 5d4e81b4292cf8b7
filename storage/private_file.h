// private_file.h: a small file only its user may read (mode 0600 on Linux,
// in the user's own profile on Windows), replaced atomically: a device's
// settings for a facility's server, password included, which must never lie
// beside the session logs others read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Replaces the file with `text`, durably, readable by its user alone; a crash
// leaves the old text or the new. "" or the reason.
std::string write_private_file(const std::filesystem::path& path, std::string_view text);
// The file's text, or nothing when there is none or it cannot be read.
std::optional<std::string> read_private_file(const std::filesystem::path& path);
// Removes the file; true when it is gone (or never was).
bool remove_private_file(const std::filesystem::path& path);
