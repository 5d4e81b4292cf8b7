// hub_form.h: the caregivers' form that connects this device to the
// facility's server: its six fields (the password kept out of every view),
// their places on the frame, the settings checked before any network is
// asked, and the server's answers to "연결 확인" and "저장하고 연결하기"
// as texts a caregiver reads. Pure: the front end carries out its asks.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device_screen_parts.h"
#include "hub_settings.h"

// Where the form's parts stand on a frame of a given size.
struct HubFormLayout {
  Rect intro;                  // the lead text under the title
  std::array<Rect, 6> fields;  // in HubForm::kFields' order, two to a row
  Rect news;                   // the answer, or how the sending stands
  int buttons_y = 0;           // the row of buttons at the bottom
};
HubFormLayout hub_form_layout(int width, int height);

class HubForm {
 public:
  struct Field {
    std::string_view id;
    std::string_view label_key;  // its label in HUB_TEXTS
    std::string HubSettings::*member;
    bool secret;  // shown as dots, never in clear
  };
  // In the order Tab goes through them: address, database, user, password,
  // this device's name, the certificate's fingerprint.
  static const std::array<Field, 6> kFields;
  static const Field* field(std::string_view id);

  // Fills the fields from the settings in use (their password is left out,
  // so the field is empty) and forgets the last answer.
  void fill(const std::optional<HubSettings>& in_use);
  // Forgets what was typed into the password field (on leaving the form).
  void forget_password() { texts_[3].clear(); }
  std::string* text_of(std::string_view id);

  // The settings as typed, `composing` counted in the field `composing_in`
  // (a syllable the input method has not committed yet is part of what the
  // caregiver sees). Trimmed, but for the password, whose spaces count.
  HubSettings settings(std::string_view composing_in, std::string_view composing) const;

  // What a press on one of the form's buttons asks for. A check or a save
  // is validated first: an empty field or an address the form refuses is
  // answered here, with no network; `focus_field` then names the field.
  struct Pressed {
    DeviceRequest request;
    std::string focus_field;
  };
  Pressed press(std::string_view id, const HubSettings& typed);
  // The answer to the ask with `ticket`; an answer to an older ask is not shown.
  void take_answer(int ticket, const HubCheck& answer);
  bool waiting() const { return waiting_ticket_ != 0; }

  // The fields and buttons on a frame; "연결 끊기" only while connected.
  std::vector<ScreenControl> controls(int width, int height, bool connected) const;
  const std::string& news() const { return news_; }
  NewsTone news_tone() const { return tone_; }

 private:
  void answer(std::string text, NewsTone tone);

  std::array<std::string, 6> texts_;
  int last_ticket_ = 0;
  int waiting_ticket_ = 0;  // the ask whose answer is awaited, or 0
  DeviceRequest::Kind waiting_for_ = DeviceRequest::Kind::none;
  std::string news_;
  NewsTone tone_ = NewsTone::plain;
};

// The text for a check's answer: hub_ok, or what is wrong (an empty field
// named by its label).
std::string hub_check_text(const HubCheck& check);
// A secret as one dot per character.
std::string dots_for(std::string_view secret);
