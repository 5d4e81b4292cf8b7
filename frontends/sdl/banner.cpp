// banner.cpp: the start-up banner. As a text of its own, so the browser
// build prints it through C's stdio and links none of the C++ streams.
#include "banner.h"

#include <ostream>

#include "constants.h"
#include "platform.h"

std::string banner_text() {
  const std::string rule(60, '=');
  std::string text;
  text += rule;
  text += '\n';
  text += GAME_TITLE;
  text += '\n';
  text += GAME_SUBTITLE;
  text += '\n';
  text += rule;
  text += '\n';
  text += "현재 플랫폼: ";
  text += get_platform();
  text += '\n';
  return text;
}

void print_banner(std::ostream& out) { out << banner_text() << std::flush; }
