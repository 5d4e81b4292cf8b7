// shared_device_drawer.h: draws the shared device's screens (who plays, the
// records view, the caregivers' area) on the game's frame, in the game's
// look: its background, panels, buttons, fonts and focus ring.
#pragma once

#include <SDL.h>

#include "shared_device_screens.h"
#include "ui.h"

// The mark colours that tell players apart without reading, one per
// PlayerRoster colour index; white initials stand on each at 4.5:1 or more.
const Color& player_mark_colour(int index);

void draw_shared_device_screen(SDL_Surface* frame, UIRenderer& ui, const DeviceScreenView& view);
