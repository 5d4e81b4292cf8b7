// hub_documents.cpp: the documents a device sends to a facility's server.
#include "hub_documents.h"

#include <cstdio>

#include "session_row.h"

std::string_view line_without_break(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string session_document_id(std::string_view device_id, std::string_view player_key,
                                std::string_view started_at, std::string_view line) {
  char hash[9];
  std::snprintf(hash, sizeof hash, "%08x",
                static_cast<unsigned>(fnv1a32(line_without_break(line))));
  std::string id = "session:";
  id.append(device_id).append(":").append(player_key).append(":").append(started_at);
  return id + ":" + hash;
}

std::optional<JsonValue> session_document(std::string_view line, const HubPlayerRef& player,
                                          const HubDevice& device) {
  const std::string_view bare = line_without_break(line);
  // Read back as the log's reader reads a row: a whole record of whole numbers.
  const std::vector<SessionRow> rows = parse_session_rows(std::string(bare) + "\r\n");
  if (rows.size() != 1) return std::nullopt;
  const SessionRow& row = rows.front();
  JsonValue::Object doc{
      {"_id", session_document_id(device.id, player.key, row.started_at, bare)},
      {"type", "session"},
      {"game", row.game},
      {"status", row.status},
      {"started_at", row.started_at},
      {"ended_at", row.ended_at},
      {"duration_seconds", row.duration_seconds},
      {"language", row.language},
      {"player", JsonValue::Object{{"key", player.key}, {"name", player.name}}},
      {"device",
       JsonValue::Object{{"id", device.id}, {"name", device.name}, {"platform", device.platform}}},
  };
  for (std::size_t i = 0; i < kSessionCounters.size(); ++i) {
    doc.emplace(std::string(kSessionCounters[i]), row.counters[i]);
  }
  return JsonValue(std::move(doc));
}

std::string player_document_id(std::string_view key) { return "player:" + std::string(key); }

JsonValue player_document(const Player& player) {
  return JsonValue::Object{{"_id", player_document_id(player.key)},
                           {"type", "player"},
                           {"key", player.key},
                           {"name", player.name},
                           {"colour", player.colour},
                           {"hidden", player.hidden},
                           {"clear_colours", player.clear_colours},
                           {"changed_at", player.changed_at}};
}

std::optional<Player> player_from_document(const JsonValue& document) {
  if (document.string_member("type") != "player") return std::nullopt;
  const auto key = document.string_member("key");
  if (!key || document.string_member("_id") != player_document_id(*key)) return std::nullopt;
  // Read as the players list file reads an entry, with the same rules.
  const JsonValue list =
      JsonValue::Object{{"format", "kettavo-players 1"}, {"players", JsonValue::Array{document}}};
  const auto roster = PlayerRoster::from_json(list.text());
  if (!roster || roster->entries().size() != 1) return std::nullopt;
  const Player& player = roster->entries().front();
  const auto changed = document.string_member("changed_at").value_or("");
  if (player.changed_at != changed) return std::nullopt;
  if (PlayerRoster().check_name(player.name) != PlayerNameProblem::none) return std::nullopt;
  return player;
}

std::string device_document_id(std::string_view device_id) {
  return "device:" + std::string(device_id);
}

JsonValue device_document(const HubDevice& device, std::string_view last_sync,
                          std::int64_t waiting) {
  return JsonValue::Object{{"_id", device_document_id(device.id)},
                           {"type", "device"},
                           {"id", device.id},
                           {"name", device.name},
                           {"platform", device.platform},
                           {"last_sync", last_sync},
                           {"waiting", waiting}};
}
