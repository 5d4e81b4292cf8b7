// shared_device.h: the desktop game on a shared device. Keeps the players
// list beside the session logs, asks who plays before each game once there
// are players, and shows the records view (by the R key on the menu, or
// `kettavo --records`) with the caregivers' area behind a held button, and
// there the form that connects the device to the facility's server. The
// screens' logic is SharedDeviceScreens; this connects it to SDL's events,
// the session logs, the facility server's service and the frame. Every read
// and write of a file goes through the session log's writer, and the
// service answers on its own thread: no frame waits for the disk or the network.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "choice_engine.h"
#include "hub_service.h"
#include "shared_device_drawer.h"
#include "shared_device_screens.h"

class SharedDevice final : public FrontScreen {
 public:
  // Reads the players list (before the first frame) and takes the game's
  // starts through the players' choice.
  static std::shared_ptr<SharedDevice> install(ChoiceGame& game);

  explicit SharedDevice(ChoiceGame& game);
  void open_records();

  bool take_event(const SDL_Event& event, const std::optional<GameInput>& input) override;
  bool shown() const override { return screens_.is_open(); }
  bool animating() const override { return screens_.holding(); }
  void tick() override;
  bool draw(SDL_Surface* frame, UIRenderer& ui, bool force) override;

  const SharedDeviceScreens& screens() const { return screens_; }
  // The players list as a facility's server left it (entries from other
  // devices merged in); safe from any thread, taken on the frame's.
  void take_players(const PlayerRoster& roster);
  // The players list file's name beside the logs.
  std::string roster_file() const;

 private:
  std::optional<PlayerPick> gate();
  void carry_out(const DeviceRequest& request);
  void save_roster();
  void load_rows(const std::optional<std::string>& key);
  void save_copy(const std::optional<std::string>& key);
  SessionLogger& logger_of(const std::optional<std::string>& key);
  // Answers from the writer's and the service's threads, taken on the frame's thread.
  void take_answers();
  void take_answers_locked();
  // Takes up the facility server's service once the entry has started one.
  void link_hub();
  void ask_hub(const DeviceRequest& request);
  static void wake_loop();

  ChoiceGame& game_;
  SharedDeviceScreens screens_;
  std::optional<PlayerPick> pending_;  // chosen, for the start about to happen
  std::optional<DeviceScreenView> drawn_;
  std::shared_ptr<HubService> hub_;  // the service whose news this listens to

  struct Answers {
    std::mutex mutex;
    std::optional<std::pair<std::optional<std::string>, std::vector<SessionRow>>> rows;
    std::optional<std::string> message;
    std::optional<std::pair<int, HubCheck>> hub_answer;  // by the ask's ticket
    bool hub_status_changed = false;                     // read the service's status afresh
    std::optional<PlayerRoster> players;                 // a facility server's, to merge
  };
  std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
};
