// documents_folder.h: where the user keeps documents (the desktop's
// "Documents" folder), for copies of the records a caregiver saves.
#pragma once

#include <filesystem>
#include <optional>

// The user's documents folder: XDG's DOCUMENTS folder on Linux (from
// user-dirs.dirs, else ~/Documents when it exists, else the home folder), the
// Documents known folder on Windows. Nothing when there is no home at all.
std::optional<std::filesystem::path> documents_folder();
