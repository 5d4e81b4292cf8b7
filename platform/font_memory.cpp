// font_memory.cpp: the remembered installed faces, one line per family:
//   family TAB index TAB size TAB modification time TAB path
// (the time in the file clock's ticks). A line that does not read as one is
// ignored, as is a memory larger than any this game writes.
#include "font_memory.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kLargestMemory = 64 * 1024;

struct Entry {
  std::string family;
  long index = 0;
  std::uintmax_t size = 0;
  std::int64_t modified = 0;
  std::string path;
};

// The file's size and modification time now, or nothing.
std::optional<std::pair<std::uintmax_t, std::int64_t>> file_stamp(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return std::nullopt;
  const fs::file_time_type modified = fs::last_write_time(file, error);
  if (error) return std::nullopt;
  return std::pair{size, static_cast<std::int64_t>(modified.time_since_epoch().count())};
}

template <typename Number>
bool read_number(std::string_view text, Number& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

std::optional<Entry> parse_line(std::string_view line) {
  std::array<std::string_view, 4> fields;  // the path is the rest of the line
  for (std::string_view& field : fields) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    field = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  Entry entry;
  entry.family = fields[0];
  entry.path = line;
  if (entry.family.empty() || entry.path.empty() || !read_number(fields[1], entry.index) ||
      entry.index < 0 || !read_number(fields[2], entry.size) ||
      !read_number(fields[3], entry.modified)) {
    return std::nullopt;
  }
  return entry;
}

std::vector<Entry> read_memory(const fs::path& memory) {
  std::vector<Entry> entries;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(memory, error);
  if (error || size > kLargestMemory) return entries;
  std::ifstream in(memory, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (auto entry = parse_line(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

void write_line(std::ostream& out, const Entry& entry) {
  out << entry.family << '\t' << entry.index << '\t' << entry.size << '\t' << entry.modified << '\t'
      << entry.path << '\n';
}

bool fits_on_a_line(std::string_view text) {
  return text.find_first_of(std::string_view("\t\n\r\0", 4)) == std::string_view::npos;
}

}  // namespace

std::optional<fs::path> font_memory_file() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  fs::path folder;
  if (cache != nullptr && *cache != '\0') {
    folder = cache;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folder = fs::path(home) / ".cache";
  } else {
    return std::nullopt;
  }
  // A relative setting would make the memory depend on the working folder.
  if (!folder.is_absolute()) return std::nullopt;
  return folder / "kettavo" / "installed-fonts";
}

std::optional<FontFace> recall_face(const fs::path& memory, std::string_view family) {
  for (const Entry& entry : read_memory(memory)) {
    if (entry.family != family) continue;
    const auto stamp = file_stamp(entry.path);
    if (!stamp || stamp->first != entry.size || stamp->second != entry.modified) {
      return std::nullopt;
    }
    return FontFace{entry.path, entry.index};
  }
  return std::nullopt;
}

void remember_face(const fs::path& memory, std::string_view family,
                   const std::optional<FontFace>& face) {
  if (family.empty() || !fits_on_a_line(family)) return;
  std::ostringstream text;
  for (const Entry& entry : read_memory(memory)) {
    if (entry.family != family) write_line(text, entry);
  }
  if (face && face->index >= 0 && !face->path.empty() && fits_on_a_line(face->path)) {
    if (const auto stamp = file_stamp(face->path)) {
      write_line(text, {std::string(family), face->index, stamp->first, stamp->second, face->path});
    }
  }
  std::error_code error;
  fs::create_directories(memory.parent_path(), error);
  if (error) return;
  // A new file in the same folder, then renamed over the old one: a reader
  // (another copy of the game starting) sees the old memory or the new one.
  fs::path fresh = memory;
  fresh += ".new" + std::to_string(std::random_device{}());
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
      fs::remove(fresh, error);
      return;
    }
  }
  fs::rename(fresh, memory, error);
  if (error) fs::remove(fresh, error);
}
