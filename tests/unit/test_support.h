// test_support.h: small helpers shared by the unit tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A scratch folder under the build tree, created on demand.
inline std::filesystem::path test_output_dir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(KETTAVO_TEST_OUTPUT_DIR) / name;
  std::filesystem::create_directories(dir);
  return dir;
}

// Sets (or, with no value, removes) an environment variable of this process,
// on Windows as on POSIX. Unless overwrite, a variable already present stays.
inline void set_test_env(const char* name, const char* value, bool overwrite = true) {
  if (!overwrite && std::getenv(name) != nullptr) return;
#ifdef _WIN32
  // Windows' C run time cannot hold an empty value: "" removes the variable.
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}
