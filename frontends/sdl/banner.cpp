// banner.cpp: the start-up banner.
#include "banner.h"

#include <ostream>
#include <string>

#include "constants.h"
#include "platform.h"

void print_banner(std::ostream& out) {
  const std::string rule(60, '=');
  out << rule << '\n'
      << GAME_TITLE << '\n'
      << GAME_SUBTITLE << '\n'
      << rule << '\n'
      << "현재 플랫폼: " << get_platform() << std::endl;
}
