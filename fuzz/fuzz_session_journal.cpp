// fuzz_session_journal.cpp: the session journal's reader on arbitrary bytes,
// as a journal damaged on the disk would give it. The first input byte says
// whether the rest is taken as it is or first given the checksum line it
// needs, so the fields behind the checksum are reached too.
// Checked: a journal read back is written again as one that reads back the
// same, and its game key never leaves the log folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "session_journal.h"

namespace {

bool same(const SessionJournal& a, const SessionJournal& b) {
  if (a.game_key != b.game_key || a.language != b.language || a.started_at != b.started_at ||
      a.changed_at != b.changed_at || a.counters != b.counters ||
      a.closing.has_value() != b.closing.has_value()) {
    return false;
  }
  return !a.closing ||
         (a.closing->status == b.closing->status && a.closing->ended_at == b.closing->ended_at &&
          a.closing->log_offset == b.closing->log_offset);
}

// The checksum line the writer would add: FNV-1a over all before it.
std::string with_check_line(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  char line[40];
  std::snprintf(line, sizeof line, "check %016llx\n", static_cast<unsigned long long>(hash));
  return std::string(text) + line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string text = (data[0] & 1) != 0 ? with_check_line(body) : std::string(body);

  const std::optional<SessionJournal> journal = decode_session_journal(text);
  if (!journal) return 0;
  check(!journal->game_key.empty());
  check(journal->game_key.find_first_of("/\\:") == std::string::npos);
  check(journal->game_key != "." && journal->game_key != "..");
  const std::optional<SessionJournal> again =
      decode_session_journal(encode_session_journal(*journal));
  check(again.has_value() && same(*journal, *again));
  return 0;
}
