// banner.h: the lines the program prints when it starts, in both builds.
#pragma once

#include <iosfwd>
#include <string>

// The five banner lines, each ending in a newline: a rule, the title, the
// subtitle, a rule and "현재 플랫폼: <name>".
std::string banner_text();

// Writes banner_text() and flushes.
void print_banner(std::ostream& out);
