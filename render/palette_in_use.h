// palette_in_use.h: the palette the frame being drawn uses: the usual one, or
// the clearer one of a player who needs it. Drawing reads colours through
// colors(); the frame drawer sets the frame's palette for as long as it draws.
#pragma once

#include "constants.h"

// The palette of the frame being drawn (the usual one outside a frame).
const Palette& colors();

// Makes `palette` the one in use until it goes out of scope. Frames are
// drawn on one thread, one at a time.
class PaletteInUse {
 public:
  explicit PaletteInUse(const Palette& palette);
  ~PaletteInUse();
  PaletteInUse(const PaletteInUse&) = delete;
  PaletteInUse& operator=(const PaletteInUse&) = delete;

 private:
  const Palette* before_;
};
