// store_helpers.h: what the session stores share: a journal's unique id,
// the search for a whole line in a log's text, and the folders found among
// names kept as paths.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// 16 hex digits no other journal, of this copy or another, is likely to
// have; where it matters a lock settles the rare clash.
std::string random_journal_id();

// Whether text holds line as a whole line (starting the text or after a
// line feed) that starts at or after byte `from`. `base` is the offset of
// text's first byte in the whole log.
bool holds_whole_line(std::string_view text, std::int64_t base, std::int64_t from,
                      std::string_view line);

// The names of the folders directly inside `inside` (a path ending in '/')
// among the keys of the given maps, sorted, each once: a store that keeps
// its files by full name ("players/<key>/<file>") lists its folders so.
std::vector<std::string> folders_among(
    const std::string& inside,
    std::initializer_list<const std::map<std::string, std::string>*> names);
