// shared_device_screens.cpp: the shared device's screens: their controls laid
// out on the frame, focus and presses, the held caregivers' button, the
// players list edited in the caregivers' area, and the facility server's form
// and status line.
#include "shared_device_screens.h"

#include <algorithm>

#include "constants.h"
#include "focus_move.h"
#include "hub_status_line.h"
#include "language.h"

namespace {

// Turns input into state changes and DeviceRequest values, which the caller carries out; nothing
// here reads files, reaches the network or draws. controls() rebuilds the current screen's list
// from the roster, page and status whenever it is asked, and focus_ is an index into that list, so
// a change to the page, the screen or the status has to come before an index is looked up. apply()
// finds the control meant by a key or press, activate() acts on its id, and go() resets the state
// shared between screens. Rows and server answers come back later through take_rows and
// take_hub_answer, and view() copies everything out for drawing.
constexpr int kMargin = 60;
constexpr int kGap = 16;
constexpr int kButtonHeight = 72;  // every control at least 64 px tall
constexpr int kTitleBottom = 140;
constexpr int kHintHeight = 90;
constexpr int kMinPlayerWidth = 280;  // a name of 20 Korean characters in the small font

std::string text(std::string_view key) { return std::string(players_text_at(key)); }

// A colour of -1 means the control belongs to no player, as for the guest or the close button.
ScreenControl control(ScreenControl::Kind kind, std::string id, std::string label, Rect rect,
                      int colour = -1) {
  ScreenControl c;
  c.kind = kind;
  c.id = std::move(id);
  c.label = std::move(label);
  c.rect = rect;
  c.colour = colour;
  return c;
}

// The prefix keeps a player's key apart from fixed ids such as "guest" or "close"; activate() cuts
// it off again to get the key back.
std::string player_id(std::string_view key) { return "player:" + std::string(key); }

// Lays `count` items out in a grid inside `area`, as few columns as let each
// row keep kButtonHeight; past what fits, the items go on pages.
struct GridFit {
  int columns = 1;
  // Counts items, not rows: the caller multiplies it by the page number to find a page's first
  // item.
  int per_page = 1;
  int item_height = kButtonHeight;
};

// An area of 1160 x 482 allows 3 columns (1176 / 296) and 5 rows (498 / 88). Six items overflow
// one column but make 3 rows in two, so two columns are used.
GridFit grid_for(const Rect& area, int count) {
  // One gap is added to the area because n items have only n - 1 gaps between them.
  const int max_columns = std::max(1, (area.w + kGap) / (kMinPlayerWidth + kGap));
  const int max_rows = std::max(1, (area.h + kGap) / (kButtonHeight + kGap));
  GridFit grid;
  for (int columns = 1; columns <= max_columns; ++columns) {
    // Set before the test, so that when no column count is enough the loop ends with the widest
    // grid and the rest goes to further pages.
    grid.columns = columns;
    if ((count + columns - 1) / columns <= max_rows) break;
  }
  grid.per_page = std::max(1, grid.columns * max_rows);
  // Rows really used on a full page, capped at what fits; a short list therefore gets taller
  // buttons.
  const int rows = std::max(1, std::min(max_rows, (count + grid.columns - 1) / grid.columns));
  // In the 482 pixel high area, 3 rows would give (482 - 32) / 3 = 150, cut to 140; 5 rows give
  // (482 - 64) / 5 = 83, still above kButtonHeight.
  grid.item_height = std::min(140, (area.h - kGap * (rows - 1)) / rows);
  return grid;
}

// An empty key stands for the guest, here as in records_of_.
DeviceRequest keyed(DeviceRequest::Kind kind, std::optional<std::string> key) {
  DeviceRequest request = DeviceRequest::of(kind);
  request.key = std::move(key);
  return request;
}

}  // namespace

// records_controls() places its bottom row of buttons from this band's top, so a taller band moves
// those buttons up and shortens the list of players.
Rect records_news_band(int width, int height) {
  // Two lines of the small face, as the drawer's face sets them (some 1.45 em).
  const int band = 2 * (settings_for_screen(width, height).FONT_SIZE_SMALL * 3 / 2) + 8;
  return {kMargin, height - band - 4, width - 2 * kMargin, band};
}

DeviceRequest text_input_request(bool on) {
  DeviceRequest request = DeviceRequest::of(DeviceRequest::Kind::text_input);
  request.text_on = on;
  return request;
}

// Frames under 400 pixels a side are laid out as 400, which keeps the subtractions of margins and
// button rows from starting with too little.
SharedDeviceScreens::SharedDeviceScreens(int width, int height)
    : width_(std::max(width, 400)), height_(std::max(height, 400)) {}

// Only the caregivers' area and the server's form have text fields. The answer depends on screen_
// and focus_ together, so callers that change either read it before and after to learn whether the
// keyboard must be switched.
bool SharedDeviceScreens::typing() const {
  if (screen_ != DeviceScreen::caregiver && screen_ != DeviceScreen::hub) return false;
  const auto list = controls();
  return focus_ >= 0 && focus_ < static_cast<int>(list.size()) &&
         list[static_cast<std::size_t>(focus_)].kind == ScreenControl::Kind::text_field;
}

// The one place where screen_ changes. It puts the focus on the first control and the page back to
// 0, and drops the held button, message and composed syllable, but leaves typed_, renaming_ and
// removing_ alone. Callers wanting another focus set it afterwards, and must then work out the
// keyboard request anew.
DeviceRequest SharedDeviceScreens::go(DeviceScreen screen) {
  // Read before screen_ changes, since typing() looks at the current screen.
  const bool was_typing = typing();
  screen_ = screen;
  focus_ = 0;
  page_ = 0;
  hold_end();
  message_.clear();
  composing_.clear();
  // Closing is reported as such even when a text field had the focus; it takes the place of a
  // keyboard request.
  if (screen == DeviceScreen::none) return DeviceRequest::of(DeviceRequest::Kind::closed);
  if (was_typing != typing()) return text_input_request(typing());
  return {};
}

// `field` is the index the focus had before it moved, and `list` the controls that index belongs
// to. Call it before focus_moved(), which clears composing_ and would lose the syllable.
void SharedDeviceScreens::commit_composition(const std::vector<ScreenControl>& list, int field) {
  // On the server's form a syllable still being composed stays in the field
  // it was typed in, as the caregiver saw it, when the focus leaves; the
  // name field drops it, as it always has.
  if (screen_ == DeviceScreen::hub && !composing_.empty() && field >= 0 &&
      field < static_cast<int>(list.size())) {
    // A button has no text to add to, hence the check for null.
    if (std::string* text = hub_form_.text_of(list[static_cast<std::size_t>(field)].id)) {
      *text += composing_;
    }
  }
  composing_.clear();
}

// Asks for the keyboard only when its state changes: from one field to another gives an empty
// request, from a field to a button switches it off.
DeviceRequest SharedDeviceScreens::focus_moved(bool was_typing, int was_focus) {
  if (focus_ != was_focus) composing_.clear();
  if (was_typing != typing()) return text_input_request(typing());
  return {};
}

std::string SharedDeviceScreens::focused_id() const {
  const auto list = controls();
  if (focus_ < 0 || focus_ >= static_cast<int>(list.size())) return {};
  return list[static_cast<std::size_t>(focus_)].id;
}

// Where typed and erased characters go: the focused field of the server's form, or the name being
// typed; null when the focus is on no text field, and both callers then do nothing.
std::string* SharedDeviceScreens::typed_target() {
  if (!typing()) return nullptr;
  if (screen_ == DeviceScreen::hub) return hub_form_.text_of(focused_id());
  return &typed_;
}

void SharedDeviceScreens::set_hub_status(std::optional<HubSyncStatus> status) {
  hub_status_ = std::move(status);
  // "연결 끊기" may have gone: the focus stays on a control that is there.
  if (screen_ == DeviceScreen::hub) {
    focus_ = std::clamp(focus_, 0, static_cast<int>(controls().size()) - 1);
  }
}

void SharedDeviceScreens::fill_hub_form(const std::optional<HubSettings>& in_use) {
  hub_form_.fill(in_use);
}

void SharedDeviceScreens::take_hub_answer(int ticket, const HubCheck& answer) {
  hub_form_.take_answer(ticket, answer);
}

// With no visible player there is nobody to choose, so the game starts at once, without a key, and
// no screen opens.
DeviceRequest SharedDeviceScreens::open_chooser() {
  if (!roster_.has_visible()) return DeviceRequest::of(DeviceRequest::Kind::start_game);
  go(DeviceScreen::chooser);
  const auto last = roster_.last_player();
  if (last) {
    const auto players = roster_.visible();
    for (std::size_t i = 0; i < players.size(); ++i) {
      if (players[i].key == *last) {
        // The page comes first because focus_index_of() searches only the controls of the current
        // page. With 6 to a page, the player at index 7 is on page 1 and gets focus 1.
        page_ = static_cast<int>(i) / chooser_grid().per_page;
        focus_ = focus_index_of(player_id(*last));
      }
    }
  }
  return {};
}

DeviceRequest SharedDeviceScreens::open_records() {
  go(DeviceScreen::records);
  // Sets records_of_, which decides the part of the list that records_controls() shows; looking up
  // the focus earlier could miss the chosen player.
  DeviceRequest request = show_records_of(roster_.last_player());
  focus_ = focus_index_of(records_of_ ? player_id(*records_of_) : "guest");
  return request;
}

DeviceRequest SharedDeviceScreens::show_records_of(std::optional<std::string> key) {
  records_of_ = std::move(key);
  // Rows already held for the same person are kept and nothing is asked for. Both conditions
  // count: rows_of_ alone may still name someone whose rows were cleared below.
  if (rows_in_ && rows_of_ == records_of_) return {};
  // Cleared together with the rows, so view() reports loading instead of showing the previous
  // person's rows under a new title.
  rows_in_ = false;
  rows_.clear();
  return keyed(DeviceRequest::Kind::load_rows, records_of_);
}

void SharedDeviceScreens::take_rows(const std::optional<std::string>& key,
                                    std::vector<SessionRow> rows) {
  // A late answer for a player no longer chosen is not shown.
  if (key != records_of_) return;
  // Remembered so that show_records_of() can tell whose rows it holds.
  rows_of_ = key;
  rows_ = std::move(rows);
  rows_in_ = true;
}

// An id that is not on the screen gives 0, the first control, so the result can be used as the
// focus without a check as long as the screen has controls.
int SharedDeviceScreens::focus_index_of(std::string_view id) const {
  const auto list = controls();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == id) return static_cast<int>(i);
  }
  return 0;
}

// The room between the title and the row of page buttons, which stands above the hint. An 800
// pixel high frame leaves 800 - 140 - 90 - 72 - 16 = 482.
Rect SharedDeviceScreens::chooser_area() const {
  return {kMargin, kTitleBottom, width_ - 2 * kMargin,
          height_ - kTitleBottom - kHintHeight - kButtonHeight - kGap};
}

SharedDeviceScreens::Grid SharedDeviceScreens::chooser_grid() const {
  // The extra one is the guest, who takes a place in the grid like a player; chooser_controls()
  // must count the same way or the pages would not match.
  const auto grid = grid_for(chooser_area(), static_cast<int>(roster_.visible().size()) + 1);
  return {grid.columns, grid.per_page, grid.item_height};
}

std::vector<ScreenControl> SharedDeviceScreens::chooser_controls() const {
  std::vector<ScreenControl> list;
  const auto players = roster_.visible();
  const int count = static_cast<int>(players.size()) + 1;  // the guest last
  const Rect area = chooser_area();
  const Grid grid = chooser_grid();
  // With 20 players and 15 to a page, page 1 starts at 15 and shows 21 - 15 = 6 items; the last,
  // index 20, is past the players and so becomes the guest.
  const int first = page_ * grid.per_page;
  const int shown = std::min(grid.per_page, count - first);
  const int width = (area.w - kGap * (grid.columns - 1)) / grid.columns;
  for (int i = 0; i < shown; ++i) {
    const int index = first + i;
    const Rect rect{area.x + (i % grid.columns) * (width + kGap),
                    area.y + (i / grid.columns) * (grid.item_height + kGap), width,
                    grid.item_height};
    if (index < static_cast<int>(players.size())) {
      const Player& p = players[static_cast<std::size_t>(index)];
      list.push_back(
          control(ScreenControl::Kind::player, player_id(p.key), p.name, rect, p.colour));
    } else {
      list.push_back(control(ScreenControl::Kind::player, "guest", text("players_guest"), rect));
    }
  }
  const int bottom = height_ - kHintHeight - kButtonHeight;
  if (count > grid.per_page) {
    // A page button exists only where there is a page to go to, so the number of controls differs
    // from page to page.
    if (page_ > 0) {
      list.push_back(control(ScreenControl::Kind::button, "prev_page", text("players_prev_page"),
                             {kMargin, bottom, 240, kButtonHeight}));
    }
    if (first + grid.per_page < count) {
      list.push_back(control(ScreenControl::Kind::button, "next_page", text("players_next_page"),
                             {width_ - kMargin - 240, bottom, 240, kButtonHeight}));
    }
  }
  return list;
}

std::vector<ScreenControl> SharedDeviceScreens::records_controls() const {
  std::vector<ScreenControl> list;
  // Whose records: the guest's first, then each player's, in a column on the left.
  const int column_w = std::min(360, width_ / 4);
  const int top = kTitleBottom;
  // Worked out from the bottom up: the news band, 4 pixels, then the buttons; the list gets what
  // is left above them.
  const int y = records_news_band(width_, height_).y - 4 - kButtonHeight;
  const int bottom = y - kGap;
  const int item_h = kButtonHeight;
  const int fits = std::max(1, (bottom - top + kGap) / (item_h + kGap));
  // Key and name together; the guest's key is empty, which lets one comparison with records_of_
  // serve guest and players alike.
  std::vector<std::pair<std::optional<std::string>, std::string>> whose;
  whose.emplace_back(std::nullopt, text("players_guest"));
  for (const Player& p : roster_.visible()) whose.emplace_back(p.key, p.name);
  // The window of the list keeps the chosen one in sight.
  int chosen = 0;
  for (std::size_t i = 0; i < whose.size(); ++i) {
    if (whose[i].first == records_of_) chosen = static_cast<int>(i);
  }
  // Puts the chosen one near the middle without running past either end. Of 10 entries with 5
  // fitting, entry 7 gives 7 - 2 = 5, so 5 to 9 are shown; entry 1 gives -1, raised to 0.
  const int first =
      std::clamp(chosen - fits / 2, 0, std::max(0, static_cast<int>(whose.size()) - fits));
  for (int i = first; i < std::min(static_cast<int>(whose.size()), first + fits); ++i) {
    const auto& [key, name] = whose[static_cast<std::size_t>(i)];
    const Player* p = key ? roster_.find(*key) : nullptr;
    ScreenControl c = control(ScreenControl::Kind::player, key ? player_id(*key) : "guest", name,
                              {kMargin, top + (i - first) * (item_h + kGap), column_w, item_h},
                              p ? p->colour : -1);
    // Marks whose records are shown, which stays put while the focus moves elsewhere.
    c.on = key == records_of_;
    list.push_back(std::move(c));
  }
  list.push_back(control(ScreenControl::Kind::button, "save_copy", text("records_save_copy"),
                         {kMargin, y, 320, kButtonHeight}));
  // A hold_button: pressing it only shows the hint to hold, and the way in is through hold_start()
  // and hold_advance().
  list.push_back(control(ScreenControl::Kind::hold_button, "caregiver", text("caregiver_button"),
                         {kMargin + 320 + kGap, y, 340, kButtonHeight}));
  list.push_back(control(ScreenControl::Kind::button, "close", text("caregiver_close"),
                         {width_ - kMargin - 200, y, 200, kButtonHeight}));
  return list;
}

std::vector<ScreenControl> SharedDeviceScreens::caregiver_controls() const {
  std::vector<ScreenControl> list;
  const int field_w = std::min(620, width_ - 2 * kMargin - 260 - kGap);
  // Must stay first in the list: go() sets the focus to 0, and hold_advance() counts on that being
  // the field for the name.
  list.push_back(control(ScreenControl::Kind::text_field, "name_field",
                         text(renaming_.empty() ? "players_name_label" : "players_rename_label"),
                         {kMargin, kTitleBottom + 40, field_w, kButtonHeight}));
  // Only committed text; view() passes the syllable being composed separately.
  list.back().value = typed_;
  list.push_back(control(ScreenControl::Kind::button, "add",
                         text(renaming_.empty() ? "players_add" : "players_rename_save"),
                         {kMargin + field_w + kGap, kTitleBottom + 40, 260, kButtonHeight}));
  // One row per player: the name, then its three controls.
  const int list_top = kTitleBottom + 40 + kButtonHeight + 2 * kGap + 40;
  const int list_bottom = height_ - kHintHeight - kButtonHeight - kGap;
  // On an 800 pixel high frame the list runs from 324 to 622, room for (298 + 16) / 88 = 3 rows; 7
  // players then need 3 pages.
  const int fits = std::max(1, (list_bottom - list_top + kGap) / (kButtonHeight + kGap));
  const auto players = roster_.visible();
  const int pages = std::max(1, (static_cast<int>(players.size()) + fits - 1) / fits);
  // Limits the page for this layout only, page_ itself stays as it is; a page past the end shows
  // the last one.
  const int page = std::clamp(page_, 0, pages - 1);
  // What the three 260 pixel controls leave for the name. At a width of 1280 that is 332, so the
  // controls start at 408, 684 and 960 and end at 1220, the right margin.
  const int name_w = std::max(200, width_ - 2 * kMargin - 3 * (260 + kGap));
  for (int i = page * fits; i < std::min(static_cast<int>(players.size()), (page + 1) * fits);
       ++i) {
    const Player& p = players[static_cast<std::size_t>(i)];
    const int y = list_top + (i - page * fits) * (kButtonHeight + kGap);
    int x = kMargin + name_w + kGap;
    ScreenControl toggle =
        control(ScreenControl::Kind::toggle, "clear:" + p.key,
                text("players_clear_colours") + ": " +
                    text(p.clear_colours ? "players_clear_on" : "players_clear_off"),
                {x, y, 260, kButtonHeight}, p.colour);
    toggle.on = p.clear_colours;
    // The label tells only the setting, so the player's name goes along separately.
    toggle.owner = p.name;
    list.push_back(std::move(toggle));
    x += 260 + kGap;
    list.push_back(control(ScreenControl::Kind::button, "rename:" + p.key, text("players_rename"),
                           {x, y, 260, kButtonHeight}, p.colour));
    x += 260 + kGap;
    list.push_back(control(ScreenControl::Kind::button, "remove:" + p.key, text("players_remove"),
                           {x, y, 260, kButtonHeight}, p.colour));
  }
  const int y = height_ - kHintHeight - kButtonHeight;
  if (pages > 1) {
    if (page > 0) {
      list.push_back(control(ScreenControl::Kind::button, "prev_page", text("players_prev_page"),
                             {kMargin, y, 200, kButtonHeight}));
    }
    if (page + 1 < pages) {
      list.push_back(control(ScreenControl::Kind::button, "next_page", text("players_next_page"),
                             {kMargin + 200 + kGap, y, 200, kButtonHeight}));
    }
  }
  if (hub_available_) {
    list.push_back(control(ScreenControl::Kind::button, "hub", std::string(hub_text("hub_button")),
                           {width_ - kMargin - 200 - kGap - 300, y, 300, kButtonHeight}));
  }
  list.push_back(control(ScreenControl::Kind::button, "close", text("caregiver_close"),
                         {width_ - kMargin - 200, y, 200, kButtonHeight}));
  return list;
}

// Keeping the player comes first, so go() puts the focus there and an immediate Confirm removes
// nobody.
std::vector<ScreenControl> SharedDeviceScreens::confirm_controls() const {
  const int w = 360;
  const int y = height_ / 2 + 40;
  return {control(ScreenControl::Kind::button, "remove_no", text("players_remove_no"),
                  {width_ / 2 - w - kGap, y, w, kButtonHeight}),
          control(ScreenControl::Kind::button, "remove_yes", text("players_remove_yes"),
                  {width_ / 2 + kGap, y, w, kButtonHeight})};
}

// Drawing, focus and presses all use this list, so what is seen and what reacts cannot differ. The
// order matters as well, since focus_ is an index into it.
std::vector<ScreenControl> SharedDeviceScreens::controls() const {
  switch (screen_) {
    case DeviceScreen::chooser:
      return chooser_controls();
    case DeviceScreen::records:
      return records_controls();
    case DeviceScreen::caregiver:
      return caregiver_controls();
    case DeviceScreen::confirm_remove:
      return confirm_controls();
    case DeviceScreen::hub:
      // A missing status counts as not connected.
      return hub_form_.controls(width_, height_, hub_status_ && hub_status_->configured);
    case DeviceScreen::none:
      break;
  }
  return {};
}

void SharedDeviceScreens::focus_step(int step) {
  const int count = static_cast<int>(controls().size());
  if (count == 0) return;
  const int was = focus_;
  // Wraps at both ends. The second remainder is for steps back: from 0 with 5 controls, -1 % 5 is
  // -1, plus 5 is 4, the last one.
  focus_ = ((focus_ + step) % count + count) % count;
  if (focus_ != was) commit_composition(controls(), was);
}

DeviceRequest SharedDeviceScreens::apply(const GameInput& input, std::string_view now) {
  if (!is_open()) return {};
  // The list as it stood before the input; indexes taken from it are valid only until the screen,
  // page or status changes.
  const auto list = controls();
  using Kind = GameInput::Kind;
  switch (input.kind) {
    case Kind::Back:
      if (screen_ == DeviceScreen::confirm_remove) return go(DeviceScreen::caregiver);
      // Through the close button's own path, so that the password typed is forgotten on Back too.
      if (screen_ == DeviceScreen::hub) return activate_hub("close");
      // The first Back only gives up the renaming; the next one leaves the area.
      if (screen_ == DeviceScreen::caregiver && !renaming_.empty()) {
        renaming_.clear();
        typed_.clear();
        return {};
      }
      // One level up: from the caregivers' area to the records, from the chooser or the records
      // out of the screens.
      return go(screen_ == DeviceScreen::caregiver ? DeviceScreen::records : DeviceScreen::none);
    case Kind::MoveFocus: {
      if (list.empty()) return {};
      std::vector<Rect> rects;
      for (const ScreenControl& c : list) rects.push_back(c.rect);
      const bool was_typing = typing();
      const int was_focus = focus_;
      focus_ = std::clamp(focus_, 0, static_cast<int>(list.size()) - 1);
      const bool sideways =
          input.direction == FocusDirection::Left || input.direction == FocusDirection::Right;
      const auto at = static_cast<std::size_t>(focus_);
      if (screen_ == DeviceScreen::hub && sideways &&
          list[at].kind == ScreenControl::Kind::text_field) {
        // Across the form's row: the other field beside it, never a button below.
        const int other = focus_ ^ 1;
        const bool right_column = (focus_ & 1) == 1;
        // Moves only towards the neighbour: Right from 2 goes to 3, Right from 3 stays at 3, Left
        // from 3 goes back to 2.
        if ((input.direction == FocusDirection::Right) != right_column) focus_ = other;
      } else {
        focus_ = move_focus(rects, focus_, input.direction);
      }
      // Before focus_moved(), which throws the composed syllable away.
      if (focus_ != was_focus) commit_composition(list, was_focus);
      return focus_moved(was_typing, was_focus);
    }
    case Kind::Confirm:
      if (focus_ >= 0 && focus_ < static_cast<int>(list.size())) {
        return activate(list[static_cast<std::size_t>(focus_)], now);
      }
      return {};
    case Kind::PressAt:
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].rect.contains(input.point)) continue;
        const bool was_typing = typing();
        // Done before the button acts, so that a check or save on the server's form finds the last
        // syllable already in its field.
        if (focus_ != static_cast<int>(i)) commit_composition(list, focus_);
        focus_ = static_cast<int>(i);
        // A press on a field only moves the focus there. Going on to activate() would treat it as
        // Enter, which in the name field adds the player.
        if (list[i].kind == ScreenControl::Kind::text_field) return text_input_request(true);
        DeviceRequest request = activate(list[i], now);
        // A request of the control's own goes first. Otherwise the keyboard may still need
        // switching: pressing "remove_no" gives an empty request but lands on the name field.
        if (request.kind == DeviceRequest::Kind::none && was_typing != typing()) {
          return text_input_request(typing());
        }
        return request;
      }
      return {};
    case Kind::Close:
      return go(DeviceScreen::none);
    default:
      return {};
  }
}

DeviceRequest SharedDeviceScreens::activate(const ScreenControl& control, std::string_view now) {
  const std::string& id = control.id;
  const auto key_after = [&id](std::string_view prefix) { return id.substr(prefix.size()); };
  if (screen_ == DeviceScreen::chooser) {
    if (id == "guest") {
      // The closed request from go() is dropped on purpose: start_game takes its place, since only
      // one request can be returned.
      go(DeviceScreen::none);
      return DeviceRequest::of(DeviceRequest::Kind::start_game);
    }
    if (id.starts_with("player:")) {
      const std::string key = key_after("player:");
      roster_.set_last_player(key);
      go(DeviceScreen::none);
      return keyed(DeviceRequest::Kind::start_game, key);
    }
  }
  // Handled ahead of the screens because the chooser and the caregivers' area share these ids.
  if (id == "prev_page" || id == "next_page") {
    page_ = std::max(0, page_ + (id == "next_page" ? 1 : -1));
    // The new page may have fewer controls, and the old index could point past its end.
    focus_ = std::min(focus_, static_cast<int>(controls().size()) - 1);
    return {};
  }
  if (screen_ == DeviceScreen::records) {
    if (id == "guest") return show_records_of(std::nullopt);
    if (id.starts_with("player:")) return show_records_of(key_after("player:"));
    if (id == "save_copy") return keyed(DeviceRequest::Kind::save_copy, records_of_);
    if (id == "close") return go(DeviceScreen::none);
    if (id == "caregiver") {
      // Held, not pressed: a tap by a player does not open the caregivers' area.
      message_ = text("caregiver_hold");
      return {};
    }
  }
  if (screen_ == DeviceScreen::hub) return activate_hub(id);
  if (screen_ == DeviceScreen::caregiver) {
    // Enter in the name field does the same as the button beside it; whether that adds or renames
    // depends on renaming_.
    if (id == "add" || id == "name_field") return add_typed_player(now);
    if (id == "close") return go(DeviceScreen::records);
    if (id == "hub" && hub_available_) {
      go(DeviceScreen::hub);
      hub_form_.fill(std::nullopt);  // until the front end fills in the settings in use
      DeviceRequest request = DeviceRequest::of(DeviceRequest::Kind::hub_form);
      // The keyboard request from go() was dropped above, so its state is carried in this one.
      request.text_on = typing();  // the address field has the keyboard
      return request;
    }
    if (id.starts_with("clear:")) {
      const std::string key = key_after("clear:");
      const Player* p = roster_.find(key);
      // The roster is saved only when it reports that the setting was changed.
      if (p && roster_.set_clear_colours(key, !p->clear_colours, now)) {
        return DeviceRequest::of(DeviceRequest::Kind::save_roster);
      }
      return {};
    }
    if (id.starts_with("rename:")) {
      // A key here switches the field and its button to renaming, and the next add_typed_player()
      // renames instead of adding.
      renaming_ = key_after("rename:");
      const Player* p = roster_.find(renaming_);
      typed_ = p ? p->name : "";
      composing_.clear();
      focus_ = focus_index_of("name_field");
      return text_input_request(true);
    }
    if (id.starts_with("remove:")) {
      // Nothing is removed yet; the key waits here for the answer on the next screen.
      removing_ = key_after("remove:");
      return go(DeviceScreen::confirm_remove);
    }
  }
  if (screen_ == DeviceScreen::confirm_remove) {
    // Only "remove_yes" reaches the roster; either answer leads back to the caregivers' area.
    const bool removed = id == "remove_yes" && roster_.remove(removing_, now);
    if (removed && records_of_ == removing_) records_of_.reset();
    go(DeviceScreen::caregiver);
    if (removed) return DeviceRequest::of(DeviceRequest::Kind::save_roster);
  }
  return {};
}

DeviceRequest SharedDeviceScreens::activate_hub(const std::string& id) {
  if (id == "close") {
    const bool was_typing = typing();
    hub_form_.forget_password();
    go(DeviceScreen::caregiver);
    focus_ = focus_index_of("hub");
    // The focus was moved off the name field that go() chose, so the keyboard is judged again from
    // the final position. The -1 equals no index, so any composed syllable is cleared.
    return focus_moved(was_typing, -1);
  }
  if (HubForm::field(id)) {
    // Enter in a field goes on to the next one; after the last, to "연결 확인".
    const bool was_typing = typing();
    const int was_focus = focus_;
    // Needs the old focus_, so it comes before the step to the next control.
    commit_composition(controls(), focus_);
    focus_ = std::min(focus_ + 1, static_cast<int>(controls().size()) - 1);
    return focus_moved(was_typing, was_focus);
  }
  // The syllable being composed is counted in the copy sent for checking, while the field itself
  // is left as it is.
  const HubSettings typed = hub_form_.settings(focused_id(), composing_);
  HubForm::Pressed pressed = hub_form_.press(id, typed);
  if (pressed.request.kind == DeviceRequest::Kind::hub_disconnect && hub_status_) {
    // Shown at once; the service's next snapshot says the same.
    hub_status_->configured = false;
    focus_ = focus_index_of("hub_check");
  }
  // The form answered by itself and names the field to mend; the focus goes there, and the
  // keyboard is asked for if it was off.
  if (!pressed.focus_field.empty()) {
    const bool was_typing = typing();
    const int was_focus = focus_;
    focus_ = focus_index_of(pressed.focus_field);
    return focus_moved(was_typing, was_focus);
  }
  return pressed.request;
}

DeviceRequest SharedDeviceScreens::add_typed_player(std::string_view now) {
  // A last syllable not yet committed by the input method is part of the name, as it is on the
  // screen.
  const std::string name = typed_ + composing_;
  const PlayerNameProblem problem = roster_.check_name(name, renaming_);
  static constexpr std::pair<PlayerNameProblem, std::string_view> kWhy[] = {
      {PlayerNameProblem::empty, "players_name_empty"},
      {PlayerNameProblem::too_long, "players_name_too_long"},
      {PlayerNameProblem::control_character, "players_name_bad"},
      {PlayerNameProblem::taken, "players_name_taken"}};
  // On a problem from this table the typed text stays, so the caregiver can correct it; any other
  // result goes on.
  for (const auto& [which, key] : kWhy) {
    if (problem == which) {
      message_ = text(key);
      return {};
    }
  }
  bool changed = false;
  if (!renaming_.empty()) {
    changed = roster_.rename(renaming_, name, now);
    renaming_.clear();
  } else {
    // Here an empty result from the roster is reported as a full list, and in that case too the
    // text typed is cleared below.
    changed = roster_.add(name, random_player_key, now).has_value();
    message_ = changed ? fill_in_text(text("players_added"), "name", tidy_player_name(name))
                       : text("players_full");
  }
  typed_.clear();
  composing_.clear();
  return changed ? DeviceRequest::of(DeviceRequest::Kind::save_roster) : DeviceRequest{};
}

DeviceRequest SharedDeviceScreens::type(std::string_view typed) {
  // Committed text replaces the preview of it; keeping both would show the syllable twice.
  composing_.clear();
  std::string* target = typed_target();
  if (!target) return {};
  // Line breaks and other control characters are not part of a name or a setting.
  for (const char c : typed) {
    // The cast matters: where char is signed, the bytes of Korean text are negative and would fail
    // the comparison. The three bytes ED 95 9C of one syllable all pass.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) *target += c;
  }
  return {};
}

DeviceRequest SharedDeviceScreens::erase_last_character() {
  std::string* target = typed_target();
  if (!target || target->empty()) return {};
  // Back over one whole UTF-8 character: its continuation bytes, then its lead.
  std::size_t end = target->size() - 1;
  while (end > 0 && (static_cast<unsigned char>((*target)[end]) & 0xC0) == 0x80) --end;
  // For "a" followed by a three-byte syllable, `end` goes from 3 back to 1, the lead byte, and
  // erasing from there leaves "a".
  target->erase(end);
  return {};
}

void SharedDeviceScreens::hold_start(int now_ms) {
  if (screen_ != DeviceScreen::records) return;
  // Kept at 0 or above because -1 is the mark hold_end() leaves for no hold.
  hold_started_ms_ = std::max(0, now_ms);
  hold_percent_ = 0;
  message_ = text("caregiver_hold");
}

void SharedDeviceScreens::hold_end() {
  hold_started_ms_ = -1;
  hold_percent_ = 0;
}

// To be called repeatedly while the button is held, as nothing here runs on its own; the
// percentage it stores is what view() hands out.
DeviceRequest SharedDeviceScreens::hold_advance(int now_ms) {
  if (!holding()) return {};
  // In 64 bits, so that neither the difference nor the multiplication by 100 below can overflow.
  const long long held = static_cast<long long>(now_ms) - hold_started_ms_;
  hold_percent_ = static_cast<int>(std::clamp(held * 100 / kHoldMs, 0LL, 100LL));
  if (held < kHoldMs) return {};
  hold_end();
  go(DeviceScreen::caregiver);
  focus_ = 0;  // the name field: the area opens ready for a name
  return text_input_request(true);
}

// A copy for drawing that changes nothing: the focus is limited to the list in the copy only, and
// is -1 on a screen without controls.
DeviceScreenView SharedDeviceScreens::view() const {
  DeviceScreenView v;
  v.screen = screen_;
  v.controls = controls();
  v.focus =
      v.controls.empty() ? -1 : std::clamp(focus_, 0, static_cast<int>(v.controls.size()) - 1);
  v.message = message_;
  v.hold_percent = hold_percent_;
  switch (screen_) {
    case DeviceScreen::chooser:
      v.title = text("players_who");
      v.hint = text("players_who_hint") + "  " + text("players_who_back");
      break;
    case DeviceScreen::records: {
      const Player* p = records_of_ ? roster_.find(*records_of_) : nullptr;
      v.title = p ? fill_in_text(text("records_title_of"), "name", p->name)
                  : std::string(records_text_at("records_title")) + " · " + text("records_guest");
      v.hint = text("records_view_hint");
      v.rows = rows_;
      // Tells a person without any rows from one whose rows have not come yet.
      v.rows_loading = !rows_in_;
      const HubStatusLine line = hub_status_line(hub_status_);
      v.hub_status = line.text;
      v.hub_status_tone = line.tone;
      break;
    }
    case DeviceScreen::caregiver:
      v.title = text("caregiver_title");
      v.hint = text("caregiver_back");
      v.typed = typed_;
      v.composing = composing_;
      break;
    case DeviceScreen::confirm_remove: {
      const Player* p = roster_.find(removing_);
      // A player no longer found leaves the name empty rather than failing.
      v.title = fill_in_text(text("players_remove_title"), "name", p ? p->name : "");
      v.hint = text("players_remove_body");
      break;
    }
    case DeviceScreen::hub: {
      v.title = std::string(hub_text("hub_title"));
      v.hint = std::string(hub_text("hub_intro"));
      // The form keeps its own answers, so they take the place of message_ on this screen.
      v.message = hub_form_.news();
      v.message_tone = hub_form_.news_tone();
      // Shown only while connected, unlike in the records view, which also says when the device is
      // not.
      if (hub_status_ && hub_status_->configured) {
        const HubStatusLine line = hub_status_line(hub_status_);
        v.hub_status = line.text;
        v.hub_status_tone = line.tone;
      }
      const HubForm::Field* field = HubForm::field(focused_id());
      // The syllable being composed in the password field would otherwise appear in clear, though
      // the committed text is dots.
      v.composing = field && field->secret ? dots_for(composing_) : composing_;
      break;
    }
    case DeviceScreen::none:
      break;
  }
  return v;
}
