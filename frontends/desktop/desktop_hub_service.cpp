// desktop_hub_service.cpp: the service's thread: its start (device id,
// settings kept and prepared), the screens' requests in the order they came,
// and the rounds of sending between them with their waits.
#include "desktop_hub_service.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "http_client_factory.h"
#include "json_value.h"
#include "private_file.h"

namespace {

using Clock = std::chrono::steady_clock;

void report(const std::string& message) {
  std::fprintf(stderr, "facility server: %s\n", message.c_str());
}

std::chrono::milliseconds random_retry_delay(int failures) {
  static thread_local std::mt19937 spread{std::random_device{}()};
  return hub_retry_delay(failures, std::uniform_real_distribution<double>(0.0, 1.0)(spread));
}

class DesktopHubService final : public HubService {
 public:
  explicit DesktopHubService(DesktopHubOptions options) : options_(std::move(options)) {
    if (!options_.make_client) {
      options_.make_client = [](const HttpClientOptions& o) { return make_http_client(o); };
    }
    if (!options_.retry_delay) options_.retry_delay = random_retry_delay;
    thread_ = std::thread([this] { run(); });
  }

  ~DesktopHubService() override { stop(); }

  // Ends the thread, a request under way cut short; nothing runs after it,
  // so what the thread uses (the session logs, the store's runner) may go.
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
      if (in_use_) in_use_->cancel();
    }
    wake_.notify_all();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();  // the last handle let go from a callback on this thread
    } else {
      thread_.join();
    }
  }

  void check(const HubSettings& settings, std::function<void(HubCheck)> done) override {
    post([this, settings, done = std::move(done)] {
      const HubSettings full = with_kept_password(settings);
      const HubCheck result = check_now(full);
      if (done) done(result);
    });
  }

  void save(const HubSettings& settings, std::function<void(HubCheck)> done) override {
    post([this, settings, done = std::move(done)] {
      const HubSettings full = with_kept_password(settings);
      HubCheck result = validate_hub_settings(full);
      if (result.problem == HubProblem::none) {
        const std::string error =
            write_private_file(options_.settings_file, hub_settings_to_json(full, true));
        if (!error.empty()) {
          report("settings not kept: " + error);
          result = {HubProblem::server_error, {}};
        } else {
          adopt(full);
          result = check_now(full);
        }
      }
      if (done) done(result);
    });
  }

  void disconnect() override {
    post([this] {
      remove_private_file(options_.settings_file);
      adopt(std::nullopt);
    });
  }

  std::optional<HubSettings> settings_without_password() const override {
    const std::lock_guard lock(mutex_);
    if (!settings_) return std::nullopt;
    HubSettings shown = *settings_;
    shown.password.clear();
    return shown;
  }

  HubSyncStatus status() const override {
    const std::lock_guard lock(mutex_);
    return status_;
  }

  void rows_changed() override {
    bool changed = false;
    {
      const std::lock_guard lock(mutex_);
      nudged_ = true;
      if (status_.configured && failures_ > 0) {
        // Waiting out a failure: the row waits too, and the count says so now.
        ++status_.waiting;
        changed = true;
      }
    }
    wake_.notify_all();
    if (changed) notify();
  }

  void on_status_change(std::function<void()> notify) override {
    const std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
  }

 private:
  void post(std::function<void()> job) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      // A round waiting on a slow or silent server is cut short for the
      // caregiver's request, and runs again after it, as no failure.
      if (in_round_ && in_use_) {
        in_use_->cancel();
        round_cut_ = true;
      }
    }
    wake_.notify_all();
  }

  void notify() {
    std::function<void()> copy;
    {
      const std::lock_guard lock(mutex_);
      copy = notify_;
    }
    if (copy) copy();
  }

  // The form shows the settings without their password: left empty for
  // the same server and user, the kept one still holds.
  HubSettings with_kept_password(HubSettings settings) const {
    const std::lock_guard lock(mutex_);
    if (settings.password.empty() && settings_ && settings_->url == settings.url &&
        settings_->user == settings.user) {
      settings.password = settings_->password;
    }
    return settings;
  }

  HubDevice device_for(const HubSettings& settings) const {
    return {device_id_,
            settings.device_name.empty() ? options_.computer_name : settings.device_name,
            options_.platform};
  }

  HubSyncSetup setup_for(const HubSettings& settings) const {
    HubSyncSetup setup;
    setup.settings = settings;
    setup.device = device_for(settings);
    setup.game_key = options_.game_key;
    setup.guest_name = options_.guest_name;
    setup.now = options_.now;
    setup.players_changed = options_.players_changed;
    return setup;
  }

  std::shared_ptr<HttpClient> client_for(const HubSettings& settings) {
    std::shared_ptr<HttpClient> client =
        options_.make_client({settings.user, settings.password, settings.fingerprint, 10, 60});
    const std::lock_guard lock(mutex_);
    if (stop_) client->cancel();
    in_use_ = client;
    return client;
  }

  HubCheck check_now(const HubSettings& settings) {
    const HubCheck invalid = validate_hub_settings(settings);
    if (invalid.problem != HubProblem::none) return invalid;
    if (device_id_.empty()) load_device_id();  // the check writes the device's document
    const std::shared_ptr<HttpClient> client = client_for(settings);
    HubSync sync(setup_for(settings), *client, options_.run_on_store);
    return sync.check();
  }

  // Sends with `settings` from now on (or with none).
  void adopt(std::optional<HubSettings> settings) {
    // Made the first time a server is set: a device that never has one keeps no id.
    if (settings && device_id_.empty()) load_device_id();
    std::shared_ptr<HttpClient> client;
    if (settings) client = client_for(*settings);
    const std::optional<std::string> last_sync =
        settings ? read_last_sync(*settings) : std::nullopt;
    {
      const std::lock_guard lock(mutex_);
      settings_ = settings;
      sync_client_ = client;
      sync_ = settings ? std::make_unique<HubSync>(setup_for(*settings), *sync_client_,
                                                   options_.run_on_store)
                       : nullptr;
      failures_ = 0;
      nudged_ = settings.has_value();
      status_ = HubSyncStatus{};
      status_.configured = settings.has_value();
      status_.last_sync = last_sync;
    }
    notify();
  }

  // When this device last sent everything to the server, kept beside the
  // logs so the records view can say so after a restart, offline too.
  std::string state_file() const { return options_.game_key + "_hub_state.json"; }
  static std::string server_of(const HubSettings& settings) {
    return settings.url + " " + settings.database;
  }

  std::optional<std::string> read_last_sync(const HubSettings& settings) {
    std::optional<std::string> last_sync;
    options_.run_on_store([&](SessionStore& store) {
      const auto text = store.read_document(state_file());
      const auto state = text ? parse_json(*text) : std::nullopt;
      if (state && state->string_member("server") == server_of(settings)) {
        last_sync = state->string_member("last_sync");
      }
    });
    return last_sync;
  }

  void keep_last_sync(const HubSettings& settings, const std::string& last_sync) {
    const std::string text = JsonValue(JsonValue::Object{{"format", "kettavo-hub-state 1"},
                                                         {"server", server_of(settings)},
                                                         {"last_sync", last_sync}})
                                 .text() +
                             "\n";
    options_.run_on_store([&](SessionStore& store) { store.put_document(state_file(), text); });
  }

  // The device's id, made once and kept beside the logs.
  void load_device_id() {
    const std::string name = options_.game_key + "_device_id.txt";
    options_.run_on_store([&](SessionStore& store) {
      const std::optional<std::string> text = store.read_document(name);
      std::string id = text ? text->substr(0, 16) : std::string();
      if (!is_player_key(id)) {
        id = random_player_key();
        const std::string error = store.put_document(name, id + "\n");
        if (!error.empty()) report("device id not kept: " + error);
      }
      device_id_ = id;
    });
  }

  // The kept settings, and a kettavo-hub.json left in the logs' folder: taken
  // into the private file, then written back without its password.
  std::optional<HubSettings> load_settings() {
    std::optional<HubSettings> kept;
    if (const auto text = read_private_file(options_.settings_file)) {
      kept = hub_settings_from_json(*text);
    }
    std::optional<HubSettings> prepared;
    options_.run_on_store([&](SessionStore& store) {
      const auto text = store.read_document(kHubPreparedSettingsFile);
      if (!text) return;
      const auto settings = hub_settings_from_json(*text);
      if (!settings || settings->password.empty()) return;  // taken already, or none
      const std::string error =
          write_private_file(options_.settings_file, hub_settings_to_json(*settings, true));
      if (!error.empty()) {
        report(std::string(kHubPreparedSettingsFile) + " not taken: " + error);
        return;
      }
      const std::string rewritten = store.put_document(
          kHubPreparedSettingsFile, hub_settings_to_json(*settings, false) + "\n");
      if (!rewritten.empty()) report(std::string(kHubPreparedSettingsFile) + ": " + rewritten);
      prepared = settings;
    });
    return prepared ? prepared : kept;
  }

  void round() {
    HubSync* sync = nullptr;
    HubSettings settings;
    {
      const std::lock_guard lock(mutex_);
      sync = sync_.get();
      if (settings_) settings = *settings_;
      nudged_ = false;
    }
    if (!sync) return;
    const std::shared_ptr<HttpClient> client = client_for(settings);
    sync->use_client(*client);
    {
      const std::lock_guard lock(mutex_);
      in_round_ = true;
      if (!jobs_.empty()) {
        client->cancel();  // a request came meanwhile: it goes first
        round_cut_ = true;
      }
    }
    const HubRound result = sync->run_round();
    bool cut = false;
    {
      const std::lock_guard lock(mutex_);
      in_round_ = false;
      cut = round_cut_;
      round_cut_ = false;
      if (cut) nudged_ = true;
    }
    if (cut) return;
    if (result.problem != HubProblem::none && !result.error.empty()) report(result.error);
    if (!result.last_sync.empty()) keep_last_sync(settings, result.last_sync);
    {
      const std::lock_guard lock(mutex_);
      if (sync != sync_.get()) return;  // settings changed meanwhile
      failures_ = result.problem == HubProblem::none ? 0 : failures_ + 1;
      next_round_ =
          Clock::now() + (failures_ > 0 ? options_.retry_delay(failures_) : options_.idle_interval);
      status_.waiting = result.waiting;
      status_.retrying = result.problem != HubProblem::none;
      status_.last_problem = result.problem;
      if (!result.last_sync.empty()) status_.last_sync = result.last_sync;
    }
    notify();
  }

  void run() {
    try {
      adopt(load_settings());
    } catch (...) {
      report("not started");
      return;
    }
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (!jobs_.empty()) {
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        try {
          job();
        } catch (...) {
        }
        lock.lock();
        continue;
      }
      const bool due = sync_ && ((nudged_ && failures_ == 0) || Clock::now() >= next_round_);
      if (due) {
        lock.unlock();
        try {
          round();
        } catch (...) {
          report("a round failed");
        }
        lock.lock();
        continue;
      }
      const auto until = sync_ ? next_round_ : Clock::now() + std::chrono::hours(24);
      wake_.wait_until(lock, until, [this] {
        return stop_ || !jobs_.empty() || (sync_ && nudged_ && failures_ == 0);
      });
    }
  }

  DesktopHubOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::deque<std::function<void()>> jobs_;
  bool nudged_ = false;
  int failures_ = 0;
  Clock::time_point next_round_ = Clock::now();
  std::string device_id_;  // the service's thread's
  std::optional<HubSettings> settings_;
  std::shared_ptr<HttpClient> sync_client_;  // the sending's first client
  std::shared_ptr<HttpClient> in_use_;       // the client of the request under way, to cancel
  bool in_round_ = false;
  bool round_cut_ = false;  // the round under way was cut short for a request
  std::unique_ptr<HubSync> sync_;
  HubSyncStatus status_;
  std::function<void()> notify_;
  std::thread thread_;  // last: started once everything above is
};

}  // namespace

std::shared_ptr<HubService> start_desktop_hub_service(DesktopHubOptions options) {
  return std::make_shared<DesktopHubService>(std::move(options));
}

void stop_desktop_hub_service(HubService& service) {
  if (auto* desktop = dynamic_cast<DesktopHubService*>(&service)) desktop->stop();
}
