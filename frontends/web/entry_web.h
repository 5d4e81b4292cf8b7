// entry_web.h: the browser entry.
#pragma once

// Banner, game, overlay, then one frame per browser turn (never returns to
// its caller); the clean-up runs when the loop ends.
void run_web();
