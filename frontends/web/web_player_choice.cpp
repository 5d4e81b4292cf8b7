// web_player_choice.cpp: the player gate of the browser build: the page's
// kettavoPlayerChoice.take() called through a guarded JavaScript function,
// its answer carried across as JSON text and checked here.
#include "web_player_choice.h"

#include <string>
#include <utility>

#include "json_value.h"
#include "player_roster.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

// clang-format off
// Calls kettavoPlayerChoice.take(). Returns -1 when the page keeps no such
// object, else the UTF-8 length of the answer as JSON text ("null" to hold,
// an object for a pick, "false" when take() threw or its answer cannot be
// written as JSON), which kettavo_page_take_player_text then copies.
EM_JS(int, kettavo_page_take_player, (), {
  Module['kettavoPlayerAnswer'] = undefined;
  var text;
  try {
    var choice = globalThis.kettavoPlayerChoice;
    if (choice === undefined || choice === null || typeof choice.take !== 'function') return -1;
    var answer = choice.take();
    text = answer === null ? 'null' : JSON.stringify(answer);
    if (typeof text !== 'string') text = 'false';
  } catch (e) {
    text = 'false';
  }
  Module['kettavoPlayerAnswer'] = text;
  return lengthBytesUTF8(text);
});

// Copies the answer kettavo_page_take_player announced, with a closing NUL;
// returns the bytes copied without it.
EM_JS(int, kettavo_page_take_player_text, (char* buffer, int capacity), {
  var text = Module['kettavoPlayerAnswer'];
  Module['kettavoPlayerAnswer'] = undefined;
  if (typeof text !== 'string') return -1;
  return stringToUTF8(text, buffer, capacity);
});
// clang-format on

// Far more than a key, a name of 20 characters and a flag take as JSON.
constexpr int kMaxAnswerBytes = 4096;

std::optional<PlayerPick> ask_page() {
  const int length = kettavo_page_take_player();
  if (length < 0) return player_pick_from_page(std::nullopt);
  if (length > kMaxAnswerBytes) return player_pick_from_page("false");
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  if (kettavo_page_take_player_text(text.data(), length + 1) != length) {
    return player_pick_from_page("false");
  }
  text.resize(static_cast<std::size_t>(length));
  return player_pick_from_page(text);
}

}  // namespace

void install_web_player_choice(ChoiceGame& game) { game.set_player_gate(ask_page); }

#else

void install_web_player_choice(ChoiceGame&) {}

#endif

std::optional<PlayerPick> player_pick_from_page(const std::optional<std::string_view>& answer) {
  const PlayerPick guest;
  if (!answer) return guest;
  const std::optional<JsonValue> value = parse_json(*answer);
  if (!value) return guest;
  if (value->is_null()) return std::nullopt;  // the page asks who plays first
  const std::optional<std::string> key = value->string_member("key");
  // Only a well-formed key may name a player's folder.
  if (!key || !is_player_key(*key)) return guest;
  PlayerPick pick;
  pick.key = *key;
  const std::string name = tidy_player_name(value->string_member("name").value_or(""));
  if (PlayerRoster().check_name(name) == PlayerNameProblem::none) pick.name = name;
  pick.clear_colours = value->bool_member("clearColours").value_or(false);
  return pick;
}
