// write_page_texts.cpp: build step that writes the host page's kettavo-texts.js
// from the text catalogue, or (with --characters) every character the game can
// draw, as UTF-8, for the browser build's font subset, or (with --manifest)
// the site's web app manifest. Run on the build machine, or under node in the
// browser build.
//   write_page_texts [--characters | --manifest] OUTPUT_FILE
#include <fstream>
#include <iostream>
#include <string_view>

#include "drawable_text.h"
#include "page_texts.h"

int main(int argc, char** argv) {
  const std::string_view option = argc == 3 ? argv[1] : "";
  if (argc != 2 && option != "--characters" && option != "--manifest") {
    std::cerr << "usage: write_page_texts [--characters | --manifest] OUTPUT_FILE\n";
    return 2;
  }
  const char* path = argv[argc - 1];
  const std::string text = option == "--characters" ? drawable_characters_utf8()
                           : option == "--manifest" ? web_app_manifest()
                                                    : page_texts_script();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "write_page_texts: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}
