// shared_device_drawer.cpp: the shared device's screens drawn control by
// control; the records view adds its chart (right and wrong answers per
// session as stacked bars, the share of right answers as a line), its
// table, newest first, and the line on sending to the facility's server; the
// server's form draws its fields (text too long for a box scrolls so its end
// shows) and its answer.
#include "shared_device_drawer.h"

#include <algorithm>
#include <array>
#include <string>

#include "hub_form.h"
#include "language.h"
#include "palette_in_use.h"
#include "record_dates.h"
#include "senior_helpers.h"
#include "shapes.h"
#include "utf8.h"

namespace {

// The same eight as the browser page's marks, so a person keeps their colour
// on every build.
constexpr std::array<Color, kPlayerColourCount> kMarks{{{0x1d, 0x4e, 0xd8},
                                                        {0xb9, 0x1c, 0x1c},
                                                        {0x15, 0x80, 0x3d},
                                                        {0x7e, 0x22, 0xce},
                                                        {0xb4, 0x53, 0x09},
                                                        {0x0f, 0x76, 0x6e},
                                                        {0xbe, 0x18, 0x5d},
                                                        {0x4b, 0x55, 0x63}}};

// Takes the first code point rather than the first byte, so a name starting with a two-byte letter
// gives both bytes and not half a character. An empty name gives an empty string before anything
// is decoded.
std::string first_character(const std::string& name) {
  if (name.empty()) return "";
  return name.substr(0, decode_utf8(name, 0).length);
}

// The circle is 20 less than the button's height but at most 56 across: a 60 high button gets 40,
// a 100 high one gets 56. The callers that write a name beside the mark repeat this size and the
// margin of 14 in their own sums, so a change here has to be made there too.
void draw_mark(SDL_Surface* frame, const Font& font, const Rect& button, int colour,
               const std::string& name) {
  const int size = std::min(button.h - 20, 56);
  const Rect circle{button.x + 14, button.y + (button.h - size) / 2, size, size};
  fill_rounded_rect(frame, circle, player_mark_colour(colour), size / 2);
  font.draw(frame, first_character(name), colors().WHITE, Anchor::Center,
            {circle.x + size / 2, circle.y + size / 2});
}

// A text field's box with its text, the composition underlined after it and,
// when it has the keyboard, the caret. A text wider than the box is drawn
// from where its end fits, clipped to the box.
void draw_text_field(SDL_Surface* frame, const Font& font, const ScreenControl& c, bool focused,
                     const DeviceScreenView& view) {
  const Palette& p = colors();
  // The label stands above the box, outside c.rect, so whoever places the fields must leave the
  // font's pixel size plus 14 free over each one.
  font.draw(frame, c.label, p.DARK_GRAY, Anchor::TopLeft,
            {c.rect.x, c.rect.y - font.pixel_size() - 14});
  draw_panel(frame, c.rect, p.WHITE, focused ? p.HEADER : p.PANEL_BORDER, 12, 3);
  // The view holds one composition for the whole screen; it belongs to the focused field, and the
  // other fields must not show it.
  const std::string composing = focused ? view.composing : std::string();
  constexpr int kPad = 18;
  // The last 6 are for the caret, which begins 2 after the text and is 3 wide; without them it
  // would be clipped off when the text fills the box.
  const int room = c.rect.w - 2 * kPad - 6;
  const int typed_w = c.value.empty() ? 0 : font.width(c.value);
  const int composing_w = composing.empty() ? 0 : font.width(composing);
  // How far the text moves left so that its end shows. In a box 400 wide the room is 358, so a
  // text of 500 shifts by 142: it starts 124 left of the box, ends 376 into it, and the caret
  // still falls inside the clip, which ends at 394.
  const int shift = std::max(0, typed_w + composing_w - room);
  const int y = c.rect.y + c.rect.h / 2;
  SDL_Rect before;
  // Setting a clip replaces the one before it, so the old one is kept here and put back at the
  // end.
  SDL_GetClipRect(frame, &before);
  // Inset past the 3 wide border, so scrolled text cannot paint over the frame of the box.
  const SDL_Rect inside{c.rect.x + 6, c.rect.y + 4, c.rect.w - 12, c.rect.h - 8};
  SDL_SetClipRect(frame, &inside);
  int x = c.rect.x + kPad - shift;
  if (typed_w > 0) font.draw(frame, c.value, p.BLACK, Anchor::MidLeft, {x, y});
  x += typed_w;
  if (composing_w > 0) {
    // The syllable still being composed, underlined as input methods show it.
    const Rect drawn = font.draw(frame, composing, p.BLACK, Anchor::MidLeft, {x, y});
    // Two rows of the underline lie on the foot of the drawn text and one below it.
    const Rect line{x, drawn.y + drawn.h - 2, composing_w, 3};
    fill_rect(frame, &line, p.BLACK);
    x += composing_w;
  }
  if (focused) {
    // x has moved past both the typed text and the composition by now, so the caret follows
    // whichever of them ends last.
    const Rect caret{x + 2, c.rect.y + 14, 3, c.rect.h - 28};
    fill_rect(frame, &caret, p.BLACK);
  }
  // Without this, whatever is drawn next on the frame would be cut to this field's box.
  SDL_SetClipRect(frame, &before);
}

// A line of news in `rect`, after a mark in its tone's colour, in the small
// face, or in a smaller size of it when that many lines do not fit.
void draw_news(SDL_Surface* frame, UIRenderer& ui, const Rect& rect, const std::string& text,
               NewsTone tone) {
  // Leaves before the mark is drawn, so no news means no lone dot either.
  if (text.empty()) return;
  const Palette& p = colors();
  const Color mark = tone == NewsTone::good      ? p.SUCCESS
                     : tone == NewsTone::problem ? p.ERROR
                     : tone == NewsTone::waiting ? p.ACCENT
                                                 : p.PANEL_BORDER;
  // The dot takes 22 and the gap after it 12, which makes the 34 taken from the text's width.
  const Rect box{rect.x + 34, rect.y, rect.w - 34, rect.h};
  FontPtr font = ui.font_small;
  constexpr int kGap = 4;
  // Tries the small face's own size first, then steps of 2 down to 20 at the least: from 28 that
  // is 28, 26, 24, 22, 20. The first size whose wrapped lines and gaps fit the height wins; if
  // none does, the last one tried stays. A small face already under 20 skips the loop and is used
  // as it is.
  for (int size = font->pixel_size(); size >= 20; size -= 2) {
    FontPtr sized =
        size == ui.font_small->pixel_size() ? ui.font_small : ui.font_small->with_size(size);
    // A size that cannot be had ends the search with the last font that worked, so font is not
    // replaced by null.
    if (!sized) break;
    font = sized;
    const int lines = static_cast<int>(wrap_text(text, *font, box.w).size());
    if (lines * font->line_size() + (lines - 1) * kGap <= rect.h) break;
  }
  const auto lines = wrap_text(text, *font, box.w);
  const int block = static_cast<int>(lines.size()) * font->line_size() +
                    (static_cast<int>(lines.size()) - 1) * kGap;
  // Centres the block: two lines of 30 with a gap of 4 make 64, so in a height of 80 they start 8
  // down. A block taller than the rectangle starts at its top edge, which keeps the first line in
  // place.
  const int top = rect.y + std::max(0, (rect.h - block) / 2);
  // Level with the middle of the first line, not of the whole block.
  const Rect dot{rect.x, top + font->line_size() / 2 - 11, 22, 22};
  fill_rounded_rect(frame, dot, mark, 11);
  int y = top;
  for (const std::string& line : lines) {
    font->draw(frame, line, p.BLACK, Anchor::TopLeft, {box.x, y});
    y += font->line_size() + kGap;
  }
}

// Draws one control by its kind. Here `focused` matters to text fields alone, for the caret and
// the composition; the focus outline is drawn by draw_shared_device_screen after all the controls.
void draw_control(SDL_Surface* frame, UIRenderer& ui, const ScreenControl& c,
                  const DeviceScreenView& view, bool focused) {
  const Font& font = *ui.font_small;
  const Palette& p = colors();
  switch (c.kind) {
    case ScreenControl::Kind::player: {
      const Color fill = c.on ? p.LIGHT_GRAY : p.WHITE;
      draw_panel(frame, c.rect, fill, c.on ? p.HEADER : p.PANEL_BORDER, 18, c.on ? 4 : 3);
      // A negative colour means a button without a mark, and its label is centred. The test must
      // come before draw_mark, because player_mark_colour would turn a negative index into the
      // first colour.
      if (c.colour >= 0) {
        draw_mark(frame, font, c.rect, c.colour, c.label);
        // Starts after the margin of 14, the circle as draw_mark sizes it, and a gap of 16: 86
        // from the left edge for a button 80 high.
        font.draw(frame, c.label, p.BLACK, Anchor::MidLeft,
                  {c.rect.x + 14 + std::min(c.rect.h - 20, 56) + 16, c.rect.y + c.rect.h / 2});
      } else {
        font.draw(frame, c.label, p.BLACK, Anchor::Center,
                  {c.rect.x + c.rect.w / 2, c.rect.y + c.rect.h / 2});
      }
      break;
    }
    case ScreenControl::Kind::text_field:
      draw_text_field(frame, font, c, focused, view);
      break;
    case ScreenControl::Kind::toggle:
      draw_button(frame, c.rect, c.label, font, c.on ? p.LIGHT_GRAY : p.WHITE,
                  c.on ? p.HEADER : p.PANEL_BORDER, p.BLACK);
      break;
    case ScreenControl::Kind::hold_button: {
      // Drawn without its label, which has to come after the progress fill or the fill would cover
      // it.
      draw_button(frame, c.rect, std::string_view(), font, p.WHITE, p.PANEL_BORDER, p.BLACK);
      if (view.hold_percent > 0) {
        // The fill grows from the left inside a margin of 4: at 50 percent a button 308 wide shows
        // 150. It multiplies before dividing because whole-number division first would give 0
        // until 100. The percentage must not pass 100 if the fill is to stay inside the button.
        const Rect done{c.rect.x + 4, c.rect.y + 4, (c.rect.w - 8) * view.hold_percent / 100,
                        c.rect.h - 8};
        fill_rounded_rect(frame, done, p.LIGHT_GRAY, 14);
      }
      font.draw(frame, c.label, p.BLACK, Anchor::Center,
                {c.rect.x + c.rect.w / 2, c.rect.y + c.rect.h / 2});
      break;
    }
    case ScreenControl::Kind::button:
      draw_button(frame, c.rect, c.label, font, p.WHITE, p.PANEL_BORDER, p.BLACK);
      if (c.colour >= 0) {
        const Rect stripe{c.rect.x + 6, c.rect.y + 10, 8, c.rect.h - 20};
        fill_rounded_rect(frame, stripe, player_mark_colour(c.colour), 4);
      }
      break;
  }
}

// Shows the two largest units: 3725 seconds give 1 hour and 2 minutes with the rest dropped, 125
// give 2 minutes and 5 seconds, 45 give seconds alone. A negative duration counts as 0.
std::string duration_text(std::int64_t seconds) {
  seconds = std::max<std::int64_t>(0, seconds);
  if (seconds >= 3600) {
    return fill_in_text(fill_in_text(std::string(records_text_at("records_duration_hours")),
                                     "hours", std::to_string(seconds / 3600)),
                        "minutes", std::to_string(seconds / 60 % 60));
  }
  if (seconds >= 60) {
    return fill_in_text(fill_in_text(std::string(records_text_at("records_duration_minutes")),
                                     "minutes", std::to_string(seconds / 60)),
                        "seconds", std::to_string(seconds % 60));
  }
  return fill_in_text(std::string(records_text_at("records_duration_seconds")), "seconds",
                      std::to_string(seconds));
}

// Expects the rows oldest first, as draw_table does: it keeps the end of the list and draws it
// from left to right.
void draw_chart(SDL_Surface* frame, UIRenderer& ui, const Rect& area,
                const std::vector<SessionRow>& rows) {
  const Palette& p = colors();
  draw_panel(frame, area, p.WHITE, p.PANEL_BORDER, 14, 2);
  const std::size_t shown = std::min<std::size_t>(rows.size(), 30);
  // With 50 rows these are the last 30, indexes 20 to 49.
  const std::vector<SessionRow> last(rows.end() - static_cast<std::ptrdiff_t>(shown), rows.end());
  ui.font_small->draw(frame,
                      fill_in_text(std::string(records_text_at("records_chart_title")), "count",
                                   std::to_string(shown)),
                      p.BLACK, Anchor::TopLeft, {area.x + 16, area.y + 10});
  // The legend under the heading: the bars' two parts by the table's column
  // names, and the line.
  int legend_x = area.x + area.w - 16;
  // Laid out from the right edge leftwards, each entry placed by where the one before it ended, so
  // on screen they read in reverse: correct, wrong, share.
  const std::pair<std::string_view, Color> legend[] = {
      {records_text_at("records_chart_share"), p.BLACK},
      {records_text_at("records_col_wrong"), p.ERROR},
      {records_text_at("records_col_correct"), p.SUCCESS}};
  for (const auto& [label, colour] : legend) {
    const Rect text = ui.font_small->draw(frame, std::string(label), p.BLACK, Anchor::TopRight,
                                          {legend_x, area.y + 52});
    const Rect swatch{text.x - 30, text.y + text.h / 2 - 10, 20, 20};
    fill_rect(frame, &swatch, colour);
    legend_x = swatch.x - 24;
  }
  const Rect plot{area.x + 16, area.y + 100, area.w - 32, area.h - 116};
  if (shown == 0) return;
  // Starts at 1 because the bar heights are divided by it, and every session shown may have no
  // answers.
  std::int64_t most = 1;
  for (const SessionRow& r : last) {
    most = std::max(most, r.counter("correct_actions") + r.counter("wrong_actions"));
  }
  // Counting at least 8 slots keeps a few sessions from turning into very wide bars. In a plot 800
  // wide, 3 sessions get slots of 100 and 30 get slots of 26 with bars of 17.
  const int slot = plot.w / static_cast<int>(std::max<std::size_t>(shown, 8));
  const int bar_w = std::max(6, slot * 2 / 3);
  // An x of -1 means no dot has been drawn yet, so the first dot gets no line leading to it.
  Point previous{-1, -1};
  for (std::size_t i = 0; i < last.size(); ++i) {
    const std::int64_t right = std::max<std::int64_t>(0, last[i].counter("correct_actions"));
    const std::int64_t wrong = std::max<std::int64_t>(0, last[i].counter("wrong_actions"));
    const int x = plot.x + static_cast<int>(i) * slot + (slot - bar_w) / 2;
    // Bars are scaled to the busiest session shown. With a plot 180 high and 20 answers at most,
    // 12 right and 3 wrong give heights of 108 and 27.
    const int right_h = static_cast<int>(std::min<std::int64_t>(right * plot.h / most, plot.h));
    // Capped by what the right answers left, so the stacked pair cannot rise above the plot.
    const int wrong_h =
        static_cast<int>(std::min<std::int64_t>(wrong * plot.h / most, plot.h - right_h));
    const Rect right_bar{x, plot.y + plot.h - right_h, bar_w, right_h};
    const Rect wrong_bar{x, right_bar.y - wrong_h, bar_w, wrong_h};
    fill_rect(frame, &right_bar, p.SUCCESS);
    fill_rect(frame, &wrong_bar, p.ERROR);
    // A session without answers has no share and would divide by zero. It gets no dot and leaves
    // `previous` alone, so the line runs straight from the session before it to the one after.
    if (right + wrong > 0) {
      // The share of right answers, as a dot on the line across the sessions.
      const Point dot{x + bar_w / 2,
                      plot.y + plot.h - static_cast<int>(right * plot.h / (right + wrong))};
      const Rect mark{dot.x - 5, dot.y - 5, 10, 10};
      fill_rounded_rect(frame, mark, p.BLACK, 5);
      if (previous.x >= 0) {
        // One small square per pixel along the longer axis leaves no holes in a steep line. The
        // divisor is held at 1 or more for two dots on the same spot.
        const int steps = std::max(std::abs(dot.x - previous.x), std::abs(dot.y - previous.y));
        for (int s = 0; s <= steps; ++s) {
          const Rect px{previous.x + (dot.x - previous.x) * s / std::max(steps, 1) - 1,
                        previous.y + (dot.y - previous.y) * s / std::max(steps, 1) - 1, 3, 3};
          fill_rect(frame, &px, p.BLACK);
        }
      }
      previous = dot;
    }
  }
}

void draw_table(SDL_Surface* frame, UIRenderer& ui, const Rect& area,
                const std::vector<SessionRow>& rows) {
  const Palette& p = colors();
  static constexpr std::array<std::string_view, 6> kHeads = {
      "records_col_when",    "records_col_status", "records_col_duration",
      "records_col_correct", "records_col_wrong",  "records_col_score"};
  constexpr int kColumnGap = 28;
  // The newest rows that fit, as text, under their headings.
  std::vector<std::array<std::string, 6>> lines;
  std::array<std::string, 6> heads;
  for (std::size_t c = 0; c < kHeads.size(); ++c)
    heads[c] = std::string(records_text_at(kHeads[c]));
  const int line_h = ui.font_small->pixel_size() + 14;
  // One line's height goes to the headings first. In an area 300 high with lines of 42, 258 remain
  // and 6 rows fit; an area too low for the headings gives 0 rather than a negative count.
  const int fits = std::max(0, (area.h - line_h) / line_h);
  for (std::size_t i = 0; i < rows.size() && static_cast<int>(i) < fits; ++i) {
    const SessionRow& r = rows[rows.size() - 1 - i];  // newest first
    // The cells must keep the order of kHeads, since widths and positions go by index. A status
    // other than "completed" is shown as stopped.
    lines.push_back(
        {records_date_text(r.started_at),
         std::string(records_text_at(r.status == "completed" ? "records_status_completed"
                                                             : "records_status_stopped")),
         duration_text(r.duration_seconds), std::to_string(r.counter("correct_actions")),
         std::to_string(r.counter("wrong_actions")), std::to_string(r.counter("score"))});
  }
  // Each column as wide as its widest text; a table wider than its place
  // is drawn in a smaller size of the same face.
  const auto widths_in = [&](const Font& font) {
    std::array<int, 6> widths{};
    for (std::size_t c = 0; c < kHeads.size(); ++c) {
      widths[c] = font.width(heads[c]);
      for (const auto& line : lines) widths[c] = std::max(widths[c], font.width(line[c]));
    }
    return widths;
  };
  FontPtr font = ui.font_small;
  std::array<int, 6> widths = widths_in(*font);
  int total = kColumnGap * 5;
  for (const int w : widths) total += w;
  if (total > area.w) {
    // Shrinks the font in proportion to the overflow, but not below 16: size 28 with a total of
    // 1200 in 900 becomes 21. The widths must be measured again, or the columns would keep the old
    // spacing. Row height stays that of the small font, so the number of rows worked out above
    // still holds.
    if (FontPtr smaller = font->with_size(std::max(16, font->pixel_size() * area.w / total))) {
      font = smaller;
      widths = widths_in(*font);
    }
  }
  const auto draw_line = [&](const std::array<std::string, 6>& cells, Color colour, int y) {
    int x = area.x;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      font->draw(frame, cells[c], colour, Anchor::TopLeft, {x, y});
      x += widths[c] + kColumnGap;
    }
  };
  draw_line(heads, p.HEADER, area.y);
  int y = area.y + line_h;
  for (const auto& line : lines) {
    draw_line(line, p.BLACK, y);
    y += line_h;
  }
}

void draw_records(SDL_Surface* frame, UIRenderer& ui, const DeviceScreenView& view) {
  const int w = frame->w;
  const int h = frame->h;
  // On a frame 1280 wide this is 60 + 320 + 32 = 412; the middle part stops growing at 360.
  const int left = 60 + std::min(360, w / 4) + 32;
  // On a frame 720 high the chart gets 195, and from a height of 930 on it stays at 300.
  const Rect chart{left, 140, w - left - 60, std::min(300, (h - 330) / 2)};
  const Rect band = records_news_band(w, h);
  const Rect table{left, chart.y + chart.h + 24, chart.w,
                   band.y - 4 - 72 - 24 - (chart.y + chart.h + 24)};
  const Palette& p = colors();
  // The line on sending to the facility's server, across the bottom.
  draw_news(frame, ui, band, view.hub_status, view.hub_status_tone);
  // Must be asked before the empty check; otherwise rows still on their way would be announced as
  // no records.
  if (view.rows_loading) {
    ui.font_small->draw(frame, std::string(players_text_at("records_loading")), p.DARK_GRAY,
                        Anchor::TopLeft, {left, 150});
    return;
  }
  if (view.rows.empty()) {
    draw_wrapped_text(frame, std::string(records_text_at("records_empty")), *ui.font_small,
                      p.DARK_GRAY, {left, 150, w - left - 60, 120}, 8, TextAlign::Left);
    return;
  }
  draw_chart(frame, ui, chart, view.rows);
  draw_table(frame, ui, table, view.rows);
}

}  // namespace

// Out-of-range indexes are clamped, so -1 gives the first colour and a too large one the last. The
// marks do not come from colors(), so a change of palette leaves them as they are.
const Color& player_mark_colour(int index) {
  return kMarks[static_cast<std::size_t>(std::clamp(index, 0, kPlayerColourCount - 1))];
}

// Paints the whole screen anew from the view and keeps nothing between calls. The order is the
// layering: background, headings and panels, the records or the caregivers' heading, controls,
// name boxes, focus outline, and the message last.
void draw_shared_device_screen(SDL_Surface* frame, UIRenderer& ui, const DeviceScreenView& view) {
  const Palette& p = colors();
  fill_rect(frame, nullptr, p.BACKGROUND);
  const int w = frame->w;
  const int h = frame->h;
  if (view.screen == DeviceScreen::hub) {
    const HubFormLayout layout = hub_form_layout(w, h);
    ui.font_medium->draw(frame, view.title, p.BLACK, Anchor::Center, {w / 2, 52});
    draw_wrapped_text(frame, view.hint, *ui.font_small, p.DARK_GRAY, layout.intro, 8,
                      TextAlign::Left);
    // The answer to the last ask, or else how the sending stands.
    if (!view.message.empty()) {
      draw_news(frame, ui, layout.news, view.message, view.message_tone);
    } else {
      draw_news(frame, ui, layout.news, view.hub_status, view.hub_status_tone);
    }
  } else if (view.screen == DeviceScreen::records) {
    ui.font_medium->draw(frame, view.title, p.BLACK, Anchor::Center, {w / 2, 70});
    // The keys' hint stands under the title, where an answer replaces it for a while.
    if (view.message.empty()) {
      ui.font_small->draw(frame, view.hint, p.DARK_GRAY, Anchor::Center, {w / 2, 118});
    }
  } else if (view.screen == DeviceScreen::confirm_remove) {
    // This panel has to be down before the controls are drawn, or it would cover those that lie on
    // it.
    const Rect box{w / 2 - 440, h / 2 - 200, 880, 380};
    draw_panel(frame, box, p.WHITE, p.PANEL_BORDER, 24, 3);
    ui.font_medium->draw(frame, view.title, p.BLACK, Anchor::Center, {w / 2, h / 2 - 120});
    draw_wrapped_text(frame, view.hint, *ui.font_small, p.DARK_GRAY,
                      {box.x + 40, h / 2 - 80, box.w - 80, 100});
  } else {
    ui.font_medium->draw(frame, view.title, p.BLACK, Anchor::Center, {w / 2, 70});
    draw_wrapped_text(frame, view.hint, *ui.font_small, p.DARK_GRAY, {60, h - 86, w - 120, 80});
  }
  if (view.screen == DeviceScreen::records) draw_records(frame, ui, view);
  if (view.screen == DeviceScreen::caregiver) {
    ui.font_small->draw(frame, std::string(players_text_at("players_title")), p.HEADER,
                        Anchor::TopLeft, {60, 140 + 40 + 72 + 20});
    // Three controls or fewer are taken to mean that there are no player rows. Adding or removing
    // a control that this screen always has means changing this number as well.
    if (view.controls.size() <= 3) {
      draw_wrapped_text(frame, std::string(players_text_at("players_none")), *ui.font_small,
                        p.DARK_GRAY, {60, 140 + 40 + 72 + 80, w - 120, 80}, 8, TextAlign::Left);
    }
  }
  for (std::size_t i = 0; i < view.controls.size(); ++i) {
    draw_control(frame, ui, view.controls[i], view, static_cast<int>(i) == view.focus);
  }
  // The caregivers' rows are named by the player they act on.
  if (view.screen == DeviceScreen::caregiver) {
    for (const ScreenControl& c : view.controls) {
      // The toggle marks a player's row and carries the owner's name and colour. The name box
      // fills the space from x = 60 to 16 short of the toggle, over anything already drawn there,
      // so a row must have one toggle with nothing to its left.
      if (c.kind != ScreenControl::Kind::toggle) continue;
      const Rect name_box{60, c.rect.y, c.rect.x - 60 - 16, c.rect.h};
      draw_panel(frame, name_box, p.WHITE, p.PANEL_BORDER, 18, 2);
      draw_mark(frame, *ui.font_small, name_box, c.colour, c.owner);
      ui.font_small->draw(
          frame, c.owner, p.BLACK, Anchor::MidLeft,
          {name_box.x + 14 + std::min(name_box.h - 20, 56) + 16, name_box.y + name_box.h / 2});
    }
  }
  // Drawn after every control and name box so that none of them paints over the outline. A focus
  // outside the list, such as -1, draws none.
  if (view.focus >= 0 && view.focus < static_cast<int>(view.controls.size())) {
    draw_focus_outline(frame, view.controls[static_cast<std::size_t>(view.focus)].rect, p.ACCENT);
  }
  // The hub screen has already shown its message in the news area. On the records screen this is
  // the spot where the hint was left out above, so the two conditions belong together.
  if (!view.message.empty() && view.screen != DeviceScreen::hub) {
    ui.font_small->draw(frame, view.message, p.HEADER, Anchor::Center, {w / 2, 118});
  }
}
