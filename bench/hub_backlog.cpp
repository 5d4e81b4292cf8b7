// hub_backlog.cpp: how long a device's backlog takes to reach a facility's
// server: a log of N rows (2,000 by default) made in a scratch folder, then
// rounds of sending until nothing waits. Prints one JSON object.
//   hub_backlog URL DATABASE USER PASSWORD FOLDER [ROWS]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "file_session_store.h"
#include "http_client_factory.h"
#include "hub_sync.h"
#include "session_row.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: hub_backlog URL DATABASE USER PASSWORD FOLDER [ROWS]\n");
    return 2;
  }
  const int rows = argc > 6 ? std::stoi(argv[6]) : 2000;
  const std::filesystem::path folder = argv[5];
  std::filesystem::remove_all(folder);
  FileSessionStore store({folder, {}, {}, {}, {}});
  const std::string log = "vorlix_64_rhythm_memory_sessions.csv";
  using namespace std::chrono;
  std::string text = session_header_line();
  for (int n = 0; n < rows; ++n) {
    const SessionLocalTime start{local_days{2026y / 1 / 1} + minutes{17 * n}};
    text += session_row_line("vorlix_64_rhythm_memory", "completed", start, start + seconds{600},
                             "ko", {{"levels_cleared", 20}, {"correct_actions", 97}, {"score", n}});
  }
  // One append of the whole backlog: the rows as a device holds them after weeks offline.
  store.append_row(log, "", text, false);

  const auto http = make_http_client({argv[3], argv[4], "", 10, 60});
  HubSyncSetup setup;
  setup.settings = {argv[1], argv[2], argv[3], argv[4], "", ""};
  setup.device = {"bbbbbbbbbbbbbbbb", "bench", "linux"};
  setup.game_key = "vorlix_64_rhythm_memory";
  setup.guest_name = "guest";
  setup.now = [] { return std::string("2026-01-01T00:00:00"); };
  HubSync sync(setup, *http, [&](const std::function<void(SessionStore&)>& work) { work(store); });
  const auto began = steady_clock::now();
  std::int64_t sent = 0;
  int rounds = 0;
  HubRound round;
  do {
    round = sync.run_round();
    sent += round.sent;
    ++rounds;
  } while (round.waiting > 0 && round.problem == HubProblem::none && rounds < 10);
  const double seconds_taken = duration<double>(steady_clock::now() - began).count();
  std::printf(
      "{\"rows\":%d,\"sent\":%lld,\"waiting\":%lld,\"rounds\":%d,\"seconds\":%.3f,"
      "\"problem\":%d}\n",
      rows, static_cast<long long>(sent), static_cast<long long>(round.waiting), rounds,
      seconds_taken, static_cast<int>(round.problem));
  return round.problem == HubProblem::none && round.waiting == 0 ? 0 : 1;
}
