// fake_hub_service.h: a facility server's service for tests and the screens'
// demonstration build, with no network: checks and saves are answered by a
// rule over the settings (by default: all well), after a pause, on a thread
// of the fake's own, as the real service answers; a save that is answered
// well keeps the settings and tells of the new status. The status is set by
// the test, which may tell of it from another thread.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "hub_service.h"

class FakeHubService final : public HubService {
 public:
  using Rule = std::function<HubCheck(const HubSettings&)>;
  explicit FakeHubService(Rule rule = {}, std::chrono::milliseconds pause = {})
      : rule_(std::move(rule)), pause_(pause) {}
  ~FakeHubService() override {
    for (std::thread& t : threads_) t.join();
  }

  void check(const HubSettings& settings, std::function<void(HubCheck)> done) override {
    std::lock_guard lock(mutex_);
    checked_.push_back(settings);
    answer(settings, std::move(done), false);
  }
  void save(const HubSettings& settings, std::function<void(HubCheck)> done) override {
    std::lock_guard lock(mutex_);
    saved_.push_back(settings);
    answer(settings, std::move(done), true);
  }
  void disconnect() override {
    {
      std::lock_guard lock(mutex_);
      ++disconnects_;
      in_use_.reset();
      status_ = HubSyncStatus{};
    }
    tell();
  }
  std::optional<HubSettings> settings_without_password() const override {
    std::lock_guard lock(mutex_);
    if (!in_use_) return std::nullopt;
    HubSettings shown = *in_use_;
    shown.password.clear();
    return shown;
  }
  HubSyncStatus status() const override {
    std::lock_guard lock(mutex_);
    return status_;
  }
  void rows_changed() override {}
  void on_status_change(std::function<void()> notify) override {
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
  }

  // The test's side: the status as the sending would change it, told to
  // whoever listens (from the calling thread, or from a new one).
  void set_status(const HubSyncStatus& status, bool from_another_thread = false) {
    {
      std::lock_guard lock(mutex_);
      status_ = status;
    }
    if (!from_another_thread) return tell();
    std::lock_guard lock(mutex_);
    threads_.emplace_back([this] { tell(); });
  }
  // How the sending stands once a save has been answered well.
  void set_status_after_save(const HubSyncStatus& status) {
    std::lock_guard lock(mutex_);
    after_save_ = status;
  }
  void set_in_use(std::optional<HubSettings> settings) {
    std::lock_guard lock(mutex_);
    in_use_ = std::move(settings);
  }
  std::vector<HubSettings> checked() const {
    std::lock_guard lock(mutex_);
    return checked_;
  }
  std::vector<HubSettings> saved() const {
    std::lock_guard lock(mutex_);
    return saved_;
  }
  int disconnects() const {
    std::lock_guard lock(mutex_);
    return disconnects_;
  }

 private:
  // Called with mutex_ held.
  void answer(const HubSettings& settings, std::function<void(HubCheck)> done, bool keep) {
    const HubCheck result = rule_ ? rule_(settings) : HubCheck{};
    if (keep && result.problem == HubProblem::none) {
      in_use_ = settings;
      status_ = after_save_;
      status_.configured = true;
    }
    threads_.emplace_back([this, done = std::move(done), result, keep] {
      std::this_thread::sleep_for(pause_);
      done(result);
      if (keep) tell();
    });
  }
  void tell() {
    std::function<void()> notify;
    {
      std::lock_guard lock(mutex_);
      notify = notify_;
    }
    if (notify) notify();
  }

 private:
  Rule rule_;
  std::chrono::milliseconds pause_;
  mutable std::mutex mutex_;
  std::optional<HubSettings> in_use_;
  HubSyncStatus status_;
  HubSyncStatus after_save_;
  std::function<void()> notify_;
  std::vector<HubSettings> checked_;
  std::vector<HubSettings> saved_;
  int disconnects_ = 0;
  std::vector<std::thread> threads_;
};
