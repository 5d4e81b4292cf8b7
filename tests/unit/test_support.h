// test_support.h: small helpers shared by the unit tests.
#pragma once

#include <filesystem>
#include <string>

// A scratch folder under the build tree, created on demand.
inline std::filesystem::path test_output_dir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(KETTAVO_TEST_OUTPUT_DIR) / name;
  std::filesystem::create_directories(dir);
  return dir;
}
