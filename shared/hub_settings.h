// hub_settings.h: a device's settings for a facility's server (address,
// database, the device's user and password, a facility certificate's
// fingerprint, the device's name) as read from a settings text, and what can
// be wrong with a connection, in the terms the screens explain to a
// caregiver. Pure: no network, no file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct HubSettings {
  std::string url;          // https://host[:port][/path], or http:// to this computer only
  std::string database;
  std::string user;
  std::string password;
  std::string fingerprint;  // a facility certificate's SHA-256, or empty
  std::string device_name;  // as the caregivers' page names this device, or empty
  bool operator==(const HubSettings&) const = default;
};

// What is wrong with a connection, each with its own text for a caregiver.
enum class HubProblem {
  none,
  missing_field,  // a needed field is empty (HubCheck::field names it)
  bad_address,    // the address is no http(s) address at all
  needs_https,    // http:// to another computer
  unreachable,    // no answer: wrong address, server off, no network
  certificate,    // TLS failed: the certificate or its fingerprint
  wrong_password, // the server refused the user or password
  no_database,    // no such database
  cannot_write,   // the user may not write to the database
  server_error,   // anything else the server answered
};

struct HubCheck {
  HubProblem problem = HubProblem::none;
  // For missing_field: which field, as its label's catalogue key
  // (hub_url_label, hub_database_label, hub_user_label, hub_password_label).
  std::string field;
  bool operator==(const HubCheck&) const = default;
};

// The catalogue key of the text that explains `problem` (hub_ok for none).
std::string_view hub_problem_text_key(HubProblem problem);

// What is wrong with the settings before any network is asked: a needed
// field empty, an address that is not one, http:// to another computer.
HubCheck validate_hub_settings(const HubSettings& settings);

// The settings a JSON text gives ({"url":…,"database":…,"user":…,"password":…,
// optionally "fingerprint" and "device_name"}), or nothing when it is not
// such an object. Validation is separate: the form shows what is wrong.
std::optional<HubSettings> hub_settings_from_json(std::string_view text);
// The settings as that JSON text; the password left out when asked.
std::string hub_settings_to_json(const HubSettings& settings, bool with_password);
