// research_basis_test.cpp: the research document that the guide's last line
// names ships beside the game, and it explains the guide's research hint.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "language.h"
#include "resources.h"

namespace {

namespace fs = std::filesystem;

// The file name the guide tells the player to look in: its word ending in ".md".
std::string document_named_by_guide() {
  const std::string guide = LanguageManager().get_license_text();
  const std::size_t end = guide.find(".md");
  if (end == std::string::npos) return {};
  const std::size_t start = guide.find_last_of(" \n", end) + 1;
  return guide.substr(start, end + 3 - start);
}

// The guide's research hint, without its list dash and final full stop.
std::string guide_research_hint() {
  std::istringstream in(LanguageManager().get_license_text());
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  return line.substr(2, line.size() - 3);
}

TEST(ResearchBasis, DocumentTheGuideNamesShipsBesideTheGameAndExplainsTheHint) {
  set_resource_base_override(std::nullopt);
  const std::string name = document_named_by_guide();
  ASSERT_EQ(name, "RESEARCH_BASIS.md");

  // Resources resolve against the executable's directory; this test binary
  // lies beside the game, so this is where the game's own files are.
  const fs::path path = get_resource_path(name);
  ASSERT_TRUE(fs::is_regular_file(path)) << path << " is missing from the build output";
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(text.empty());

  const std::string hint = guide_research_hint();
  ASSERT_EQ(hint.rfind("고령자에게 리듬은", 0), 0u) << hint;
  EXPECT_NE(text.find(hint), std::string::npos)
      << "the document should quote the guide's research hint it explains";
}

}  // namespace
