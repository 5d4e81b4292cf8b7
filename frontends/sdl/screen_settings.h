// screen_settings.h: the settings of this run, from the display the game
// starts on: measured once, through SDL, before anything is drawn.
#pragma once

#include <utility>

#include "constants.h"

// Measures the display (initialising SDL's video subsystem when needed) and
// applies the size rule; 1440 x 900 in the browser build and on any failure.
std::pair<int, int> get_optimal_screen_size();

// The process-wide settings, computed on first use by get_optimal_screen_size.
const ScreenSettings& screen_settings();
