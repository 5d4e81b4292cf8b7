// palette_in_use.cpp: the palette in use, kept for the frame being drawn.
#include "palette_in_use.h"

namespace {
const Palette* in_use = &COLORS;
}  // namespace

const Palette& colors() { return *in_use; }

PaletteInUse::PaletteInUse(const Palette& palette) : before_(in_use) { in_use = &palette; }

PaletteInUse::~PaletteInUse() { in_use = before_; }
