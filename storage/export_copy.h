// export_copy.h: a copy of a log saved for a person to keep (a caregiver's
// "save a copy"), under a name that never overwrites a file already there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct ExportResult {
  std::filesystem::path written;  // where the copy went, when it did
  std::string error;              // empty on success
};

// Writes `bytes` to <folder>/<stem>.csv, or <stem> (2).csv and so on when
// that name is taken. Characters a file name cannot hold on any system
// (/ \ : * ? " < > | and control characters) become '_'.
ExportResult save_new_copy(const std::filesystem::path& folder, std::string_view stem,
                           std::string_view bytes);

// The stem with every character a file name cannot hold replaced.
std::string safe_file_stem(std::string_view stem);
