// hub_sync.h: sending a device's session logs to a facility's CouchDB and
// meeting its players list there, over the HTTP client and the session
// store: the rows of each log not yet sent go in batches (_bulk_docs), a
// "conflict" counting as already there since each row's id is fixed by the
// row; how far each log is sent is kept beside it (a checkpoint that a log
// replaced or shortened sends everything again). The player documents are
// merged into the players list and the entries changed here later are
// pushed; the device's own document says when it last sent. No thread and
// no clock of its own: the caller runs a round, and waits between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "http_client.h"
#include "hub_documents.h"
#include "hub_settings.h"
#include "player_roster.h"
#include "session_store.h"

// Runs `work` on the session store where its calls must run (the session
// writer's thread), and returns once it has run.
using HubStoreRunner = std::function<void(const std::function<void(SessionStore&)>& work)>;

struct HubSyncSetup {
  HubSettings settings;
  HubDevice device;
  std::string game_key;    // names the logs (<game key>_sessions.csv) and the players list
  std::string guest_name;  // the name a guest's rows carry
  std::size_t batch_size = 250;
  // The local time, YYYY-MM-DDTHH:MM:SS.
  std::function<std::string()> now;
  // After a round changed the players list file with entries from the
  // server: the list as it is now (called on the caller's thread).
  std::function<void(const PlayerRoster&)> players_changed;
};

struct HubRound {
  HubProblem problem = HubProblem::none;
  std::string error;         // for a log line: what failed, never a password
  std::int64_t sent = 0;     // rows the server took this round (new or already there)
  std::int64_t waiting = 0;  // rows not yet on the server
  std::string last_sync;     // when the round finished everything, or empty
};

class HubSync {
 public:
  HubSync(HubSyncSetup setup, HttpClient& http, HubStoreRunner run_on_store);

  // Tries the server step by step: reach it, log in, find the database,
  // write the device's document there.
  HubCheck check();
  // One round: every log's rows not yet sent, the players, the device's document.
  HubRound run_round();
  // Sends with `http` from the next call on (a fresh client for a round,
  // so that cancelling one leaves the next untouched); it must outlive its use.
  void use_client(HttpClient& http) { http_ = &http; }

 private:
  struct LogPlace;
  // Counts the log's rows not yet sent into round.waiting, and sends them
  // when `send`.
  HubProblem push_log(const LogPlace& place, HubRound& round, bool send);
  HubProblem sync_players(HubRound& round);
  HubProblem put_device_document(const std::string& last_sync, std::int64_t waiting,
                                 std::string& error);
  std::string database_url() const;
  std::string target() const;
  std::string roster_file() const;

  HubSyncSetup setup_;
  HttpClient* http_;
  HubStoreRunner run_on_store_;
  std::string base_url_;
  // Logs found whole and sent to their end this run, by place: their size then.
  std::map<std::string, std::int64_t> verified_;
};

// How long to wait after `failures` failed rounds in a row: 5 seconds,
// doubling up to 5 minutes, each spread by `jitter` in [0, 1) over ±20 %.
std::chrono::milliseconds hub_retry_delay(int failures, double jitter);
