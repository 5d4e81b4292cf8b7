// Sending to a facility's server, against pouchdb-server on this computer's
// loopback: rows from two devices arrive once each, whatever fails in between
// (the server down, a connection cut in the middle, the same push again, a
// wrong password), checkpoints survive and notice a log replaced, and a
// player added on one device appears on the other.
#include "hub_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>

#include "file_session_store.h"
#include "http_client_factory.h"
#include "hub_test_server.h"
#include "session_row.h"

namespace fs = std::filesystem;

namespace {

// Runs single rounds of HubSync between Device objects, each one copy of the game, and a server
// started afresh for each test. round() builds a new client and a new HubSync every time, so what
// a round knows of earlier ones comes from the device's store, with its checkpoint files, and from
// the server. Tests compare rows added with rows sent, waiting and listed as sessions: a lost row
// leaves the list short, a doubled one makes it long. The last two tests need no server and check
// the retry delay and the pinned key by their numbers.
constexpr const char* kGame = "vorlix_64_rhythm_memory";
constexpr const char* kDatabase = "kettavo";

// A folder of this test's own: ctest runs the tests side by side.
fs::path fresh_folder(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = fs::path(KETTAVO_TEST_OUTPUT_DIR) / "hub" /
                       (info ? std::string(info->name()) : std::string("none")) / name;
  // Also clears the checkpoints and logs of a Device made twice in one test.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// All of a row follows from n, so two devices can hold the very same line: n = 3 is a stopped game
// from 09:03:00 to 09:04:03 with score 30.
std::string row_line(int n) {
  using namespace std::chrono;
  const SessionLocalTime start{local_days{2026y / 12 / 15} + hours{9} + minutes{n}};
  return session_row_line(kGame, n % 3 == 0 ? "stopped" : "completed", start,
                          start + seconds{60 + n % 50}, "ko",
                          {{"levels_cleared", n % 20}, {"correct_actions", n}, {"score", 10 * n}});
}

// One copy of the game: its logs' folder and how its sending is set up.
struct Device {
  // Declared before store, which is built from it: members are set in the order of their
  // declaration.
  fs::path folder;
  std::shared_ptr<SessionStore> store;
  std::mutex store_mutex;
  HubDevice identity;
  std::vector<PlayerRoster> players_seen;

  Device(const std::string& name, const std::string& id)
      : folder(fresh_folder(name)),
        store(std::make_shared<FileSessionStore>(FileSessionStoreOptions{folder, {}, {}, {}, {}})),
        identity{id, name, "linux"} {}

  // A player_folder_name leads to a log of the same file name in that folder, which has a
  // checkpoint of its own.
  void add_rows(int from, int count, const std::string& player_folder_name = {}) {
    const std::lock_guard lock(store_mutex);
    auto target = player_folder_name.empty() ? store : store->in_folder(player_folder_name);
    for (int n = from; n < from + count; ++n) {
      // A failed ASSERT leaves only this helper; the test is marked failed and goes on.
      ASSERT_TRUE(target
                      ->append_row(std::string(kGame) + "_sessions.csv", session_header_line(),
                                   row_line(n), true)
                      .ok);
    }
  }

  // The runner and the setup's players_changed both keep `this`, so the Device must outlive the
  // HubSync given them.
  HubStoreRunner runner() {
    return [this](const std::function<void(SessionStore&)>& work) {
      const std::lock_guard lock(store_mutex);
      work(*store);
    };
  }

  HubSyncSetup setup(const std::string& url, const std::string& user, const std::string& password) {
    HubSyncSetup s;
    s.settings = {url, kDatabase, user, password, "", ""};
    s.device = identity;
    s.game_key = kGame;
    s.guest_name = "손님";
    // 30 rows need at least five batches, so a push can be cut after the first has gone.
    s.batch_size = 7;  // several batches from a few rows
    s.now = [] { return std::string("2026-12-15T10:00:00"); };
    s.players_changed = [this](const PlayerRoster& r) { players_seen.push_back(r); };
    return s;
  }
};

class HubSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = server_.start(fresh_folder("server"),
                                          /*in_memory=*/false);
    if (why == "node is missing")
      GTEST_SKIP() << "node is missing: the facility-server tests need it";
    ASSERT_EQ(why, "");
    server_.create_database(kDatabase);
    server_.add_user("device-a", "pass-a");
    server_.add_user("device-b", "pass-b");
  }

  HubRound round(Device& device, const std::string& user, const std::string& password,
                 const std::string& url = {}) {
    // The empty option pins no key; 5 and 30 are the connect and request limits in seconds.
    auto http = make_http_client({user, password, "", 5, 30});
    // HttpClient is abstract, so HubSync works on a reference to it; http is declared first and
    // thus outlives sync.
    HubSync sync(device.setup(url.empty() ? server_.url() : url, user, password), *http,
                 device.runner());
    return sync.run_round();
  }

  // size() counts what the server lists and distinct() the different ids in it, so the two agree
  // when no id comes twice.
  std::multiset<std::string> sessions() {
    const auto ids = server_.ids_of_type(kDatabase, "session");
    return {ids.begin(), ids.end()};
  }

  static std::size_t distinct(const std::multiset<std::string>& ids) {
    return std::set<std::string>(ids.begin(), ids.end()).size();
  }

  HubTestServer server_;
};

TEST_F(HubSyncTest, RowsOfTwoDevicesArriveOnceEachAndAPushRepeatedAddsNothing) {
  Device a("device-a", "aaaaaaaaaaaaaaa1");
  Device b("device-b", "bbbbbbbbbbbbbbb2");
  a.add_rows(0, 20);
  a.add_rows(100, 5, "players/0f1e2d3c4b5a6978");
  b.add_rows(0, 12);  // the same rows, played on another device: other documents

  HubRound first = round(a, "device-a", "pass-a");
  EXPECT_EQ(first.problem, HubProblem::none) << first.error;
  EXPECT_EQ(first.sent, 25);
  EXPECT_EQ(first.waiting, 0);
  EXPECT_EQ(first.last_sync, "2026-12-15T10:00:00");
  EXPECT_EQ(round(b, "device-b", "pass-b").problem, HubProblem::none);
  // 25 from a and 12 from b. Ids made from the row alone would give 25, since b's rows repeat a's
  // first 12.
  EXPECT_EQ(sessions().size(), 37u);
  EXPECT_EQ(distinct(sessions()), 37u);

  // Nothing new: nothing sent. Every checkpoint gone (a fresh install over
  // the same logs): everything again, taken as already there.
  EXPECT_EQ(round(a, "device-a", "pass-a").sent, 0);
  fs::remove(a.folder / (std::string(kGame) + "_hub_sent.json"));
  fs::remove(a.folder / "players/0f1e2d3c4b5a6978" / (std::string(kGame) + "_hub_sent.json"));
  const HubRound again = round(a, "device-a", "pass-a");
  EXPECT_EQ(again.problem, HubProblem::none) << again.error;
  // sent counts rows the server already had, so it is 25 again while the documents stay at 37.
  EXPECT_EQ(again.sent, 25);
  EXPECT_EQ(sessions().size(), 37u);

  // The device's document says when it last sent and what waits.
  const auto doc = parse_json(
      server_.admin("GET", std::string("/") + kDatabase + "/device:aaaaaaaaaaaaaaa1").body);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->string_member("last_sync"), "2026-12-15T10:00:00");
  EXPECT_EQ(doc->integer_member("waiting", 0, 1000), 0);
  EXPECT_EQ(doc->string_member("name"), "device-a");
}

TEST_F(HubSyncTest, RowsAddedWhileTheServerIsDownArriveOnceWhenItIsBack) {
  Device a("device-a", "aaaaaaaaaaaaaaa1");
  a.add_rows(0, 4);
  ASSERT_EQ(round(a, "device-a", "pass-a").problem, HubProblem::none);
  server_.stop();
  a.add_rows(4, 6);
  a.add_rows(30, 2, "players/0f1e2d3c4b5a6978");
  const HubRound down = round(a, "device-a", "pass-a");
  EXPECT_EQ(down.problem, HubProblem::unreachable);
  // Six in the device's log and two in the player's; the four sent before are left out.
  EXPECT_EQ(down.waiting, 8);  // every log's rows counted, though none could go
  EXPECT_TRUE(down.last_sync.empty());
  a.add_rows(10, 3);
  ASSERT_EQ(server_.restart(), "");
  const HubRound back = round(a, "device-a", "pass-a");
  EXPECT_EQ(back.problem, HubProblem::none) << back.error;
  // The 8 that waited and the 3 added since; with the first 4 that makes 15 documents.
  EXPECT_EQ(back.sent, 11);
  EXPECT_EQ(sessions().size(), 15u);
  EXPECT_EQ(distinct(sessions()), 15u);
}

TEST_F(HubSyncTest, AConnectionCutInTheMiddleOfAPushLosesAndDoublesNothing) {
  // Cut while the rows go up (the server never has the whole batch), and
  // while its answer comes back (the server took rows the device never heard of).
  for (const auto direction :
       {CuttingProxy::Direction::to_server, CuttingProxy::Direction::to_client}) {
    SCOPED_TRACE(direction == CuttingProxy::Direction::to_server ? "request cut" : "answer cut");
    // Both passes use the same device id and rows, so sessions left from the first would hide a
    // loss in the second.
    server_.admin("DELETE", std::string("/") + kDatabase);
    server_.create_database(kDatabase);
    Device a("device-a", "aaaaaaaaaaaaaaa1");
    a.add_rows(0, 30);
    CuttingProxy proxy(server_.port());
    const std::string through = "http://127.0.0.1:" + std::to_string(proxy.port());
    // Let the first requests (the first batch) through, then cut a later one midway.
    HubRound cut;
    // Where a batch falls in the traffic is not fixed, so the limit rises by 2500 bytes, 1500,
    // 4000, 6500 and so on, until a round reports a problem; 39000 is the last of 16 tries.
    for (std::int64_t bytes = 1500; bytes < 40000 && cut.problem == HubProblem::none;
         bytes += 2500) {
      // With its checkpoint gone the round sends all 30 rows, even when the try before got
      // through.
      fs::remove(a.folder / (std::string(kGame) + "_hub_sent.json"));
      proxy.cut_after(direction, bytes);
      cut = round(a, "device-a", "pass-a", through);
    }
    ASSERT_GE(proxy.cuts_done(), 1);
    EXPECT_EQ(cut.problem, HubProblem::unreachable);
    EXPECT_GT(cut.waiting, 0);
    const HubRound after = round(a, "device-a", "pass-a", through);
    EXPECT_EQ(after.problem, HubProblem::none) << after.error;
    EXPECT_EQ(after.waiting, 0);
    EXPECT_EQ(sessions().size(), 30u);
    EXPECT_EQ(distinct(sessions()), 30u);
  }
}

TEST_F(HubSyncTest, AWrongPasswordSaysSoAndKeepsTheRowsForLater) {
  Device a("device-a", "aaaaaaaaaaaaaaa1");
  a.add_rows(0, 5);
  auto http = make_http_client({"device-a", "not-it", "", 5, 30});
  HubSync wrong(a.setup(server_.url(), "device-a", "not-it"), *http, a.runner());
  EXPECT_EQ(wrong.check().problem, HubProblem::wrong_password);
  const HubRound refused = wrong.run_round();
  EXPECT_EQ(refused.problem, HubProblem::wrong_password);
  EXPECT_EQ(refused.waiting, 5);
  EXPECT_EQ(refused.error.find("not-it"), std::string::npos);
  EXPECT_TRUE(sessions().empty());
  const HubRound right = round(a, "device-a", "pass-a");
  EXPECT_EQ(right.problem, HubProblem::none);
  // The refused round recorded nothing as sent, so all five go now.
  EXPECT_EQ(right.sent, 5);
}

TEST_F(HubSyncTest, TheCheckSaysWhatIsWrong) {
  server_.create_database("locked");
  // Only "someone" is a member, so device-a's password is right but the database stays closed to
  // it.
  server_.admin("PUT", "/locked/_security",
                R"({"admins":{"names":[],"roles":[]},"members":{"names":["someone"],"roles":[]}})");
  server_.create_database("readonly");
  // The server runs this function on each write and refuses users without the _admin role:
  // device-a can read here but not write.
  server_.admin(
      "PUT", "/readonly/_design/readonly",
      R"({"validate_doc_update":"function(d,o,u){if(u.roles.indexOf('_admin')<0)throw({forbidden:'read only'});}"})");
  const std::string closed = "http://127.0.0.1:" + std::to_string(free_loopback_port());
  // Each case changes one field of the first, so the problem has one cause. Plain http passes on
  // loopback, as in the first, but not to the address in the last.
  const struct {
    std::string url, database, user, password;
    HubProblem problem;
  } cases[] = {
      {server_.url(), kDatabase, "device-a", "pass-a", HubProblem::none},
      {server_.url() + "/", kDatabase, "device-a", "pass-a", HubProblem::none},
      {closed, kDatabase, "device-a", "pass-a", HubProblem::unreachable},
      {server_.url(), kDatabase, "device-a", "pass-b", HubProblem::wrong_password},
      {server_.url(), kDatabase, "nobody", "pass-a", HubProblem::wrong_password},
      {server_.url(), "no_such_db", "device-a", "pass-a", HubProblem::no_database},
      {server_.url(), "locked", "device-a", "pass-a", HubProblem::cannot_write},
      {server_.url(), "readonly", "device-a", "pass-a", HubProblem::cannot_write},
      {"http://192.168.0.10:5984", kDatabase, "device-a", "pass-a", HubProblem::needs_https},
  };
  Device a("device-a", "aaaaaaaaaaaaaaa1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.database + " " + c.user);
    auto http = make_http_client({c.user, c.password, "", 3, 10});
    HubSyncSetup setup = a.setup(c.url, c.user, c.password);
    setup.settings.database = c.database;
    HubSync sync(setup, *http, a.runner());
    EXPECT_EQ(sync.check().problem, c.problem);
  }
}

TEST_F(HubSyncTest, ALogReplacedOrShortenedIsSentAgainWhole) {
  Device a("device-a", "aaaaaaaaaaaaaaa1");
  a.add_rows(0, 10);
  ASSERT_EQ(round(a, "device-a", "pass-a").sent, 10);
  // A person put back an older copy with other rows after its start.
  fs::remove(a.folder / (std::string(kGame) + "_sessions.csv"));
  a.add_rows(0, 3);
  a.add_rows(50, 2);
  const HubRound after = round(a, "device-a", "pass-a");
  EXPECT_EQ(after.problem, HubProblem::none) << after.error;
  EXPECT_EQ(after.sent, 5);
  // Five sent again, but rows 0 to 2 were there already: 10 + 2 = 12.
  EXPECT_EQ(sessions().size(), 12u);
  // Replaced by a longer log whose first bytes differ: sent whole too.
  fs::remove(a.folder / (std::string(kGame) + "_sessions.csv"));
  // Twenty rows are more than the five last sent, so length alone would not show the replacement;
  // none is on the server yet, and 12 + 20 = 32.
  a.add_rows(200, 20);
  const HubRound longer = round(a, "device-a", "pass-a");
  EXPECT_EQ(longer.sent, 20);
  EXPECT_EQ(sessions().size(), 32u);
}

TEST_F(HubSyncTest, APlayerAddedOnOneDeviceAppearsOnTheOtherAndRenamesFollow) {
  Device a("device-a", "aaaaaaaaaaaaaaa1");
  Device b("device-b", "bbbbbbbbbbbbbbb2");
  const std::string roster_file = std::string(kGame) + "_players.json";
  PlayerRoster on_a;
  // The key is what ties a player together: it finds the entry on both devices, chooses the folder
  // and appears in the session ids.
  const auto key = on_a.add("김영희", random_player_key, "2026-12-15T09:00:00");
  ASSERT_TRUE(key.has_value());
  a.store->put_document(roster_file, on_a.to_json());
  a.add_rows(0, 2, player_folder(*key));

  // a goes first, so the player is on the server when b's round looks for it.
  ASSERT_EQ(round(a, "device-a", "pass-a").problem, HubProblem::none);
  ASSERT_EQ(round(b, "device-b", "pass-b").problem, HubProblem::none);
  auto on_b = PlayerRoster::from_json(b.store->read_document(roster_file).value_or(""));
  ASSERT_TRUE(on_b.has_value());
  ASSERT_NE(on_b->find(*key), nullptr);
  EXPECT_EQ(on_b->find(*key)->name, "김영희");
  ASSERT_EQ(b.players_seen.size(), 1u);
  EXPECT_NE(b.players_seen.back().find(*key), nullptr);

  // Renamed on b later: a takes the new name; the sessions name the player.
  ASSERT_TRUE(on_b->rename(*key, "김영희 어르신", "2026-12-16T08:00:00"));
  // The new name is stamped a day after the old one, and the later of the two is taken on a.
  b.store->put_document(roster_file, on_b->to_json());
  ASSERT_EQ(round(b, "device-b", "pass-b").problem, HubProblem::none);
  ASSERT_EQ(round(a, "device-a", "pass-a").problem, HubProblem::none);
  const auto back_on_a = PlayerRoster::from_json(a.store->read_document(roster_file).value_or(""));
  ASSERT_TRUE(back_on_a.has_value());
  EXPECT_EQ(back_on_a->find(*key)->name, "김영희 어르신");
  EXPECT_EQ(server_.ids_of_type(kDatabase, "player").size(), 1u);
  const auto ids = sessions();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids.begin()->find(":" + *key + ":"), std::string::npos);
}

TEST(HubRetryDelay, GrowsFromSecondsToAFewMinutesWithJitter) {
  using std::chrono::milliseconds;
  EXPECT_EQ(hub_retry_delay(0, 0.5), milliseconds(0));
  EXPECT_EQ(hub_retry_delay(1, 0.5), milliseconds(5000));
  EXPECT_EQ(hub_retry_delay(2, 0.5), milliseconds(10000));
  // The second argument spreads the delay from 0.8 to just under 1.2 times its middle: 5000 * 0.8
  // = 4000, and 0.999999 gives 5999.998, cut to 5999.
  EXPECT_EQ(hub_retry_delay(1, 0.0), milliseconds(4000));
  EXPECT_EQ(hub_retry_delay(1, 0.999999), milliseconds(5999));
  // 5000 doubled six times is 320000, held at the limit of 300000.
  EXPECT_EQ(hub_retry_delay(7, 0.5), milliseconds(300000));
  EXPECT_EQ(hub_retry_delay(1000, 0.5), milliseconds(300000));  // after days offline
  // NaN is taken as 0.5: 5000 * 4 = 20000.
  EXPECT_EQ(hub_retry_delay(3, std::nan("")), milliseconds(20000));
}

TEST(HubPinnedKey, FingerprintsInEitherFormPinTheSameKey) {
  const std::string hex = "8f434346648f6b96df89dda901c5176b10a6d83961dd3c1ac88b59b2dc327aa4";
  const std::string pinned = pinned_key_form(hex);
  EXPECT_EQ(pinned, "sha256//j0NDRmSPa5bfid2pAcUXaxCm2Dlh3TwayItZstwyeqQ=");
  std::string with_colons;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (i) with_colons += ':';
    with_colons += hex.substr(i, 2);
  }
  // Colons have no capitals and stay as they are, so one string tries both colons and upper case.
  std::transform(with_colons.begin(), with_colons.end(), with_colons.begin(), ::toupper);
  EXPECT_EQ(pinned_key_form(with_colons), pinned);
  EXPECT_EQ(pinned_key_form(pinned), pinned);
  // "abc" leaves a digit without its pair, "zz" is not hex, and the last has 62 digits, which make
  // 31 bytes.
  for (const char* bad : {"", "abc", "sha256//short=",
                          "zz434346648f6b96df89dda901c5176b10a6d83961dd3c1ac88b59b2dc327aa4",
                          "8f434346648f6b96df89dda901c5176b10a6d83961dd3c1ac88b59b2dc327a"}) {
    EXPECT_EQ(pinned_key_form(bad), "") << bad;
  }
}

}  // namespace
