// entry_web.h: the browser entry.
#pragma once

// The banner now; the UI font, the game with its overlay and then one frame
// per browser turn in turns of their own (never returns to its caller); the
// clean-up runs when the loop ends.
void run_web();
