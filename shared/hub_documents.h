// hub_documents.h: the documents a device keeps on a facility's server (one
// per session row, one per player, one for the device), built from what the
// device holds, and the fixed ids that make sending a row twice harmless.
// Pure: no network, no file. Their forms: docs/facility-hub.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fnv_hash.h"
#include "json_value.h"
#include "player_roster.h"

// The device as its documents name it.
struct HubDevice {
  std::string id;        // 16 lower-case hex digits, made once per device
  std::string name;      // as the caregivers' page shows it
  std::string platform;  // linux, windows or web
};

// Whose file a row came from: a player's key and name, or "guest" with the
// guest's name for the device's own log.
struct HubPlayerRef {
  std::string key;
  std::string name;
};

inline constexpr std::string_view kHubGuestKey = "guest";

// A row's CSV line without its closing line break (CR LF, LF or CR).
std::string_view line_without_break(std::string_view line);

// session:<device id>:<player key>:<started_at>:<FNV-1a of the line, 8 hex>.
std::string session_document_id(std::string_view device_id, std::string_view player_key,
                                std::string_view started_at, std::string_view line);

// The session document of one CSV line of a log (with or without its line
// break), or nothing when the line is not one whole session row.
std::optional<JsonValue> session_document(std::string_view line, const HubPlayerRef& player,
                                          const HubDevice& device);

std::string player_document_id(std::string_view key);
JsonValue player_document(const Player& player);
// The players list's entry a server's player document gives, or nothing
// when it is not one (a wrong key, a name a device could not take, a time
// of another form).
std::optional<Player> player_from_document(const JsonValue& document);

std::string device_document_id(std::string_view device_id);
JsonValue device_document(const HubDevice& device, std::string_view last_sync,
                          std::int64_t waiting);
