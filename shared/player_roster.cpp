// player_roster.cpp: the players list, its rules for names and keys, and its
// JSON file form.
#include "player_roster.h"

#include <algorithm>
#include <array>
#include <random>

#include "json_value.h"
#include "utf8.h"

namespace {

constexpr std::string_view kFormat = "kettavo-players 1";
constexpr std::string_view kIdeographicSpace = "\u3000";

bool is_time_text(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS, or empty for an entry never changed.
  if (text.empty()) return true;
  if (text.size() != 19) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ok = (i == 4 || i == 7)     ? c == '-'
                    : i == 10              ? c == 'T'
                    : (i == 13 || i == 16) ? c == ':'
                                           : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += decode_utf8(text, i).length) ++count;
  return count;
}

}  // namespace

std::string tidy_player_name(std::string_view name) {
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < name.size();) {
    const bool space = name[i] == ' ' || name[i] == '\t';
    const bool wide_space = name.substr(i, kIdeographicSpace.size()) == kIdeographicSpace;
    if (space || wide_space) {
      pending_space = !out.empty();
      i += wide_space ? kIdeographicSpace.size() : 1;
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    const std::size_t length = decode_utf8(name, i).length;
    out.append(name.substr(i, length));
    i += length;
  }
  return out;
}

std::string player_folder(std::string_view key) { return "players/" + std::string(key); }

bool is_player_key(std::string_view key) {
  return key.size() == 16 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::vector<Player> PlayerRoster::visible() const {
  std::vector<Player> out;
  for (const Player& p : entries_) {
    if (!p.hidden) out.push_back(p);
  }
  return out;
}

bool PlayerRoster::has_visible() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const Player& p) { return !p.hidden; });
}

const Player* PlayerRoster::find(std::string_view key) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [key](const Player& p) { return p.key == key; });
  return it != entries_.end() ? &*it : nullptr;
}

Player* PlayerRoster::find_mutable(std::string_view key) {
  return const_cast<Player*>(static_cast<const PlayerRoster*>(this)->find(key));
}

PlayerNameProblem PlayerRoster::check_name(std::string_view name,
                                           std::string_view except_key) const {
  const std::string tidy = tidy_player_name(name);
  if (tidy.empty()) return PlayerNameProblem::empty;
  for (std::size_t i = 0; i < tidy.size();) {
    const Utf8Char c = decode_utf8(tidy, i);
    // Broken UTF-8 counts as a control character: it could not be shown.
    if (c.code_point < 0x20 || (c.code_point >= 0x7F && c.code_point < 0xA0) ||
        (c.code_point == kUtf8Replacement && tidy.substr(i, 3) != "\xEF\xBF\xBD")) {
      return PlayerNameProblem::control_character;
    }
    i += c.length;
  }
  if (character_count(tidy) > kPlayerNameMaxCharacters) return PlayerNameProblem::too_long;
  for (const Player& p : entries_) {
    if (!p.hidden && p.key != except_key && p.name == tidy) return PlayerNameProblem::taken;
  }
  return PlayerNameProblem::none;
}

int PlayerRoster::least_used_colour() const {
  std::array<int, kPlayerColourCount> used{};
  for (const Player& p : entries_) {
    if (!p.hidden && p.colour >= 0 && p.colour < kPlayerColourCount)
      ++used[static_cast<std::size_t>(p.colour)];
  }
  return static_cast<int>(std::min_element(used.begin(), used.end()) - used.begin());
}

std::optional<std::string> PlayerRoster::add(std::string_view name,
                                             const std::function<std::string()>& new_key,
                                             std::string_view now) {
  if (check_name(name) != PlayerNameProblem::none) return std::nullopt;
  if (entries_.size() >= kPlayerRosterMaxEntries) return std::nullopt;
  std::string key;
  for (int attempt = 0; attempt < 8 && (key.empty() || find(key)); ++attempt) key = new_key();
  if (!is_player_key(key) || find(key)) return std::nullopt;
  entries_.push_back(
      {key, tidy_player_name(name), least_used_colour(), false, false, std::string(now)});
  return key;
}

bool PlayerRoster::rename(std::string_view key, std::string_view name, std::string_view now) {
  Player* p = find_mutable(key);
  if (!p || p->hidden || check_name(name, key) != PlayerNameProblem::none) return false;
  p->name = tidy_player_name(name);
  p->changed_at = std::string(now);
  return true;
}

bool PlayerRoster::remove(std::string_view key, std::string_view now) {
  Player* p = find_mutable(key);
  if (!p || p->hidden) return false;
  p->hidden = true;
  p->changed_at = std::string(now);
  if (last_player_ == key) last_player_.clear();
  return true;
}

bool PlayerRoster::set_clear_colours(std::string_view key, bool on, std::string_view now) {
  Player* p = find_mutable(key);
  if (!p || p->hidden) return false;
  if (p->clear_colours == on) return true;
  p->clear_colours = on;
  p->changed_at = std::string(now);
  return true;
}

std::optional<std::string> PlayerRoster::last_player() const {
  const Player* p = find(last_player_);
  if (!p || p->hidden) return std::nullopt;
  return p->key;
}

bool PlayerRoster::merge(const Player& incoming) {
  if (!is_player_key(incoming.key)) return false;
  Player* here = find_mutable(incoming.key);
  if (!here) {
    if (entries_.size() >= kPlayerRosterMaxEntries) return false;
    entries_.push_back(incoming);
    return true;
  }
  // The times are of one form, so text order is time order.
  if (incoming.changed_at <= here->changed_at || *here == incoming) return false;
  *here = incoming;
  return true;
}

std::string PlayerRoster::to_json() const {
  JsonValue::Array players;
  for (const Player& p : entries_) {
    players.push_back(JsonValue::Object{{"key", p.key},
                                        {"name", p.name},
                                        {"colour", p.colour},
                                        {"hidden", p.hidden},
                                        {"clear_colours", p.clear_colours},
                                        {"changed_at", p.changed_at}});
  }
  const JsonValue file = JsonValue::Object{
      {"format", kFormat}, {"players", std::move(players)}, {"last_player", last_player_}};
  return file.text() + "\n";
}

std::optional<PlayerRoster> PlayerRoster::from_json(std::string_view text) {
  const std::optional<JsonValue> file = parse_json(text);
  if (!file || file->string_member("format") != kFormat) return std::nullopt;
  const JsonValue* players = file->find("players");
  if (!players || !players->as_array()) return std::nullopt;
  PlayerRoster roster;
  for (const JsonValue& entry : *players->as_array()) {
    if (roster.entries_.size() >= kPlayerRosterMaxEntries) break;
    Player p;
    const auto key = entry.string_member("key");
    const auto name = entry.string_member("name");
    if (!key || !is_player_key(*key) || roster.find(*key) || !name) continue;
    p.key = *key;
    p.name = tidy_player_name(*name);
    if (p.name.empty()) continue;
    p.colour =
        static_cast<int>(entry.integer_member("colour", 0, kPlayerColourCount - 1).value_or(0));
    p.hidden = entry.bool_member("hidden").value_or(false);
    p.clear_colours = entry.bool_member("clear_colours").value_or(false);
    const auto changed = entry.string_member("changed_at").value_or("");
    p.changed_at = is_time_text(changed) ? changed : "";
    roster.entries_.push_back(std::move(p));
  }
  roster.last_player_ = file->string_member("last_player").value_or("");
  return roster;
}

std::string random_player_key() {
  std::random_device source;
  const std::uint64_t bits = (static_cast<std::uint64_t>(source()) << 32) ^ source();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key(16, '0');
  for (int i = 0; i < 16; ++i)
    key[static_cast<std::size_t>(i)] = kHex[(bits >> (60 - 4 * i)) & 0xF];
  return key;
}
