// export_copy.cpp: saving a copy under a fresh name: a name that is taken
// is skipped, never written.
#include "export_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "log_file.h"

namespace fs = std::filesystem;

std::string safe_file_stem(std::string_view stem) {
  std::string out;
  for (const char c : stem) {
    const auto u = static_cast<unsigned char>(c);
    const bool bad = u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
    out += bad ? '_' : c;
  }
  // A name of dots alone would mean a folder.
  if (out.find_first_not_of(". ") == std::string::npos) out = "_" + out;
  return out;
}

ExportResult save_new_copy(const fs::path& folder, std::string_view stem, std::string_view bytes) {
  const std::string safe = safe_file_stem(stem);
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? safe + ".csv" : safe + " (" + std::to_string(n) + ").csv";
    const fs::path path = folder / fs::u8path(name);
    LogFile file = LogFile::open_append(path);
    if (!file.is_open()) return {{}, path.string() + ": " + std::strerror(file.error())};
    if (!file.created()) continue;  // somebody's file: left as it is
    int err = 0;
    const LogWriteFn write = system_log_write();
    for (std::size_t done = 0; err == 0 && done < bytes.size();) {
      const std::ptrdiff_t n = write(file.handle(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        err = n < 0 ? errno : EIO;
      } else {
        done += static_cast<std::size_t>(n);
      }
    }
    const int synced = err == 0 ? file.sync() : err;
    file.close();
    if (synced != 0) {
      remove_file(path);
      return {{}, path.string() + ": " + std::strerror(synced)};
    }
    return {path, ""};
  }
  return {{}, "no free name in " + folder.string()};
}
