// ui_font.h: the UI font with its fallbacks, opened from the files the
// platform names (fonts.h): a candidate file, the installed family of the
// platform, the best Korean sans-serif face. Used by the screen renderer and
// the fitted texts of the question view.
#pragma once

#include "font.h"

// The UI font at pixel_size: a candidate file, else the installed system font
// of get_font_name's family, else the best Korean sans-serif face. Never null.
FontPtr load_ui_font(int pixel_size);
// The UI font at pixel_size sharing the face `opened` was opened from (no
// second opening of the file); load_ui_font when that is not possible.
FontPtr load_ui_font_like(const FontPtr& opened, int pixel_size);
