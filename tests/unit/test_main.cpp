// test_main.cpp: the unit tests' entry. Every test runs headless on SDL's
// dummy drivers, and the sanitizers learn which system-library allocations
// live for the whole process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libX11.so\nleak:libubsan.so\n";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
  set_test_env("SDL_VIDEODRIVER", "dummy", false);
  set_test_env("SDL_AUDIODRIVER", "dummy", false);
  // Faces remembered between runs go to the build tree, not the user's cache.
  set_test_env("XDG_CACHE_HOME", test_output_dir("cache").string().c_str());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
