// page_texts.h: the catalogue texts that the browser build's host page shows
// by itself (its menu, its title and its link to the research document), as
// the script kettavo-texts.js that the page loads before its own. The build
// writes that file from this catalogue, so the page holds no copy of its own.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The page's texts by the name the page knows them by, in a fixed order.
std::vector<std::pair<std::string_view, std::string>> page_texts();

// The whole script: it sets window.KETTAVO_TEXTS to a frozen object holding
// page_texts(), written as JSON in plain ASCII.
std::string page_texts_script();
