// fuzz_players_list.cpp: reading a players list (and any JSON) from
// arbitrary bytes, as a file damaged, cut short or written by another
// program would give it. Checked: nothing crashes, a value read is written
// as text that reads back to the same text, and a list read is written as a
// file that reads back to the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json_value.h"
#include "player_roster.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto value = parse_json(text)) {
    const auto again = parse_json(value->text());
    if (!again || again->text() != value->text()) std::abort();
  }
  if (const auto roster = PlayerRoster::from_json(text)) {
    const auto again = PlayerRoster::from_json(roster->to_json());
    if (!again || again->to_json() != roster->to_json()) std::abort();
    for (const Player& p : again->entries()) {
      if (!is_player_key(p.key)) std::abort();  // never a path
    }
  }
  return 0;
}
