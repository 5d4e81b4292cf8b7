// page_texts.h: the catalogue texts that the browser build's host page shows
// by itself (its menu, its title, its link to the research document and its
// records view), as the script kettavo-texts.js that the page loads before
// its own, and the site's web app manifest. The build writes both from the
// catalogue, so the page holds no copy of its own.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The page's texts by the name the page knows them by, in a fixed order: the
// menu's, then the records view's under their RECORDS_TEXTS keys.
std::vector<std::pair<std::string_view, std::string>> page_texts();

// The whole script: it sets window.KETTAVO_TEXTS to a frozen object holding
// page_texts(), written as JSON in plain ASCII.
std::string page_texts_script();

// The web app manifest that makes the browser build installable: its name and
// description from the catalogue, its colours from the palette, its icons.
std::string web_app_manifest();
