// hub_settings.cpp: reading, writing and checking a device's settings for a
// facility's server, before any network is asked.
#include "hub_settings.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "json_value.h"

namespace {

bool is_loopback_host(std::string_view host) {
  std::string lower(host);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "localhost" || lower == "127.0.0.1" || lower == "[::1]";
}

// The host of an http(s) address, or nothing when the address is not one:
// a scheme, a host, an optional port of digits, then a path or nothing. An
// address with a user name in it (user@host) is refused: the user and
// password belong in their own fields, never in an address that is shown.
struct Address {
  bool https = false;
  std::string host;
};

std::optional<Address> read_address(std::string_view url) {
  Address address;
  std::string_view rest;
  if (url.substr(0, 8) == "https://") {
    address.https = true;
    rest = url.substr(8);
  } else if (url.substr(0, 7) == "http://") {
    rest = url.substr(7);
  } else {
    return std::nullopt;
  }
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return std::nullopt;
  }
  const auto authority_end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, authority_end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string_view host = authority;
  std::string_view port;
  if (authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (port.empty()) return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return std::nullopt;
  }
  if (!port.empty() && std::stoi(std::string(port)) > 65535) return std::nullopt;
  address.host = std::string(host);
  return address;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string_view hub_problem_text_key(HubProblem problem) {
  switch (problem) {
    case HubProblem::none: return "hub_ok";
    case HubProblem::missing_field: return "hub_error_missing";
    case HubProblem::bad_address: return "hub_error_address";
    case HubProblem::needs_https: return "hub_error_https";
    case HubProblem::unreachable: return "hub_error_unreachable";
    case HubProblem::certificate: return "hub_error_certificate";
    case HubProblem::wrong_password: return "hub_error_password";
    case HubProblem::no_database: return "hub_error_database";
    case HubProblem::cannot_write: return "hub_error_forbidden";
    case HubProblem::server_error: return "hub_error_server";
  }
  return "hub_error_server";
}

HubCheck validate_hub_settings(const HubSettings& settings) {
  const std::array<std::pair<const std::string*, const char*>, 4> needed{{
      {&settings.url, "hub_url_label"},
      {&settings.database, "hub_database_label"},
      {&settings.user, "hub_user_label"},
      {&settings.password, "hub_password_label"},
  }};
  for (const auto& [value, label] : needed) {
    if (trimmed(*value).empty()) return {HubProblem::missing_field, label};
  }
  const auto address = read_address(settings.url);
  if (!address) return {HubProblem::bad_address, {}};
  if (!address->https && !is_loopback_host(address->host)) return {HubProblem::needs_https, {}};
  return {};
}

std::optional<HubSettings> hub_settings_from_json(std::string_view text) {
  const auto value = parse_json(text);
  if (!value || !value->as_object()) return std::nullopt;
  HubSettings settings;
  const std::array<std::pair<std::string*, const char*>, 6> members{{
      {&settings.url, "url"},
      {&settings.database, "database"},
      {&settings.user, "user"},
      {&settings.password, "password"},
      {&settings.fingerprint, "fingerprint"},
      {&settings.device_name, "device_name"},
  }};
  for (const auto& [field, name] : members) {
    const JsonValue* member = value->find(name);
    if (!member || member->is_null()) continue;
    const std::string* text_value = member->as_string();
    if (!text_value) return std::nullopt;
    *field = trimmed(*text_value);
  }
  // A password keeps its spaces: they may be part of it.
  if (const auto password = value->string_member("password")) settings.password = *password;
  return settings;
}

std::string hub_settings_to_json(const HubSettings& settings, bool with_password) {
  JsonValue::Object object{
      {"url", JsonValue(settings.url)},
      {"database", JsonValue(settings.database)},
      {"user", JsonValue(settings.user)},
  };
  if (with_password) object.emplace("password", JsonValue(settings.password));
  if (!settings.fingerprint.empty()) object.emplace("fingerprint", JsonValue(settings.fingerprint));
  if (!settings.device_name.empty()) object.emplace("device_name", JsonValue(settings.device_name));
  return JsonValue(std::move(object)).text();
}
