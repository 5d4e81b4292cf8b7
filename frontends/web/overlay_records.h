// overlay_records.h: what the browser overlay tells the host page, as plain
// records: the top bar, the dialogs, one frame's capture and the 17-key state
// payload, with the builders that fill them from a game. No SDL and no page:
// the bridge and the adaptation of a game live in web_dom_overlay.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "constants.h"
#include "content_blocks.h"
#include "game_state.h"
#include "overlay_target.h"

// One argument of a renderer call as the dialog builders take it: the
// arguments may be of any kind, so the builders inspect them one by one.
// std::monostate stands for an absent value.
using OverlayArg =
    std::variant<std::monostate, bool, long long, double, std::string, std::vector<std::string>>;
using OverlayArgs = std::vector<OverlayArg>;

// The text form of a value: absent -> "", integers in decimal, fractional
// numbers in their shortest form, booleans "true"/"false", a list as
// ['a', 'b']. Every line and dialog field passes through it.
std::string safe_text(const OverlayArg& value);

// The top bar. Empty lists and an empty centre line mean "nothing there".
struct HudRecord {
  std::vector<std::string> left_lines;
  std::string center_line;
  std::vector<std::string> right_lines;
  friend bool operator==(const HudRecord&, const HudRecord&) = default;
};

// A pop-up dialog of the page. The action names are what consumeAction hands
// back when the page's button is used; an empty secondary means one button.
struct ModalRecord {
  std::string modalKicker;
  std::string modalTitle;
  std::string modalBody;
  std::vector<std::string> modalLines;
  std::string primaryAction;
  std::string primaryLabel;
  std::string secondaryAction;
  std::string secondaryLabel;
  friend bool operator==(const ModalRecord&, const ModalRecord&) = default;
};

// The three standard dialogs; the level-complete one has a last-level variant.
ModalRecord level_complete_dialog(bool is_last_level, std::vector<std::string> lines);
ModalRecord game_complete_dialog(std::vector<std::string> lines);
ModalRecord guide_dialog();

// What one frame drew of the page's parts. A later call of the same kind in
// the frame overwrites the earlier one.
struct OverlayCapture {
  std::optional<HudRecord> hud;
  std::string toast;
  std::optional<ModalRecord> modal;
  friend bool operator==(const OverlayCapture&, const OverlayCapture&) = default;
};

// The state record sent to the page; members in the order they are written.
struct OverlayPayload {
  bool menuVisible = false;
  bool hudVisible = false;
  bool modalVisible = false;
  bool blockPointer = false;
  std::vector<std::string> leftLines;
  std::vector<std::string> rightLines;
  std::string centerLine;
  std::vector<ContentBlock> contentBlocks;
  std::string toastText;
  std::string modalKicker;
  std::string modalTitle;
  std::string modalBody;
  std::vector<std::string> modalLines;
  std::string primaryAction;
  std::string primaryLabel;
  std::string secondaryAction;
  std::string secondaryLabel;
  friend bool operator==(const OverlayPayload&, const OverlayPayload&) = default;
};

// The five state names the overlay knows, looked up by key in a game's state
// table; a table without a key leaves that name at its default.
struct OverlayStateNames {
  std::string_view menu = "menu";
  std::string_view level_complete = "level_complete";
  std::string_view game_complete = "game_complete";
  std::string_view game_over = "game_over";
  std::string_view license = "license";
};

// A table entry's name: a game whose table holds its states rather than
// their names (this one) gives the name through its state_name.
constexpr std::string_view overlay_entry_name(std::string_view name) { return name; }
template <typename State>
requires std::is_enum_v<State>
constexpr std::string_view overlay_entry_name(State state) { return state_name(state); }

template <typename StateTable>
constexpr OverlayStateNames overlay_state_names(const StateTable& table) {
  OverlayStateNames names;
  if constexpr (requires { table.MENU; }) names.menu = overlay_entry_name(table.MENU);
  if constexpr (requires { table.LEVEL_COMPLETE; }) {
    names.level_complete = overlay_entry_name(table.LEVEL_COMPLETE);
  }
  if constexpr (requires { table.GAME_COMPLETE; }) {
    names.game_complete = overlay_entry_name(table.GAME_COMPLETE);
  }
  if constexpr (requires { table.GAME_OVER; }) {
    names.game_over = overlay_entry_name(table.GAME_OVER);
  }
  if constexpr (requires { table.LICENSE; }) names.license = overlay_entry_name(table.LICENSE);
  return names;
}

// This game's table has no GAME_OVER, so that name is "game_over".
inline constexpr OverlayStateNames OVERLAY_STATES = overlay_state_names(GAME_STATES);

// The name of the game's current state; nullopt when the game gives none.
std::optional<std::string_view> current_state_name(const OverlayTarget& game);

// Whether the page shows the top bar, toast and text blocks: any state but
// the five named ones. An absent state is none of them, so it counts as active.
bool is_active_state(std::optional<std::string_view> state);

// Whether the game's level manager is at its last level; false when the game
// has no level manager or no is_last_level, and when the call fails.
bool safe_is_last(const OverlayTarget& game);

// The level-complete dialog from the arguments of a draw_level_complete call:
//   (list[, bool])      the list's items as lines, the bool as last-level flag;
//   (bool[, a, b, ...]) the flag, and with 3+ arguments the line "a / b";
//   anything else       every argument as one line.
// A flag not given comes from safe_is_last. The engine calls (lines, false).
ModalRecord capture_level_complete(const OverlayTarget& game, const OverlayArgs& args);
// The game-complete dialog: a first argument that is a list gives the lines.
ModalRecord capture_game_complete(const OverlayArgs& args);
// The guide dialog; its guide text stays on the desktop screen.
ModalRecord capture_license();

// The state record from the game's capture and state. In the dialog states a
// frame that captured no dialog still gets its standard dialog (without
// lines), and text blocks are asked for only in an active state.
OverlayPayload build_payload(const OverlayTarget& game);
