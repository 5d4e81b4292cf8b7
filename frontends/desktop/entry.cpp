// entry.cpp: the desktop entry with its clean-up.
#include "entry.h"

#include "choice_engine.h"
#include "desktop_hub.h"
#include "fonts.h"
#include "hub_link.h"
#include "media_layer.h"
#include "shared_device.h"

int run_desktop(const std::function<std::unique_ptr<ChoiceGame>()>& make_game, bool open_records) {
  std::unique_ptr<ChoiceGame> game;
  std::shared_ptr<HubService> hub;
  try {
    game = make_game();
    game->session_logger().recover_journals();  // rows of sessions cut off last time
    // Players of a shared device, asked for before each game once there are any.
    const std::shared_ptr<SharedDevice> device = SharedDevice::install(*game);
    // The facility server's sending, on a thread of its own, once one is set;
    // a service linked before the game starts (a test's) is kept instead.
    if (!desktop_hub_service()) hub = start_desktop_hub(*game, device);
    if (open_records) device->open_records();
    game->run();
  } catch (...) {
    // Errors are not reported to the player; the clean-up below still runs
    // and the session row is written.
  }
  try {
    if (game) game->apply(GameInput::close());
  } catch (...) {
  }
  try {
    // The last row stays for the next start's first round.
    if (game) stop_desktop_hub(*game, hub);
  } catch (...) {
  }
  game.reset();
  // The session's row is written: time to check the font the start took
  // from memory, for the next start.
  try {
    confirm_remembered_fonts();
  } catch (...) {
  }
  stop_media_layer();
  return 0;
}
