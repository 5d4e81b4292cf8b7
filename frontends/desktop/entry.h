// entry.h: the desktop entry: the game's frame loop in its window, and the
// clean-up that closes the session whatever happened.
#pragma once

#include <functional>
#include <memory>

class ChoiceGame;

// Builds a game (with its players' choice and records view, on the records
// view at once with open_records), runs its frame loop and cleans up: an
// open session is closed with "stopped" and SDL shut down, whatever
// happened. Returns the exit status, always 0.
int run_desktop(const std::function<std::unique_ptr<ChoiceGame>()>& make_game,
                bool open_records = false);
