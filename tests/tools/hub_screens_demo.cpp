// hub_screens_demo.cpp: the desktop game on its records view with a facility
// server's service that asks no network (tests/unit/fake_hub_service.h), for
// looking at the server's screens in a real window before the real service
// is there. Its checks take a second; a password other than "right" is
// refused, an address with "offline" in it is not reached and a database
// named "none" is not found. With --connected it starts as a device that has
// sent its records and has three waiting.
#include <cstring>

#include "entry.h"
#include "fake_hub_service.h"
#include "game.h"
#include "hub_link.h"
#include "platform.h"
#include "screen_settings.h"
#include "ui_font.h"

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  const bool connected = argc > 1 && std::strcmp(argv[1], "--connected") == 0;
  prepare_environment();
  screen_settings();
  prepare_ui_font();
  auto service = std::make_shared<FakeHubService>(
      [](const HubSettings& s) {
        if (s.url.find("offline") != std::string::npos) return HubCheck{HubProblem::unreachable, {}};
        if (s.database == "none") return HubCheck{HubProblem::no_database, {}};
        if (s.password != "right") return HubCheck{HubProblem::wrong_password, {}};
        return HubCheck{};
      },
      1000ms);
  HubSyncStatus sent;
  sent.configured = true;
  sent.last_sync = "2026-12-15T09:13:00";
  sent.waiting = 3;
  service->set_status_after_save(sent);
  if (connected) {
    HubSettings in_use;
    in_use.url = "https://hub.example:6984";
    in_use.database = "kettavo";
    in_use.user = "device-01";
    in_use.device_name = "Office PC";
    service->set_in_use(in_use);
    service->set_status(sent);
  }
  set_desktop_hub_service(service);
  const int status = run_desktop(
      [] {
        EngineOptions options;
        options.logger.background_writes = true;
        return std::make_unique<Game>(std::move(options));
      },
      /*open_records=*/true);
  set_desktop_hub_service(nullptr);
  return status;
}
