// hub_service.h: what the desktop's screens ask of a facility's server (a
// CouchDB the facility runs): checking a connection, keeping its settings,
// and how the sending of this device's records stands. The service sends on
// a thread of its own; every call here returns at once, so no frame waits
// for the network. The screens and their tests speak only this interface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hub_settings.h"

// How the sending of this device's records stands, as the records view shows it.
struct HubSyncStatus {
  bool configured = false;             // a server is set
  std::optional<std::string> last_sync;  // local time of the last full send, YYYY-MM-DDTHH:MM:SS
  std::int64_t waiting = 0;            // rows not yet on the server
  bool retrying = false;               // the last try failed; it tries again later
  HubProblem last_problem = HubProblem::none;  // why the last try failed
  bool operator==(const HubSyncStatus&) const = default;
};

class HubService {
 public:
  virtual ~HubService() = default;

  // Tries `settings` against the server (reach it, log in, find the database,
  // may write there) without keeping them; `done` is called once, on the
  // service's thread, with what is wrong or HubProblem::none.
  virtual void check(const HubSettings& settings, std::function<void(HubCheck)> done) = 0;
  // Keeps `settings` (the password in the user's own data area) and starts
  // sending with them; `done` as for check, after they are kept.
  virtual void save(const HubSettings& settings, std::function<void(HubCheck)> done) = 0;
  // Forgets the server; the rows stay on the device.
  virtual void disconnect() = 0;
  // The settings in use, the password left out: for the form.
  virtual std::optional<HubSettings> settings_without_password() const = 0;
  // A snapshot, cheap and safe from any thread.
  virtual HubSyncStatus status() const = 0;
  // A row was appended to a log: send soon.
  virtual void rows_changed() = 0;
  // Called on the service's thread whenever status() changes (to wake the
  // loop); replaces the listener set before, so the screens that show the
  // status take over from the entry's plain wake once they run.
  virtual void on_status_change(std::function<void()> notify) = 0;
};
