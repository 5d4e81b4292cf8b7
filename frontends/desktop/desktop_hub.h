// desktop_hub.h: the desktop game's sending to a facility's server, set up
// for a running game: the service over the game's session writer and logs,
// nudged by each row appended, its players merged into the shared device's
// list, its status changes waking the frame loop; and taken down again
// before the game's logs close.
#pragma once

#include <memory>

#include "choice_engine.h"
#include "hub_service.h"
#include "shared_device.h"

// Starts the service and hands it to the screens (set_desktop_hub_service);
// nothing when this user has no data folder to keep its settings in.
std::shared_ptr<HubService> start_desktop_hub(ChoiceGame& game,
                                              const std::shared_ptr<SharedDevice>& device);
// Stops it: no more nudges, the screens' handle let go, its thread ended.
void stop_desktop_hub(ChoiceGame& game, std::shared_ptr<HubService>& service);
