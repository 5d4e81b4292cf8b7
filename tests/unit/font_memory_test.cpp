// font_memory_test.cpp: the installed faces remembered between runs. A face is
// recalled only while its file is the one remembered; the memory survives
// damage and keeps other families; and in the fontconfig build a start takes
// the remembered face without asking fontconfig, and the check at the end
// puts fontconfig's answer back.
#include "font_memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fonts.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

class FontMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test_output_dir("font_memory") /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    memory = dir / "cache" / "installed-fonts";
    face_file = dir / "face.otf";
    std::ofstream(face_file) << "a face";
  }
  fs::path dir;
  fs::path memory;
  fs::path face_file;
};

}  // namespace

TEST_F(FontMemory, RecallsWhatWasRememberedWhileTheFileIsUnchanged) {
  EXPECT_EQ(recall_face(memory, "notosanscjkkr"), std::nullopt) << "nothing remembered yet";
  remember_face(memory, "notosanscjkkr", FontFace{face_file.string(), 1});
  remember_face(memory, "dejavusans", FontFace{face_file.string(), 0});
  EXPECT_EQ(recall_face(memory, "notosanscjkkr"), (FontFace{face_file.string(), 1}));
  EXPECT_EQ(recall_face(memory, "dejavusans"), (FontFace{face_file.string(), 0}));
  EXPECT_EQ(recall_face(memory, "notosanscjk"), std::nullopt) << "whole names only";

  // Remembering anew replaces that family's entry only; nothing forgets it.
  const fs::path other = dir / "other.ttc";
  std::ofstream(other) << "another face";
  remember_face(memory, "notosanscjkkr", FontFace{other.string(), 3});
  EXPECT_EQ(recall_face(memory, "notosanscjkkr"), (FontFace{other.string(), 3}));
  remember_face(memory, "notosanscjkkr", std::nullopt);
  EXPECT_EQ(recall_face(memory, "notosanscjkkr"), std::nullopt);
  EXPECT_EQ(recall_face(memory, "dejavusans"), (FontFace{face_file.string(), 0}));
}

TEST_F(FontMemory, FileChangedOrGoneIsNotRecalled) {
  struct Case {
    const char* what;
    void (*change)(const fs::path&);
  };
  const Case cases[] = {
      {"rewritten, another size", [](const fs::path& f) { std::ofstream(f) << "a longer face"; }},
      {"rewritten, same size, later",
       [](const fs::path& f) {
         std::ofstream(f) << "b face";
         fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5));
       }},
      {"removed", [](const fs::path& f) { fs::remove(f); }},
      {"now a folder",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(face_file);
    std::ofstream(face_file) << "a face";
    remember_face(memory, "notosanscjkkr", FontFace{face_file.string(), 1});
    ASSERT_TRUE(recall_face(memory, "notosanscjkkr")) << c.what;
    c.change(face_file);
    EXPECT_EQ(recall_face(memory, "notosanscjkkr"), std::nullopt) << c.what;
  }
}

TEST_F(FontMemory, DamagedMemoryIsIgnoredAndRewrittenWhole) {
  fs::create_directories(memory.parent_path());
  const std::string damaged[] = {
      "notosanscjkkr\t1\t6\n",                               // fields missing
      "notosanscjkkr\tone\t6\t0\t/x\n",                      // not a number
      "notosanscjkkr\t-1\t6\t0\t" + face_file.string(),      // a negative index
      "notosanscjkkr\t1\t99999999999999999999999\t0\t/x\n",  // beyond the number type
      "\t1\t6\t0\t/x\n",                                     // no family
      std::string("\0\xff\xfe garbage", 12),
  };
  for (const std::string& line : damaged) {
    std::ofstream(memory, std::ios::binary) << line;
    EXPECT_EQ(recall_face(memory, "notosanscjkkr"), std::nullopt) << line;
  }
  // Too large to be a memory this game wrote: not read at all.
  {
    std::ofstream out(memory, std::ios::binary);
    out << std::string(70 * 1024, '#') << '\n';
  }
  remember_face(memory, "notosanscjkkr", FontFace{face_file.string(), 1});
  EXPECT_EQ(recall_face(memory, "notosanscjkkr"), (FontFace{face_file.string(), 1}));
  EXPECT_LT(fs::file_size(memory), 1024u) << "rewritten whole, without the junk";
  // A path that would break the line form is not remembered.
  remember_face(memory, "dejavusans", FontFace{(dir / "two\nlines.otf").string(), 0});
  EXPECT_EQ(recall_face(memory, "dejavusans"), std::nullopt);
  EXPECT_EQ(recall_face(memory, "notosanscjkkr"), (FontFace{face_file.string(), 1}));
}

TEST(FontMemoryPlace, FollowsTheCacheFolderSettings) {
  const char* saved_cache = std::getenv("XDG_CACHE_HOME");
  const std::string cache = saved_cache != nullptr ? saved_cache : "";
  const char* saved_home = std::getenv("HOME");
  const std::string home = saved_home != nullptr ? saved_home : "";
  const fs::path absolute = fs::absolute(test_output_dir("font_memory"));

  set_test_env("XDG_CACHE_HOME", absolute.string().c_str());
  EXPECT_EQ(font_memory_file(), absolute / "kettavo" / "installed-fonts");
  set_test_env("XDG_CACHE_HOME", nullptr);
  set_test_env("HOME", absolute.string().c_str());
  EXPECT_EQ(font_memory_file(), absolute / ".cache" / "kettavo" / "installed-fonts");
  set_test_env("XDG_CACHE_HOME", "relative/cache");
  EXPECT_EQ(font_memory_file(), std::nullopt) << "a relative setting is refused";
  set_test_env("XDG_CACHE_HOME", nullptr);
  set_test_env("HOME", nullptr);
  EXPECT_EQ(font_memory_file(), std::nullopt);

  set_test_env("XDG_CACHE_HOME", cache.empty() ? nullptr : cache.c_str());
  set_test_env("HOME", home.empty() ? nullptr : home.c_str());
}

#ifdef KETTAVO_FONTCONFIG_BUILD
// The start takes the remembered face as it is (here a stand-in, so that it
// shows), and the check at the end restores fontconfig's own answer.
TEST_F(FontMemory, StartUsesTheMemoryAndTheEndCorrectsIt) {
  forget_found_fonts();
  const std::optional<FontFace> installed = find_system_font("notosanscjkkr");
  ASSERT_TRUE(installed) << "fonts-noto-cjk not installed";
  const auto real_memory = font_memory_file();
  ASSERT_TRUE(real_memory);
  EXPECT_EQ(recall_face(*real_memory, "notosanscjkkr"), installed) << "remembered when found";

  remember_face(*real_memory, "notosanscjkkr", FontFace{face_file.string(), 0});
  forget_found_fonts();
  EXPECT_EQ(find_system_font("notosanscjkkr"), (FontFace{face_file.string(), 0}))
      << "taken from memory, fontconfig not asked";
  confirm_remembered_fonts();
  EXPECT_EQ(recall_face(*real_memory, "notosanscjkkr"), installed) << "corrected for next time";
  forget_found_fonts();
  EXPECT_EQ(find_system_font("notosanscjkkr"), installed);
}
#endif
