// drawable_text.h: every character the game can draw with its own font, read
// from the text catalogue and the question generator, from which the browser
// build cuts its font down to just those glyphs.
#pragma once

#include <set>
#include <string>
#include <vector>

// The catalogue's texts, the questions the generator makes for every level,
// and the digits and separators the screens put around them.
std::vector<std::string> drawable_texts();
// Every code point of drawable_texts(), each once, in order.
std::set<char32_t> drawable_characters();
// The same characters as UTF-8, for the font subsetter's text file.
std::string drawable_characters_utf8();
