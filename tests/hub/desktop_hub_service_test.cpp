// The desktop's service against pouchdb-server: settings prepared in
// kettavo-hub.json taken into the private file (mode 0600) and the password
// gone from the logs' folder, rows sent when they are added, a wrong
// password told and the rows kept, and the device's id and settings kept
// over a restart.
#include "desktop_hub_service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "file_session_store.h"
#include "hub_test_server.h"
#include "session_row.h"

namespace fs = std::filesystem;

namespace {

// Runs the desktop service against a real server process, with a file store in a folder of each
// test's own. The logs' folder holds rows and prepared settings, user-data the private settings.
// The service works on its own time, so the tests change rows or settings, then poll its status or
// the server's documents with eventually(). The store is shared between test and service under
// store_mutex_. A fixed clock and a short retry delay make times comparable and waits brief.
constexpr const char* kGame = "vorlix_64_rhythm_memory";

// Rows with different n differ: n = 3 starts at 10:03:00, ends 90 seconds later at 10:04:30 and
// scores 3.
std::string row_line(int n) {
  using namespace std::chrono;
  const SessionLocalTime start{local_days{2026y / 12 / 20} + hours{10} + minutes{n}};
  return session_row_line(kGame, "completed", start, start + seconds{90}, "ko",
                          {{"correct_actions", n}, {"score", n}});
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Waits, bounded, until `ready` holds.
bool eventually(const std::function<bool()>& ready) {
  // 200 tries with 50 ms between them make about 10 s, besides the time ready() takes; the last
  // try comes after the final sleep.
  for (int i = 0; i < 200; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ready();
}

class DesktopHubServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(KETTAVO_TEST_OUTPUT_DIR) / "hub-service" / info->name();
    // Settings, rows or a device id left by an earlier run would change what the service finds at
    // its start.
    fs::remove_all(root_);
    fs::create_directories(root_ / "logs");
    const std::string why = server_.start(root_ / "server", false);
    // The exact text launch() returns when the server's script exits with 77; any other text fails
    // the test instead of skipping it.
    if (why == "node is missing")
      GTEST_SKIP() << "node is missing: the facility-server tests need it";
    ASSERT_EQ(why, "");
    server_.create_database("kettavo");
    server_.add_user("device-01", "pass one");
    store_ =
        std::make_shared<FileSessionStore>(FileSessionStoreOptions{root_ / "logs", {}, {}, {}, {}});
  }

  // Called again in a test, it makes a restart: the folders, store and server belong to the
  // fixture, so the new service finds what the last one left.
  std::shared_ptr<HubService> start() {
    DesktopHubOptions o;
    o.settings_file = root_ / "user-data" / kHubPrivateSettingsFile;
    o.game_key = kGame;
    o.platform = "linux";
    o.computer_name = "test-pc";
    o.guest_name = "손님";
    // add_rows() takes the same mutex, so no row is appended while the service works on the store.
    o.run_on_store = [this](const std::function<void(SessionStore&)>& work) {
      const std::lock_guard lock(store_mutex_);
      work(*store_);
    };
    o.now = [] { return std::string("2026-12-20T12:00:00"); };
    o.retry_delay = [](int) { return std::chrono::milliseconds(200); };
    auto service = start_desktop_hub_service(std::move(o));
    service->on_status_change([this] { ++notified_; });
    return service;
  }

  void add_rows(int from, int count) {
    const std::lock_guard lock(store_mutex_);
    for (int n = from; n < from + count; ++n) {
      store_->append_row(std::string(kGame) + "_sessions.csv", session_header_line(), row_line(n),
                         true);
    }
  }

  std::size_t sessions_on_server() { return server_.ids_of_type("kettavo", "session").size(); }

  HubSettings settings(const std::string& password) const {
    return {server_.url(), "kettavo", "device-01", password, "", "상담실 PC"};
  }

  fs::path root_;
  HubTestServer server_;
  std::mutex store_mutex_;
  std::shared_ptr<SessionStore> store_;
  std::atomic<int> notified_{0};
};

TEST_F(DesktopHubServiceTest, PreparedSettingsAreTakenAndTheirPasswordLeavesTheLogsFolder) {
  add_rows(0, 3);
  {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before start() looks for it.
    std::ofstream(root_ / "logs" / kHubPreparedSettingsFile)
        << hub_settings_to_json(settings("pass one"), true);
  }
  auto service = start();
  ASSERT_TRUE(eventually([&] { return service->status().last_sync.has_value(); }));
  EXPECT_EQ(service->status().waiting, 0);
  EXPECT_EQ(sessions_on_server(), 3u);
  EXPECT_GT(notified_.load(), 0);

  std::ifstream prepared(root_ / "logs" / kHubPreparedSettingsFile);
  const std::string left((std::istreambuf_iterator<char>(prepared)), {});
  EXPECT_EQ(left.find("pass one"), std::string::npos);
  // The member itself must be gone, not just its value: "password":"" would fail here.
  EXPECT_EQ(left.find("password"), std::string::npos);
  EXPECT_EQ(hub_settings_from_json(left)->url, server_.url());  // kept for a person to read

  const fs::path kept = root_ / "user-data" / kHubPrivateSettingsFile;
  struct stat info {};
  ASSERT_EQ(stat(kept.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds; 0600 is read and write for the
  // owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(hub_settings_from_json(read_text(kept))->password, "pass one");
  EXPECT_EQ(service->settings_without_password()->password, "");
  EXPECT_EQ(service->settings_without_password()->device_name, "상담실 PC");
}

// One service's life: no settings, a refused password, the right one, a restart with the server
// away, then a disconnect. The server holds 0, 4, 6 and at last 9 sessions.
TEST_F(DesktopHubServiceTest, RowsAddedAreSentAndAWrongPasswordKeepsThemForLater) {
  auto service = start();
  EXPECT_FALSE(service->status().configured);
  std::optional<HubCheck> answer;
  std::mutex answer_mutex;
  const auto answered = [&] {
    const std::lock_guard lock(answer_mutex);
    return answer.has_value();
  };
  const auto take = [&](HubCheck c) {
    const std::lock_guard lock(answer_mutex);
    answer = c;
  };

  service->save(settings("wrong one"), take);
  ASSERT_TRUE(eventually(answered));
  EXPECT_EQ(answer->problem, HubProblem::wrong_password);
  // The refused settings are kept all the same, so these rows are tried, refused and counted as
  // waiting.
  add_rows(0, 4);
  service->rows_changed();
  ASSERT_TRUE(eventually([&] {
    const HubSyncStatus s = service->status();
    return s.retrying && s.last_problem == HubProblem::wrong_password && s.waiting == 4;
  }));
  EXPECT_EQ(sessions_on_server(), 0u);

  // The right password from the form; the check alone keeps nothing.
  answer.reset();
  service->check(settings("pass one"), take);
  ASSERT_TRUE(eventually(answered));
  EXPECT_EQ(answer->problem, HubProblem::none);
  // Without this, answered() would hold at once on the earlier answer.
  answer.reset();
  service->save(settings("pass one"), take);
  ASSERT_TRUE(eventually(answered));
  EXPECT_EQ(answer->problem, HubProblem::none);
  ASSERT_TRUE(eventually([&] { return sessions_on_server() == 4u; }));
  add_rows(4, 2);
  service->rows_changed();
  ASSERT_TRUE(eventually([&] { return sessions_on_server() == 6u; }));
  ASSERT_TRUE(
      eventually([&] { return service->status().waiting == 0 && !service->status().retrying; }));

  // Restarted while the server is away: the same settings and device, the
  // last send known before the server answers; rows played meanwhile are
  // counted, and go by themselves once it is back, none twice.
  service.reset();
  const auto id_file = root_ / "logs" / (std::string(kGame) + "_device_id.txt");
  const std::string id = read_text(id_file);
  server_.stop();
  service = start();
  ASSERT_TRUE(eventually([&] { return service->status().retrying; }));
  // With the server stopped no new send can have succeeded, so this time was kept from before the
  // restart.
  EXPECT_EQ(service->status().last_sync, "2026-12-20T12:00:00");
  EXPECT_EQ(service->status().last_problem, HubProblem::unreachable);
  add_rows(6, 3);
  for (int i = 0; i < 3; ++i) service->rows_changed();
  ASSERT_TRUE(eventually([&] { return service->status().waiting == 3; }));
  // restart() keeps the port, so the url in the kept settings still holds.
  ASSERT_EQ(server_.restart(), "");
  ASSERT_TRUE(eventually([&] { return sessions_on_server() == 9u; }));
  ASSERT_TRUE(eventually([&] { return !service->status().retrying; }));
  EXPECT_EQ(service->status().waiting, 0);
  EXPECT_EQ(read_text(id_file), id);
  EXPECT_EQ(server_.ids_of_type("kettavo", "device").size(), 1u);

  service->disconnect();
  ASSERT_TRUE(eventually([&] { return !service->status().configured; }));
  EXPECT_FALSE(fs::exists(root_ / "user-data" / kHubPrivateSettingsFile));
}

TEST_F(DesktopHubServiceTest, ACaregiversCheckCutsARoundWaitingOnASilentServer) {
  // A server that takes connections and never answers.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size);
  // The kernel completes connections up to the backlog without accept(), so the client connects
  // and then waits for an answer.
  listen(silent, 16);
  HubSettings away = settings("pass one");
  // Bound with port 0; getsockname() has since put in the port the system chose.
  away.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  { std::ofstream(root_ / "logs" / kHubPreparedSettingsFile) << hub_settings_to_json(away, true); }
  add_rows(0, 2);
  auto service = start();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // its first round is waiting
  // Set after answer is filled, so the answer is whole once this reads true.
  std::atomic<bool> answered{false};
  HubCheck answer;
  service->check(settings("pass one"), [&](HubCheck c) {
    answer = c;
    answered = true;
  });
  // Well before the stalled request's own limit (20 s).
  ASSERT_TRUE(eventually([&] { return answered.load(); }));
  EXPECT_EQ(answer.problem, HubProblem::none);
  EXPECT_FALSE(service->status().retrying);  // a round cut short is no failure
  service.reset();
  close(silent);
}

}  // namespace
