// session_journal.cpp: the journal's text form: one "name value" line per
// field in a fixed order, texts escaped so they stay on their line, and a
// final FNV-1a checksum line.
#include "session_journal.h"

#include <charconv>
#include <cstdio>

#include "fnv_hash.h"

namespace {

constexpr std::string_view kMagic = "session-journal 1";

// Keeps a text on one line: %, CR and LF become %25, %0D and %0A.
std::string escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const std::string_view code = text.substr(i + 1, 2);
    if (code == "25") {
      out += '%';
    } else if (code == "0D") {
      out += '\r';
    } else if (code == "0A") {
      out += '\n';
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  return out;
}

std::optional<std::int64_t> integer(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::int64_t ticks(SessionLocalTime t) { return t.time_since_epoch().count(); }

// Times since 1970: the difference of any two of them fits the clock's
// integer, so the row's duration cannot overflow.
bool plausible_time(std::int64_t n) { return n >= 0; }

SessionLocalTime from_ticks(std::int64_t n) {
  return SessionLocalTime{SessionLocalTime::duration{n}};
}

// Reads the lines "name value" in order; each read must name the next line.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  std::optional<std::string_view> next(std::string_view name) {
    const std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text_.substr(pos_, end - pos_);
    if (line.size() < name.size() + 1 || line.substr(0, name.size()) != name ||
        line[name.size()] != ' ') {
      return std::nullopt;
    }
    pos_ = end + 1;
    return line.substr(name.size() + 1);
  }
  bool peek(std::string_view name) const {
    return text_.substr(pos_, name.size() + 1) == std::string(name) + ' ';
  }
  std::optional<std::int64_t> number(std::string_view name) {
    const auto value = next(name);
    return value ? integer(*value) : std::nullopt;
  }
  std::size_t pos() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string encode_session_journal(const SessionJournal& journal) {
  std::string text = std::string(kMagic) + "\n";
  const auto line = [&text](std::string_view name, std::string_view value) {
    text.append(name).append(" ").append(value).append("\n");
  };
  line("game", escape(journal.game_key));
  line("language", escape(journal.language));
  line("started", std::to_string(ticks(journal.started_at)));
  line("changed", std::to_string(ticks(journal.changed_at)));
  for (const auto& [name, value] : journal.counters) {
    line("counter", escape(name) + " " + std::to_string(value));
  }
  if (journal.closing) {
    line("status", escape(journal.closing->status));
    line("ended", std::to_string(ticks(journal.closing->ended_at)));
    line("log_offset", std::to_string(journal.closing->log_offset));
  }
  line("check", hex64(fnv1a64(text)));
  return text;
}

std::optional<SessionJournal> decode_session_journal(std::string_view text) {
  if (text.substr(0, kMagic.size() + 1) != std::string(kMagic) + "\n") return std::nullopt;
  Lines lines(text.substr(kMagic.size() + 1));
  SessionJournal journal;
  const auto game = lines.next("game");
  const auto language = lines.next("language");
  const auto started = lines.number("started");
  const auto changed = lines.number("changed");
  if (!game || !language || !started || !changed || !plausible_time(*started) ||
      !plausible_time(*changed)) {
    return std::nullopt;
  }
  const auto game_key = unescape(*game);
  const auto language_text = unescape(*language);
  // The key names the log file the row goes to: nothing that leaves the folder.
  if (!game_key || !language_text || game_key->empty() ||
      game_key->find_first_of("/\\:") != std::string::npos || *game_key == "." ||
      *game_key == "..") {
    return std::nullopt;
  }
  journal.game_key = *game_key;
  journal.language = *language_text;
  journal.started_at = from_ticks(*started);
  journal.changed_at = from_ticks(*changed);
  while (lines.peek("counter")) {
    const auto line = lines.next("counter");
    if (!line) return std::nullopt;
    const std::string_view entry = *line;
    const std::size_t space = entry.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto name = unescape(entry.substr(0, space));
    const auto value = integer(entry.substr(space + 1));
    if (!name || !value) return std::nullopt;
    journal.counters.emplace_back(*name, *value);
  }
  if (lines.peek("status")) {
    const auto status_line = lines.next("status");
    const auto status = status_line ? unescape(*status_line) : std::nullopt;
    const auto ended = lines.number("ended");
    const auto offset = lines.number("log_offset");
    if (!status || !ended || !offset || *offset < -1 || !plausible_time(*ended)) {
      return std::nullopt;
    }
    journal.closing = SessionJournal::Closing{*status, from_ticks(*ended), *offset};
  }
  const std::size_t checked = kMagic.size() + 1 + lines.pos();
  const auto check = lines.next("check");
  if (!check || *check != hex64(fnv1a64(text.substr(0, checked)))) return std::nullopt;
  if (kMagic.size() + 1 + lines.pos() != text.size()) return std::nullopt;
  return journal;
}
