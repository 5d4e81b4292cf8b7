// desktop_hub.cpp: the facility server's service wired into the desktop game.
#include "desktop_hub.h"

#include <cstdio>
#include <future>

#include "desktop_hub_service.h"
#include "hub_link.h"
#include "language.h"
#include "platform.h"
#include "resources.h"
#include "session_row.h"
#include "shared_session_logger.h"

namespace {

// The local time as the players list and the server's documents write it.
std::string local_time_text() { return format_session_time(local_now()); }

}  // namespace

std::shared_ptr<HubService> start_desktop_hub(ChoiceGame& game,
                                              const std::shared_ptr<SharedDevice>& device) {
  SessionLogger& logger = game.session_logger();
  std::string error;
  const auto folder = per_user_data_folder("cognitive-training", logger.game_key, error);
  if (!folder) {
    std::fprintf(stderr, "facility server: no settings folder: %s\n", error.c_str());
    return nullptr;
  }
  DesktopHubOptions options;
  options.settings_file = std::filesystem::path(*folder) / kHubPrivateSettingsFile;
  options.game_key = logger.game_key;
  options.platform = is_windows() ? "windows" : "linux";
  options.computer_name = computer_name();
  options.guest_name = std::string(players_text_at("players_guest"));
  options.now = local_time_text;
  // The store's work runs on the session writer's thread, in order with the
  // game's own; the service's thread waits for it, no frame does.
  options.run_on_store = [&logger](const std::function<void(SessionStore&)>& work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    logger.with_store([&work, done = std::move(done)](SessionStore& store) {
      try {
        work(store);
      } catch (...) {
      }
      done->set_value();
    });
    try {
      finished.get();  // a writer that is gone breaks the promise rather than hanging
    } catch (...) {
    }
  };
  options.players_changed = [weak = std::weak_ptr<SharedDevice>(device)](const PlayerRoster& r) {
    if (const auto d = weak.lock()) d->take_players(r);
  };
  std::shared_ptr<HubService> service = start_desktop_hub_service(std::move(options));
  service->on_status_change([] {
    // Thread-safe: the frame loop, asleep in its event wait, wakes to show it.
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  });
  logger.on_row_appended([service] { service->rows_changed(); });
  set_desktop_hub_service(service);
  return service;
}

void stop_desktop_hub(ChoiceGame& game, std::shared_ptr<HubService>& service) {
  if (!service) return;
  game.session_logger().on_row_appended(nullptr);
  // No copy of the nudge is left on the writer's thread: the service ends here.
  game.session_logger().flush();
  set_desktop_hub_service(nullptr);
  // The screens may still hold the service: its thread ends here all the
  // same, before the game and its logs are taken down.
  stop_desktop_hub_service(*service);
  service.reset();
}
