// ui_font.h: the UI font with its fallbacks, opened from the files the
// platform names (fonts.h): a candidate file, the installed family of the
// platform, the best Korean sans-serif face. Used by the screen renderer and
// the fitted texts of the question view.
#pragma once

#include "font.h"

// The UI font at pixel_size: a candidate file, else the installed system font
// of get_font_name's family, else the best Korean sans-serif face. Never null.
// Takes the face prepare_ui_font started opening, when there is one.
FontPtr load_ui_font(int pixel_size);
// Starts finding and opening the UI font's face on a thread of its own, so
// that the font lookup (fontconfig's first query) and the opening overlap the
// window's opening instead of following it.
// The next load_ui_font waits for it and sizes the face; a failure there
// leaves load_ui_font to search as usual. Only for the start of a process
// that has threads, before any other font is loaded.
void prepare_ui_font();
// Opens the UI font's face now and keeps it for the next load_ui_font, as
// prepare_ui_font would on a thread: for a process without threads (the
// browser build), which opens it in a turn of the page's of its own before
// the game is built, so no one turn holds the page's thread for long.
void open_ui_font_ahead();
// The UI font at pixel_size sharing the face `opened` was opened from (no
// second opening of the file); load_ui_font when that is not possible.
FontPtr load_ui_font_like(const FontPtr& opened, int pixel_size);
