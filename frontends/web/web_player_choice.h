// web_player_choice.h: who plays a game about to start, asked of the host
// page in the browser build. The page may keep `kettavoPlayerChoice`, whose
// take() answers for the start under way: a player (a key, a name, the
// clearer palette or not), a guest, or null to hold the start while it asks
// who plays (it then queues the start again). A page without the object,
// one that fails, or one that answers anything else has every game played
// as a guest's, so a page that knows only the host contract plays as today.
#pragma once

#include <optional>
#include <string_view>

#include "choice_engine.h"

// The page's answer read as a pick: `answer` is the JSON text of what take()
// returned, or nothing when the page keeps no such object. Nothing back
// means hold the start (only a JSON null does that); a key that is not a
// player's key, or any answer of another form, gives a guest.
std::optional<PlayerPick> player_pick_from_page(const std::optional<std::string_view>& answer);

// Makes the page's choice the game's player gate (the browser build; on the
// desktop the game is left as it is).
void install_web_player_choice(ChoiceGame& game);
