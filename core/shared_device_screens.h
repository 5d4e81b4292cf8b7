// shared_device_screens.h: the desktop's screens of a shared device, as
// plain state: who plays ("누가 하시나요?"), the records view per player, and
// the caregivers' area where players are set up, and its form that connects
// the device to the facility's server. Free of SDL, files and network:
// the desktop front end feeds it the game's inputs, typed text and the time,
// carries out what it asks for (start a game, save the list, read or copy a
// log, ask the facility's server) and draws its view; tests drive it with no
// window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device_screen_parts.h"
#include "game_input.h"
#include "geometry.h"
#include "hub_form.h"
#include "hub_service.h"
#include "player_roster.h"
#include "session_row.h"

enum class DeviceScreen { none, chooser, records, caregiver, confirm_remove, hub };

// What a screen shows, as a value: two equal views draw the same frame.
struct DeviceScreenView {
  DeviceScreen screen = DeviceScreen::none;
  std::string title;
  std::string hint;     // on the facility server's form: its lead text under the title
  std::string message;  // an answer to the last action (saved, name refused...)
  NewsTone message_tone = NewsTone::plain;
  std::vector<ScreenControl> controls;
  int focus = -1;  // index into controls, -1 for none
  // The records view: the chosen log's rows, newest last, and whether they are in.
  std::vector<SessionRow> rows;
  bool rows_loading = false;
  // The caregivers' area's text being typed, and the input method's
  // composition not yet committed (a Korean syllable being built; dots in
  // the password field). The server's form shows its fields' texts in their
  // controls' values.
  std::string typed;
  std::string composing;
  int hold_percent = 0;  // how far the caregivers' button has been held
  // How the sending to the facility's server stands (the records view, and
  // the server's form while connected and no answer is shown).
  std::string hub_status;
  NewsTone hub_status_tone = NewsTone::plain;
  bool operator==(const DeviceScreenView&) const = default;
};

class SharedDeviceScreens {
 public:
  SharedDeviceScreens(int width, int height);

  PlayerRoster& roster() { return roster_; }
  const PlayerRoster& roster() const { return roster_; }
  void set_roster(PlayerRoster roster) { roster_ = std::move(roster); }

  DeviceScreen screen() const { return screen_; }
  bool is_open() const { return screen_ != DeviceScreen::none; }
  // Whether the text field has the keyboard: typed characters go to it,
  // and Space is a character rather than a confirm.
  bool typing() const;

  // Who plays: when no player is offered, nothing opens and a guest plays at once.
  DeviceRequest open_chooser();
  // The records view, on the player who played last (the guest's records
  // on a device without players).
  DeviceRequest open_records();

  // The game's inputs while a screen is open.
  DeviceRequest apply(const GameInput& input, std::string_view now);
  // Text committed by the input method, and its composition in progress.
  DeviceRequest type(std::string_view text);
  void compose(std::string_view text) { composing_ = std::string(text); }
  DeviceRequest erase_last_character();
  // Tab and Shift+Tab: the next or previous control.
  void focus_step(int step);
  // The caregivers' button pressed (by a press on it or Enter on it) and let
  // go, and the time going by while it is held; it opens the caregivers'
  // area after kHoldMs.
  static constexpr int kHoldMs = 2000;
  void hold_start(int now_ms);
  void hold_end();
  bool holding() const { return hold_started_ms_ >= 0; }
  DeviceRequest hold_advance(int now_ms);

  // The chosen log's rows as read, for the records view.
  void take_rows(const std::optional<std::string>& key, std::vector<SessionRow> rows);
  void set_message(std::string message) { message_ = std::move(message); }
  // Whose records the records view shows: a key, or nothing for the guest's.
  const std::optional<std::string>& records_of() const { return records_of_; }

  // The facility's server: whether a service runs on this device (the
  // caregivers' area offers its form only then), how its sending stands
  // (a snapshot taken on the frame's thread), the settings in use for the
  // form that has just opened, and the answer to an ask by its ticket.
  void set_hub_available(bool available) { hub_available_ = available; }
  void set_hub_status(std::optional<HubSyncStatus> status);
  void fill_hub_form(const std::optional<HubSettings>& in_use);
  void take_hub_answer(int ticket, const HubCheck& answer);

  DeviceScreenView view() const;

 private:
  std::vector<ScreenControl> controls() const;
  std::vector<ScreenControl> chooser_controls() const;
  std::vector<ScreenControl> records_controls() const;
  std::vector<ScreenControl> caregiver_controls() const;
  std::vector<ScreenControl> confirm_controls() const;
  DeviceRequest activate_hub(const std::string& id);
  // Focus moved or the screen changed: the text input follows whether a
  // field now has the keyboard, and a composition left behind is dropped.
  DeviceRequest focus_moved(bool was_typing, int was_focus);
  void commit_composition(const std::vector<ScreenControl>& list, int field);
  std::string focused_id() const;
  std::string* typed_target();
  DeviceRequest activate(const ScreenControl& control, std::string_view now);
  DeviceRequest show_records_of(std::optional<std::string> key);
  DeviceRequest add_typed_player(std::string_view now);
  DeviceRequest go(DeviceScreen screen);
  int focus_index_of(std::string_view id) const;
  struct Grid {
    int columns = 1;
    int per_page = 1;
    int item_height = 0;
  };
  Rect chooser_area() const;
  Grid chooser_grid() const;

  int width_;
  int height_;
  PlayerRoster roster_;
  DeviceScreen screen_ = DeviceScreen::none;
  int focus_ = 0;
  int page_ = 0;  // which page of a list too long for the screen
  int hold_started_ms_ = -1;
  int hold_percent_ = 0;
  std::optional<std::string> records_of_;
  std::optional<std::string> rows_of_;  // whose rows `rows_` are
  bool rows_in_ = false;
  std::vector<SessionRow> rows_;
  std::string typed_;
  std::string composing_;
  std::string renaming_;  // the key whose name the field edits, or empty for a new player
  std::string removing_;  // the key the removal question is about
  std::string message_;
  HubForm hub_form_;
  bool hub_available_ = false;
  std::optional<HubSyncStatus> hub_status_;
};

// Where the records view's line on sending stands: across the bottom, under
// its buttons, two lines of the small face high.
Rect records_news_band(int width, int height);

// A request to start (true) or stop the text input.
DeviceRequest text_input_request(bool on);
