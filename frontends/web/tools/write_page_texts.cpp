// write_page_texts.cpp: build step that writes the host page's kettavo-texts.js
// from the text catalogue. Run on the build machine, or under node in the
// browser build.
//   write_page_texts OUTPUT_FILE
#include <fstream>
#include <iostream>

#include "page_texts.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_page_texts OUTPUT_FILE\n";
    return 2;
  }
  const std::string script = page_texts_script();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << script;
  out.close();
  if (!out) {
    std::cerr << "write_page_texts: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
