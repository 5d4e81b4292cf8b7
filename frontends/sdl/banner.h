// banner.h: the lines the program prints when it starts, in both builds.
#pragma once

#include <iosfwd>

// Writes the five banner lines: a rule, the title, the subtitle, a rule and
// "현재 플랫폼: <name>".
void print_banner(std::ostream& out);
