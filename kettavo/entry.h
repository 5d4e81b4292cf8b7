// entry.h: the program's start: the banner, the desktop entry with its
// clean-up, and the browser entry.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

class ChoiceGame;

// Writes the five banner lines: a rule, the title, the subtitle, a rule and
// "현재 플랫폼: <name>".
void print_banner(std::ostream& out);

// Builds a game, runs its frame loop and cleans up: an open session is closed
// with "stopped" and SDL shut down, whatever happened. Returns the exit
// status, always 0.
int run_desktop(const std::function<std::unique_ptr<ChoiceGame>()>& make_game);

// The browser entry: banner, game, overlay, then one frame per browser turn
// (never returns to its caller); the clean-up runs when the loop ends.
void run_web();
