// hub_sync.cpp: one round of sending to a facility's server, and the check
// of a connection step by step.
#include "hub_sync.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "fnv_hash.h"
#include "json_value.h"
#include "session_row.h"

namespace {

constexpr std::string_view kCheckpointFormat = "kettavo-hub-sent 1";

std::string percent_encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// Where each CSV record of a text ends (after its line break), quoted line
// breaks inside a field included; a last record without a break is not one.
std::vector<std::size_t> record_ends(std::string_view text, std::size_t from) {
  std::vector<std::size_t> ends;
  bool quoted = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == '\n' || c == '\r')) {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ends.push_back(i + 1);
    }
  }
  return ends;
}

// A failed answer in the terms the screens explain.
HubProblem problem_of(const HttpResponse& response) {
  switch (response.failure) {
    case HttpFailure::unreachable:
    case HttpFailure::cancelled:
      return HubProblem::unreachable;
    case HttpFailure::certificate:
      return HubProblem::certificate;
    case HttpFailure::none:
      break;
  }
  switch (response.status) {
    case 401:
      return HubProblem::wrong_password;
    case 403:
      return HubProblem::cannot_write;
    case 404:
      return HubProblem::no_database;
    default:
      return HubProblem::server_error;
  }
}

std::string describe(const HttpResponse& response, std::string_view what) {
  if (response.failure != HttpFailure::none) return std::string(what) + ": " + response.error;
  return std::string(what) + ": HTTP " + std::to_string(response.status);
}

bool succeeded(const HttpResponse& response) {
  return response.failure == HttpFailure::none && response.status >= 200 && response.status < 300;
}

struct Checkpoint {
  std::string target;
  std::int64_t sent = 0;
  std::string prefix_hash;
};

std::optional<Checkpoint> read_checkpoint(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto value = parse_json(*text);
  if (!value || value->string_member("format") != kCheckpointFormat) return std::nullopt;
  Checkpoint cp;
  cp.target = value->string_member("target").value_or("");
  cp.sent = value->integer_member("sent_bytes", 0, INT64_C(1) << 50).value_or(0);
  cp.prefix_hash = value->string_member("prefix_hash").value_or("");
  return cp;
}

std::string checkpoint_text(const Checkpoint& cp) {
  return JsonValue(JsonValue::Object{{"format", kCheckpointFormat},
                                     {"target", cp.target},
                                     {"sent_bytes", cp.sent},
                                     {"prefix_hash", cp.prefix_hash}})
             .text() +
         "\n";
}

}  // namespace

// One log: the folder of its store ("" for the device's own), its file and whose it is.
struct HubSync::LogPlace {
  std::string folder;
  HubPlayerRef player;
};

HubSync::HubSync(HubSyncSetup setup, HttpClient& http, HubStoreRunner run_on_store)
    : setup_(std::move(setup)), http_(&http), run_on_store_(std::move(run_on_store)) {
  base_url_ = setup_.settings.url;
  while (!base_url_.empty() && base_url_.back() == '/') base_url_.pop_back();
}

std::string HubSync::database_url() const {
  return base_url_ + "/" + percent_encoded(setup_.settings.database);
}

std::string HubSync::target() const {
  return base_url_ + " " + setup_.settings.database + " " + setup_.device.id;
}

std::string HubSync::roster_file() const { return setup_.game_key + "_players.json"; }

HubCheck HubSync::check() {
  if (const HubCheck invalid = validate_hub_settings(setup_.settings);
      invalid.problem != HubProblem::none) {
    return invalid;
  }
  const HttpResponse root = http_->send("GET", base_url_ + "/");
  if (root.failure != HttpFailure::none) return {problem_of(root), {}};
  if (root.status >= 500) return {HubProblem::server_error, {}};
  const HttpResponse session = http_->send("GET", base_url_ + "/_session");
  if (!succeeded(session)) {
    return {session.status == 401 || session.status == 403 ? HubProblem::wrong_password
                                                           : problem_of(session),
            {}};
  }
  // A server that takes anybody answers with no name: the user was not checked.
  const auto answer = parse_json(session.body);
  const JsonValue* context = answer ? answer->find("userCtx") : nullptr;
  if (!context || context->string_member("name") != setup_.settings.user) {
    return {HubProblem::wrong_password, {}};
  }
  const HttpResponse database = http_->send("GET", database_url());
  if (!succeeded(database)) {
    const HubProblem p = problem_of(database);
    return {p == HubProblem::wrong_password ? HubProblem::cannot_write : p, {}};
  }
  std::string error;
  const HubProblem wrote = put_device_document("", -1, error);
  return {wrote == HubProblem::wrong_password ? HubProblem::cannot_write : wrote, {}};
}

HubProblem HubSync::put_device_document(const std::string& last_sync, std::int64_t waiting,
                                        std::string& error) {
  const std::string url =
      database_url() + "/" + percent_encoded(device_document_id(setup_.device.id));
  for (int attempt = 0; attempt < 2; ++attempt) {
    const HttpResponse current = http_->send("GET", url);
    if (current.failure != HttpFailure::none || (current.status != 200 && current.status != 404)) {
      error = describe(current, "device document");
      return problem_of(current);
    }
    std::string kept_sync = last_sync;
    std::int64_t kept_waiting = std::max<std::int64_t>(waiting, 0);
    std::string rev;
    if (current.status == 200) {
      if (const auto old = parse_json(current.body)) {
        rev = old->string_member("_rev").value_or("");
        // A check writes the document without a new time or count: the last ones stay.
        if (kept_sync.empty()) kept_sync = old->string_member("last_sync").value_or("");
        if (waiting < 0)
          kept_waiting = old->integer_member("waiting", 0, INT64_C(1) << 50).value_or(0);
      }
    }
    JsonValue::Object doc = *device_document(setup_.device, kept_sync, kept_waiting).as_object();
    if (!rev.empty()) doc["_rev"] = rev;
    const HttpResponse put = http_->send("PUT", url, JsonValue(std::move(doc)).text());
    if (succeeded(put)) return HubProblem::none;
    if (put.failure == HttpFailure::none && put.status == 409) continue;  // changed meanwhile
    error = describe(put, "device document");
    return problem_of(put);
  }
  error = "device document: kept changing";
  return HubProblem::server_error;
}

HubProblem HubSync::push_log(const LogPlace& place, HubRound& round, bool send) {
  const std::string log = setup_.game_key + "_sessions.csv";
  const std::string checkpoint_name = setup_.game_key + "_hub_sent.json";
  const std::string place_key = place.folder + "/" + log;
  // Read the log and its checkpoint; a log sent to its end and no longer
  // since is not read again.
  std::optional<std::string> text;
  std::optional<Checkpoint> checkpoint;
  bool unchanged = false;
  run_on_store_([&](SessionStore& root) {
    const std::shared_ptr<SessionStore> folder =
        place.folder.empty() ? nullptr : root.in_folder(place.folder);
    SessionStore& store = folder ? *folder : root;
    const auto known = verified_.find(place_key);
    if (known != verified_.end() && store.log_size(log) == known->second) {
      unchanged = true;
      return;
    }
    text = store.read_log(log);
    checkpoint = read_checkpoint(store.read_document(checkpoint_name));
  });
  if (unchanged || !text) return HubProblem::none;

  std::size_t start = 0;
  if (checkpoint && checkpoint->target == target() && checkpoint->sent >= 0 &&
      static_cast<std::size_t>(checkpoint->sent) <= text->size() &&
      checkpoint->prefix_hash == hex64(fnv1a64(std::string_view(*text).substr(
                                     0, static_cast<std::size_t>(checkpoint->sent))))) {
    start = static_cast<std::size_t>(checkpoint->sent);
  }
  // Otherwise the log is new here, or was replaced or shortened, or the
  // server is another: everything again (the fixed ids make that harmless).

  const std::vector<std::size_t> ends = record_ends(*text, start);
  struct Pending {
    std::size_t end;
    std::optional<JsonValue> doc;
  };
  std::vector<Pending> records;
  std::int64_t rows_left = 0;
  std::size_t from = start;
  for (const std::size_t end : ends) {
    auto doc = session_document(std::string_view(*text).substr(from, end - from), place.player,
                                setup_.device);
    if (doc) ++rows_left;
    records.push_back({end, std::move(doc)});
    from = end;
  }
  round.waiting += rows_left;
  if (!send) return HubProblem::none;

  std::size_t done_to = start;
  std::size_t next = 0;
  while (next < records.size()) {
    // A batch of rows; the header and any line that is no row ride along
    // as done.
    JsonValue::Array docs;
    std::vector<std::size_t> batch;
    std::size_t i = next;
    for (; i < records.size() && docs.size() < setup_.batch_size; ++i) {
      if (records[i].doc) {
        docs.push_back(*records[i].doc);
        batch.push_back(i);
      }
    }
    std::size_t advanced_to = i;  // records done when every document is taken
    if (!docs.empty()) {
      const HttpResponse answer =
          http_->send("POST", database_url() + "/_bulk_docs",
                      JsonValue(JsonValue::Object{{"docs", JsonValue(std::move(docs))}}).text());
      if (!succeeded(answer)) {
        round.error = describe(answer, "sending rows");
        return problem_of(answer);
      }
      const auto results = parse_json(answer.body);
      const JsonValue::Array* list = results ? results->as_array() : nullptr;
      if (!list || list->size() != batch.size()) {
        round.error = "sending rows: the server's answer is not one per row";
        return HubProblem::server_error;
      }
      // The checkpoint moves over the rows taken in order, up to the first refused.
      for (std::size_t k = 0; k < batch.size(); ++k) {
        const JsonValue& result = (*list)[k];
        const auto failed = result.string_member("error");
        if (failed && *failed != "conflict") {
          advanced_to = batch[k];
          round.error = "sending rows: the server refused one (" + *failed + ")";
          break;
        }
        ++round.sent;
        --round.waiting;
      }
    }
    done_to = advanced_to > 0 ? records[advanced_to - 1].end : start;
    if (advanced_to == next && records[next].doc) {
      // Not even the first row was taken.
      break;
    }
    const Checkpoint cp{target(), static_cast<std::int64_t>(done_to),
                        hex64(fnv1a64(std::string_view(*text).substr(0, done_to)))};
    run_on_store_([&](SessionStore& root) {
      const std::shared_ptr<SessionStore> folder =
          place.folder.empty() ? nullptr : root.in_folder(place.folder);
      SessionStore& store = folder ? *folder : root;
      store.put_document(checkpoint_name, checkpoint_text(cp));
    });
    if (advanced_to < i) break;
    next = i;
  }
  if (!round.error.empty()) return HubProblem::cannot_write;
  verified_[place_key] = static_cast<std::int64_t>(text->size());
  return HubProblem::none;
}

HubProblem HubSync::sync_players(HubRound& round) {
  const HttpResponse answer = http_->send(
      "GET",
      database_url() +
          "/_all_docs?include_docs=true&startkey=%22player%3A%22&endkey=%22player%3A%EF%BF%BF%22");
  if (!succeeded(answer)) {
    round.error = describe(answer, "players");
    return problem_of(answer);
  }
  struct ServerPlayer {
    std::string rev;
    std::optional<Player> player;
  };
  std::map<std::string, ServerPlayer> on_server;
  if (const auto all = parse_json(answer.body)) {
    if (const JsonValue* rows = all->find("rows"); rows && rows->as_array()) {
      for (const JsonValue& row : *rows->as_array()) {
        const JsonValue* doc = row.find("doc");
        if (!doc) continue;
        const std::string id = doc->string_member("_id").value_or("");
        if (id.rfind("player:", 0) != 0) continue;
        on_server[id.substr(7)] = {doc->string_member("_rev").value_or(""),
                                   player_from_document(*doc)};
      }
    }
  }

  JsonValue::Array pushes;
  std::optional<PlayerRoster> changed;
  run_on_store_([&](SessionStore& store) {
    const std::optional<std::string> text = store.read_document(roster_file());
    std::optional<PlayerRoster> roster = text ? PlayerRoster::from_json(*text) : PlayerRoster();
    // A list that cannot be read is left for a person: nothing written over it.
    if (!roster) return;
    bool any = false;
    for (const auto& [key, entry] : on_server) {
      if (entry.player && roster->merge(*entry.player)) any = true;
    }
    if (any) {
      const std::string error = store.put_document(roster_file(), roster->to_json());
      if (error.empty()) changed = roster;
    }
    for (const Player& p : roster->entries()) {
      const auto there = on_server.find(p.key);
      if (there != on_server.end() && there->second.player &&
          there->second.player->changed_at >= p.changed_at) {
        continue;
      }
      JsonValue::Object doc = *player_document(p).as_object();
      if (there != on_server.end() && !there->second.rev.empty()) doc["_rev"] = there->second.rev;
      pushes.push_back(JsonValue(std::move(doc)));
    }
  });
  if (changed && setup_.players_changed) setup_.players_changed(*changed);
  if (pushes.empty()) return HubProblem::none;
  const HttpResponse pushed =
      http_->send("POST", database_url() + "/_bulk_docs",
                  JsonValue(JsonValue::Object{{"docs", JsonValue(std::move(pushes))}}).text());
  if (!succeeded(pushed)) {
    round.error = describe(pushed, "players");
    return problem_of(pushed);
  }
  // A player changed on the server meanwhile ("conflict") is met next round.
  return HubProblem::none;
}

HubRound HubSync::run_round() {
  HubRound round;
  if (const HubCheck invalid = validate_hub_settings(setup_.settings);
      invalid.problem != HubProblem::none) {
    round.problem = invalid.problem;
    round.error = "settings incomplete";
    return round;
  }
  std::vector<LogPlace> places;
  std::optional<PlayerRoster> roster;
  run_on_store_([&](SessionStore& store) {
    if (const auto text = store.read_document(roster_file()))
      roster = PlayerRoster::from_json(*text);
    places.push_back({"", {std::string(kHubGuestKey), setup_.guest_name}});
    for (const std::string& key : store.folders_in("players")) {
      if (!is_player_key(key)) continue;
      const Player* p = roster ? roster->find(key) : nullptr;
      places.push_back({player_folder(key), {key, p ? p->name : std::string()}});
    }
  });
  HubProblem problem = HubProblem::none;
  // Every log is tried, so one refusing does not hold the others back; once
  // the server cannot be reached at all the rest are only counted.
  bool reachable = true;
  for (const LogPlace& place : places) {
    std::string error_before = round.error;
    round.error.clear();
    const HubProblem p = push_log(place, round, reachable);
    if (p != HubProblem::none && problem == HubProblem::none) problem = p;
    if (round.error.empty()) round.error = error_before;
    if (p == HubProblem::unreachable || p == HubProblem::certificate ||
        p == HubProblem::wrong_password) {
      reachable = false;  // the next log would fail the same way
    }
  }
  if (problem == HubProblem::unreachable || problem == HubProblem::certificate ||
      problem == HubProblem::wrong_password) {
    round.problem = problem;
    return round;
  }
  if (const HubProblem p = sync_players(round);
      p != HubProblem::none && problem == HubProblem::none) {
    problem = p;
  }
  const std::string now = problem == HubProblem::none && setup_.now ? setup_.now() : std::string();
  std::string error;
  if (const HubProblem p = put_device_document(now, round.waiting, error);
      p != HubProblem::none && problem == HubProblem::none) {
    problem = p;
    round.error = error;
  }
  round.problem = problem;
  if (problem == HubProblem::none) round.last_sync = now;
  return round;
}

std::chrono::milliseconds hub_retry_delay(int failures, double jitter) {
  if (failures <= 0) return std::chrono::milliseconds(0);
  const int doublings = std::min(failures - 1, 6);
  const double base = std::min(5000.0 * static_cast<double>(1 << doublings), 300000.0);
  const double spread = std::clamp(std::isfinite(jitter) ? jitter : 0.5, 0.0, 1.0);
  return std::chrono::milliseconds(static_cast<std::int64_t>(base * (0.8 + 0.4 * spread)));
}
