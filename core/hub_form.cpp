// hub_form.cpp: the facility server's form: its layout, the settings as
// typed, validation before the network, and the answers as texts.
#include "hub_form.h"

#include <algorithm>

#include "constants.h"
#include "language.h"
#include "utf8.h"

namespace {

// Keeps the six typed texts of the server form and turns them into settings, screen controls and
// requests. Opening the form fills the texts; a press on check or save validates the typed
// settings first and only then hands back a request carrying a ticket. The answer comes back later
// with that ticket and becomes the line of news. The field table's order ties everything together:
// one index picks a field's row in the table, its stored text and its box in the layout.
constexpr int kMargin = 60;
constexpr int kColumnGap = 32;
constexpr int kRowGap = 10;
constexpr int kButtonHeight = 72;
constexpr int kMinFieldHeight = 64;  // every control at least 64 px tall
constexpr int kBottomMargin = 16;

// The drawer's line height for a face of `pixels`, rounded up: Noto Sans
// CJK's lines are some 1.45 em.
int line_height(int pixels) { return pixels * 3 / 2; }

// Strips spaces and tabs only, so a line break at either end stays. Text that is all blanks must
// return early, because substr would throw on a start of npos.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

ScreenControl button(std::string id, std::string_view label, Rect rect) {
  ScreenControl c;
  c.kind = ScreenControl::Kind::button;
  c.id = std::move(id);
  c.label = std::string(label);
  c.rect = rect;
  return c;
}

}  // namespace

// The order here is also the screen order, two to a row: entry 0 stands top left, entry 1 to its
// right, entry 2 below entry 0. The last value marks a secret, which is never prefilled, never
// trimmed and shown as dots.
const std::array<HubForm::Field, 6> HubForm::kFields{{
    {"hub_url", "hub_url_label", &HubSettings::url, false},
    {"hub_database", "hub_database_label", &HubSettings::database, false},
    {"hub_user", "hub_user_label", &HubSettings::user, false},
    {"hub_password", "hub_password_label", &HubSettings::password, true},
    {"hub_device", "hub_device_label", &HubSettings::device_name, false},
    {"hub_fingerprint", "hub_fingerprint_label", &HubSettings::fingerprint, false},
}};

const HubForm::Field* HubForm::field(std::string_view id) {
  for (const Field& f : kFields) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

// Works inward from both edges: the intro hangs from the top, the buttons and then the news are
// stacked up from the bottom, and three rows of fields share the room between.
HubFormLayout hub_form_layout(int width, int height) {
  const ScreenSettings s = settings_for_screen(width, height);
  const int line = line_height(s.FONT_SIZE_SMALL);
  const int label = s.FONT_SIZE_SMALL + 14;  // the label stands this far above its box
  HubFormLayout layout;
  layout.intro = {kMargin, 52 + line_height(s.FONT_SIZE_MEDIUM) / 2, width - 2 * kMargin,
                  2 * line + 8};
  layout.buttons_y = height - kBottomMargin - kButtonHeight;
  layout.news = {kMargin, 0, width - 2 * kMargin, 2 * line + 8};
  layout.news.y = layout.buttons_y - 12 - layout.news.h;
  const int fields_top = layout.intro.y + layout.intro.h + 8;
  const int room = layout.news.y - 10 - fields_top;
  // With a room of 360 and a label of 42, (360 - 126 - 20) / 3 gives 71; results outside 64 to 80
  // are clamped.
  const int field_h = std::clamp((room - 3 * label - 2 * kRowGap) / 3, kMinFieldHeight, 80);
  const int column_w = (width - 2 * kMargin - kColumnGap) / 2;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const int row = static_cast<int>(i) / 2;
    const int column = static_cast<int>(i) % 2;
    // At width 1440 a column is 644 wide, so field 3 (row 1, column 1) starts at x 736 and ends at
    // 1380, the right margin.
    layout.fields[i] = {kMargin + column * (column_w + kColumnGap),
                        fields_top + label + row * (label + field_h + kRowGap), column_w, field_h};
  }
  return layout;
}

// A stored password is left out, so its box opens empty. Zeroing the ticket makes an answer to an
// earlier ask be ignored.
void HubForm::fill(const std::optional<HubSettings>& in_use) {
  const HubSettings settings = in_use.value_or(HubSettings{});
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    texts_[i] = kFields[i].secret ? std::string() : settings.*kFields[i].member;
  }
  waiting_ticket_ = 0;
  answer({}, NewsTone::plain);
}

// Points at the stored text itself, so edits through it change the form; nullptr for an id that is
// no field.
std::string* HubForm::text_of(std::string_view id) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].id == id) return &texts_[i];
  }
  return nullptr;
}

// Text still being composed is added to a copy of its field, leaving the stored text alone.
// Secrets keep their outer blanks, which may belong to the password.
HubSettings HubForm::settings(std::string_view composing_in, std::string_view composing) const {
  HubSettings settings;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    std::string text = texts_[i];
    if (kFields[i].id == composing_in) text += composing;
    settings.*kFields[i].member = kFields[i].secret ? text : trimmed(text);
  }
  return settings;
}

void HubForm::answer(std::string text, NewsTone tone) {
  news_ = std::move(text);
  tone_ = tone;
}

// Other ids return a request of kind none. Settings that fail validation also send nothing, but
// set the news and may name the field to focus.
HubForm::Pressed HubForm::press(std::string_view id, const HubSettings& typed) {
  Pressed pressed;
  if (id == "hub_disconnect") {
    waiting_ticket_ = 0;  // an answer still on its way is about a server now forgotten
    answer(std::string(hub_text("hub_disconnected")), NewsTone::plain);
    pressed.request = DeviceRequest::of(DeviceRequest::Kind::hub_disconnect);
    return pressed;
  }
  if (id != "hub_check" && id != "hub_save") return pressed;
  const HubCheck problem = validate_hub_settings(typed);
  if (problem.problem != HubProblem::none) {
    // Drops any ask still under way, so its late answer can't replace the problem shown now.
    waiting_ticket_ = 0;
    answer(hub_check_text(problem), NewsTone::problem);
    for (const Field& f : kFields) {
      if (f.label_key == problem.field) pressed.focus_field = std::string(f.id);
    }
    if (problem.problem == HubProblem::bad_address || problem.problem == HubProblem::needs_https) {
      pressed.focus_field = "hub_url";
    }
    return pressed;
  }
  // A second press while the first is answered asks again; the newer answer is shown.
  waiting_ticket_ = ++last_ticket_;
  waiting_for_ = id == "hub_check" ? DeviceRequest::Kind::hub_check : DeviceRequest::Kind::hub_save;
  answer(std::string(hub_text("hub_checking")), NewsTone::waiting);
  pressed.request = DeviceRequest::of(waiting_for_);
  pressed.request.hub = typed;
  pressed.request.ticket = waiting_ticket_;
  return pressed;
}

// Takes only the answer to the latest ask, and only once. If check got ticket 1 and save then got
// ticket 2, answer 1 is dropped and answer 2 is worded as a save. Ticket 0 means nothing is
// awaited.
void HubForm::take_answer(int ticket, const HubCheck& check) {
  if (ticket == 0 || ticket != waiting_ticket_) return;
  waiting_ticket_ = 0;
  if (check.problem != HubProblem::none) {
    answer(hub_check_text(check), NewsTone::problem);
  } else if (waiting_for_ == DeviceRequest::Kind::hub_save) {
    answer(std::string(hub_text("hub_saved")), NewsTone::good);
  } else {
    answer(std::string(hub_text("hub_ok")), NewsTone::good);
  }
}

std::vector<ScreenControl> HubForm::controls(int width, int height, bool connected) const {
  const HubFormLayout layout = hub_form_layout(width, height);
  std::vector<ScreenControl> list;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    ScreenControl c;
    c.kind = ScreenControl::Kind::text_field;
    c.id = std::string(kFields[i].id);
    c.label = std::string(hub_text_at(kFields[i].label_key));
    c.rect = layout.fields[i];
    c.value = kFields[i].secret ? dots_for(texts_[i]) : texts_[i];
    list.push_back(std::move(c));
  }
  const int y = layout.buttons_y;
  // The left-hand buttons keep 16 px gaps: 60 to 260, 276 to 596, 612 to 812.
  list.push_back(button("hub_check", hub_text("hub_check"), {kMargin, y, 200, kButtonHeight}));
  list.push_back(button("hub_save", hub_text("hub_save"), {kMargin + 216, y, 320, kButtonHeight}));
  if (connected) {
    list.push_back(button("hub_disconnect", hub_text("hub_disconnect"),
                          {kMargin + 552, y, 200, kButtonHeight}));
  }
  list.push_back(button("close", players_text_at("caregiver_close"),
                        {width - kMargin - 200, y, 200, kButtonHeight}));
  return list;
}

// Only the missing-field text has a gap to fill; the field's label key is looked up to put its
// name there.
std::string hub_check_text(const HubCheck& check) {
  const std::string pattern(hub_text_at(hub_problem_text_key(check.problem)));
  if (check.problem != HubProblem::missing_field) return pattern;
  return fill_in_text(pattern, "name", hub_text_at(check.field));
}

// Steps by decoded character, not by byte, so a two-byte letter such as é gives one dot.
std::string dots_for(std::string_view secret) {
  std::string dots;
  for (std::size_t i = 0; i < secret.size();) {
    i += decode_utf8(secret, i).length;
    dots += "\u25CF";
  }
  return dots;
}
