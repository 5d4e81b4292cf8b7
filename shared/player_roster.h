// player_roster.h: the players of a shared device (a care centre's tablet, a
// couple's PC): who they are, by a key that never changes with the name, and
// the players list file that keeps them beside the session logs. Removing a
// player only hides them, so their records stay and their key is never
// given to anybody else. Pure: the file's text in and out, no file access.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Player {
  std::string key;             // 16 lower-case hex digits, fixed for ever
  std::string name;            // as shown on the player's button
  int colour = 0;              // which of kPlayerColourCount marks the button carries
  bool hidden = false;         // removed: not offered any more, records kept
  bool clear_colours = false;  // plays with the clearer palette
  std::string changed_at;      // local time of the entry's last change, YYYY-MM-DDTHH:MM:SS

  bool operator==(const Player&) const = default;
};

inline constexpr int kPlayerColourCount = 8;
inline constexpr std::size_t kPlayerNameMaxCharacters = 20;
// Far more than a centre's residents on one device; keeps the file and the
// choosing screen bounded whatever a file says.
inline constexpr std::size_t kPlayerRosterMaxEntries = 500;

// Why a name cannot be taken.
enum class PlayerNameProblem { none, empty, too_long, control_character, taken };

// The name as it will be kept: surrounding spaces (ASCII and the ideographic
// space U+3000) trimmed, inner runs of spaces made one.
std::string tidy_player_name(std::string_view name);

// A player's session logs live in this folder inside the logs' folder.
std::string player_folder(std::string_view key);
// Whether `key` has the form of a player's key (16 lower-case hex digits):
// nothing else may become a folder's name.
bool is_player_key(std::string_view key);

class PlayerRoster {
 public:
  // Every entry, hidden ones too, in the order they were added.
  const std::vector<Player>& entries() const { return entries_; }
  // The players offered for play, in the order they were added.
  std::vector<Player> visible() const;
  bool has_visible() const;
  const Player* find(std::string_view key) const;

  // The problem with `name` for a new or renamed player (`except_key` is the
  // player being renamed); a name is taken when another visible player has it.
  PlayerNameProblem check_name(std::string_view name, std::string_view except_key = {}) const;
  // Adds a player with a fresh key from `new_key` (tried again should it give
  // a key already used); the key, or nothing when the name has a problem or
  // the list is full.
  std::optional<std::string> add(std::string_view name, const std::function<std::string()>& new_key,
                                 std::string_view now);
  bool rename(std::string_view key, std::string_view name, std::string_view now);
  // Hides the player; their records and key stay.
  bool remove(std::string_view key, std::string_view now);
  bool set_clear_colours(std::string_view key, bool on, std::string_view now);

  // The player who played last on this device, if still offered.
  std::optional<std::string> last_player() const;
  void set_last_player(std::string_view key) { last_player_ = std::string(key); }

  // Takes `incoming` (an entry from another device) where it is new here or
  // changed later than this device's entry: true when anything changed.
  bool merge(const Player& incoming);

  // The players list file's text, and the list a text gives: nothing when it
  // is not a players list at all; entries that are damaged are left out.
  std::string to_json() const;
  static std::optional<PlayerRoster> from_json(std::string_view text);

 private:
  Player* find_mutable(std::string_view key);
  int least_used_colour() const;

  std::vector<Player> entries_;
  std::string last_player_;
};

// A fresh key: 64 bits from the system's random source, as hex.
std::string random_player_key();
