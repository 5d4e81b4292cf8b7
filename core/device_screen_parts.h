// device_screen_parts.h: the pieces every shared-device screen is made of:
// a control on the screen, the tone of a line of news, and what a screen
// asks the front end to do after an input. Plain values, no SDL.
#pragma once

#include <optional>
#include <string>

#include "geometry.h"
#include "hub_settings.h"

// One control on a screen.
struct ScreenControl {
  enum class Kind { button, player, hold_button, text_field, toggle };
  Kind kind = Kind::button;
  std::string id;     // what it does: "guest", "player:<key>", "close", ...
  std::string label;  // its text
  Rect rect;
  int colour = -1;    // a player's mark colour, or -1
  bool on = false;    // a toggle's state; the chosen player in the records view
  std::string owner;  // the player a caregivers' row acts on, by name
  std::string value;  // a text field's text as shown (a password as dots)
  bool operator==(const ScreenControl&) const = default;
};

// How a line of news stands, shown by a coloured mark beside it (the text
// itself stays in the text colour, readable on every surface).
enum class NewsTone { plain, waiting, good, problem };

// What the front end is asked to do after an input.
struct DeviceRequest {
  enum class Kind {
    none,
    start_game,      // the chosen player (key, or nothing for a guest) starts a game
    save_roster,     // the players list changed: keep it
    load_rows,       // read the chosen log (key, or nothing for the guest's) for the view
    save_copy,       // copy the chosen log where the user keeps documents
    text_input,      // a text field took or lost the keyboard: start or stop text input
    closed,          // the screen closed; the game's own screen shows again
    hub_form,        // the facility server's form opened: fill it from the settings in use
    hub_check,       // try `hub` against the server; answer with `ticket`
    hub_save,        // keep `hub` and start sending; answer with `ticket`
    hub_disconnect,  // forget the server
  };
  Kind kind = Kind::none;
  std::optional<std::string> key;
  bool text_on = false;
  std::optional<HubSettings> hub;  // for hub_check and hub_save
  int ticket = 0;                  // which ask an answer belongs to

  static DeviceRequest of(Kind kind) { return {kind, std::nullopt, false, std::nullopt, 0}; }
};
