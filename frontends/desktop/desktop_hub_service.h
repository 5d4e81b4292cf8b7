// desktop_hub_service.h: the desktop's sending to a facility's server as the
// screens' HubService: a thread of its own that keeps the settings (the
// password in the user's own data area, never beside the logs), makes the
// device's id once, takes a kettavo-hub.json left in the logs' folder for
// preparing many devices, and runs rounds of sending (hub_sync) when rows
// are added, after settings change, now and then for the players, and after
// a failure with a growing wait. Nothing it does blocks its caller.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "http_client.h"
#include "hub_service.h"
#include "hub_sync.h"

struct DesktopHubOptions {
  // The private settings file (the user's own data area).
  std::filesystem::path settings_file;
  std::string game_key;
  std::string platform;       // linux or windows
  std::string computer_name;  // the device's name when the settings give none
  std::string guest_name;     // the name a guest's rows carry
  // Where the session store's work runs (the session writer's thread).
  HubStoreRunner run_on_store;
  // The local time, YYYY-MM-DDTHH:MM:SS.
  std::function<std::string()> now;
  // The players list after a round took entries from the server.
  std::function<void(const PlayerRoster&)> players_changed;
  // The HTTP client for a server's settings; default make_http_client.
  std::function<std::unique_ptr<HttpClient>(const HttpClientOptions&)> make_client;
  // How often the players are met when nothing else happens.
  std::chrono::milliseconds idle_interval = std::chrono::minutes(2);
  // The wait after so many failures in a row; default hub_retry_delay with
  // a random spread.
  std::function<std::chrono::milliseconds(int failures)> retry_delay;
};

// The settings file's name in the user's data area.
inline constexpr const char* kHubPrivateSettingsFile = "hub_settings.json";
// The settings a caregiver may leave in the logs' folder for the next start.
inline constexpr const char* kHubPreparedSettingsFile = "kettavo-hub.json";

// Starts the service's thread; destroying the last handle stops it (a
// request under way is cut short).
std::shared_ptr<HubService> start_desktop_hub_service(DesktopHubOptions options);
// Ends a started service's thread now, whoever still holds a handle (the
// screens keep one): before the session logs it reads go. Its handles then
// answer nothing; a service of another kind is left as it is.
void stop_desktop_hub_service(HubService& service);
