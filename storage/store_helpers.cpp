// store_helpers.cpp: the session stores' shared pieces.
#include "store_helpers.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <set>

std::string random_journal_id() {
  static std::mt19937_64 random{
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  char id[40];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(random()));
  return id;
}

bool holds_whole_line(std::string_view text, std::int64_t base, std::int64_t from,
                      std::string_view line) {
  for (std::size_t at = text.find(line); at != std::string_view::npos;
       at = text.find(line, at + 1)) {
    const std::int64_t where = base + static_cast<std::int64_t>(at);
    const bool line_start = where == 0 || (at > 0 && text[at - 1] == '\n');
    if (line_start && where >= from) return true;
  }
  return false;
}

std::vector<std::string> folders_among(
    const std::string& inside,
    std::initializer_list<const std::map<std::string, std::string>*> names) {
  std::set<std::string> found;
  for (const auto* map : names) {
    for (const auto& [name, value] : *map) {
      if (!name.starts_with(inside)) continue;
      const std::size_t slash = name.find('/', inside.size());
      if (slash != std::string::npos)
        found.insert(name.substr(inside.size(), slash - inside.size()));
    }
  }
  return {found.begin(), found.end()};
}
