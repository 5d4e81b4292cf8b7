// Platform names, the environment rule, resource paths and the font chain.
#include "platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fonts.h"
#include "resources.h"
#include "test_support.h"
#include "ui_font.h"

namespace fs = std::filesystem;

TEST(Platform, NamesAndFontFamilies) {
  struct Case {
    const char* id;
    const char* name;
    const char* family;
  };
  const Case cases[] = {
      {"win32", "Windows", "malgungothic"},        {"darwin", "macOS", "applegothic"},
      {"linux", "Linux", "notosanscjkkr"},         {"emscripten", "emscripten", "notosanscjkkr"},
      {"freebsd14", "freebsd14", "notosanscjkkr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform_name_for(c.id), c.name);
    EXPECT_EQ(font_name_for(c.id), c.family);
  }
#ifdef _WIN32
  EXPECT_EQ(get_platform(), "Windows");
  EXPECT_EQ(get_font_name(), "malgungothic");
  EXPECT_TRUE(is_windows());
  EXPECT_FALSE(is_linux() || is_macos());
#else
  EXPECT_EQ(get_platform(), "Linux");
  EXPECT_TRUE(is_linux());
  EXPECT_FALSE(is_windows() || is_macos());
#endif
}

// Each case: a session bus address (null: unset), whether $XDG_RUNTIME_DIR
// holds a bus socket, the platform, and the address SDL then finds.
TEST(Platform, SessionBusIsNeverAutolaunched) {
  struct Case {
    const char* what;
    const char* address;
    bool runtime_bus;
    const char* identifier;
    bool web;
    const char* expected;
  };
  const Case cases[] = {
      {"no bus to find", nullptr, false, "linux", false, "disabled:"},
      {"empty address", "", false, "linux", false, "disabled:"},
      {"the user's bus socket", nullptr, true, "linux", false, nullptr},
      {"a session's address", "unix:path=/run/user/1000/bus", false, "linux", false,
       "unix:path=/run/user/1000/bus"},
      {"the browser build", nullptr, false, "emscripten", true, nullptr},
      {"Windows", nullptr, false, "win32", false, nullptr},
  };
  const char* saved_address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string address_restore = saved_address ? saved_address : "";
  const char* saved_runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtime_restore = saved_runtime ? saved_runtime : "";
  const fs::path runtime = test_output_dir("xdg_runtime");
  set_test_env("XDG_RUNTIME_DIR", runtime.string().c_str());
  for (const Case& c : cases) {
    fs::remove(runtime / "bus");
    if (c.runtime_bus) std::ofstream(runtime / "bus") << "";
    if (c.address)
      set_test_env("DBUS_SESSION_BUS_ADDRESS", c.address);
    else
      set_test_env("DBUS_SESSION_BUS_ADDRESS", nullptr);
    avoid_session_bus_autolaunch_for(c.identifier, c.web);
    const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.expected) {
      ASSERT_NE(now, nullptr) << c.what;
      EXPECT_STREQ(now, c.expected) << c.what;
    } else {
      EXPECT_EQ(now, nullptr) << c.what << ": " << now;
    }
  }
  if (saved_address)
    set_test_env("DBUS_SESSION_BUS_ADDRESS", address_restore.c_str());
  else
    set_test_env("DBUS_SESSION_BUS_ADDRESS", nullptr);
  if (saved_runtime)
    set_test_env("XDG_RUNTIME_DIR", runtime_restore.c_str());
  else
    set_test_env("XDG_RUNTIME_DIR", nullptr);
}

TEST(Platform, AudioDriverSetOnlyWhenAbsent) {
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  const std::string restore = saved ? saved : "";

  set_test_env("SDL_AUDIODRIVER", nullptr);
  prepare_environment_for("emscripten", true);
  EXPECT_EQ(std::getenv("SDL_AUDIODRIVER"), nullptr);
  prepare_environment_for("linux", false);
  ASSERT_NE(std::getenv("SDL_AUDIODRIVER"), nullptr);
  EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "pulseaudio");

  set_test_env("SDL_AUDIODRIVER", "alsa");
  prepare_environment_for("linux", false);
  EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "alsa");

  set_test_env("SDL_AUDIODRIVER", "");
  prepare_environment_for("linux", false);
  EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "");

  set_test_env("SDL_AUDIODRIVER", saved ? restore.c_str() : nullptr);
}

TEST(Platform, ResourceBaseIsExecutableDirectoryWhateverTheWorkingDirectory) {
  const std::string before = get_resource_path("assets/icons/a.png");
  const fs::path saved = fs::current_path();
  fs::current_path(fs::temp_directory_path());
  EXPECT_EQ(get_resource_path("assets/icons/a.png"), before);
  fs::current_path(saved);
  // The test binary lives beside the game, where the assets are laid out.
  EXPECT_TRUE(fs::is_directory(get_resource_path("assets")));
  EXPECT_TRUE(fs::path(before).is_absolute());
}

// Installed or portable is read from the files on disk, never guessed from
// folder names alone.
TEST(Platform, InstalledOnlyWithTheMarkerBesideTheExecutablesPrefix) {
  const fs::path root = test_output_dir("resource-layout");
  fs::remove_all(root);
  struct Case {
    const char* name;
    const char* exe_folder;     // relative to this case's root
    const char* marker;         // a file to write, or empty
    const char* marker_folder;  // a folder to make, or empty
    GameCopy copy;
    const char* data_folder;
  };
  const Case cases[] = {
      {"system prefix", "usr/bin", "usr/share/kettavo/installed-copy", "", GameCopy::installed,
       "usr/share/kettavo"},
      {"deeper prefix", "opt/a/b/bin", "opt/a/b/share/kettavo/installed-copy", "",
       GameCopy::installed, "opt/a/b/share/kettavo"},
      {"build folder", "build/kettavo", "", "build/shared/session_logs", GameCopy::portable,
       "build/kettavo"},
      {"bin without marker", "home/bin", "", "home/share/kettavo/assets", GameCopy::portable,
       "home/bin"},
      {"marker is a folder", "x/bin", "", "x/share/kettavo/installed-copy", GameCopy::portable,
       "x/bin"},
      {"marker of another prefix", "y/bin", "y/bin/share/kettavo/installed-copy", "",
       GameCopy::portable, "y/bin"},
  };
  for (const Case& c : cases) {
    const fs::path base = root / c.name;
    fs::create_directories(base / c.exe_folder);
    if (*c.marker) {
      fs::create_directories((base / c.marker).parent_path());
      std::ofstream(base / c.marker) << "installed\n";
    }
    if (*c.marker_folder) fs::create_directories(base / c.marker_folder);
    const ResourceLayout layout = resource_layout_for((base / c.exe_folder).string());
    EXPECT_EQ(layout.copy, c.copy) << c.name;
    EXPECT_EQ(fs::path(layout.data_folder), base / c.data_folder) << c.name;
  }

  // Resource paths follow the layout's data folder; the test binary itself is
  // a portable copy.
  EXPECT_EQ(resource_layout().copy, GameCopy::portable);
  set_resource_layout_override(ResourceLayout{GameCopy::installed, (root / "data").string()});
  EXPECT_EQ(fs::path(get_resource_path("assets/icons/a.png")).lexically_normal(),
            (root / "data" / "assets" / "icons" / "a.png").lexically_normal());
  set_resource_layout_override(std::nullopt);
}

class FontChain : public ::testing::Test {
 protected:
  void SetUp() override {
    base = test_output_dir("font-chain") /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(base);
    fs::create_directories(base / "assets" / "fonts");
    set_resource_base_override(base.string());
  }
  void TearDown() override { set_resource_base_override(std::nullopt); }
  void put(const fs::path& relative, const fs::path& source) {
    fs::copy_file(source, base / relative, fs::copy_options::overwrite_existing);
  }
  void put_garbage(const fs::path& relative) {
    std::ofstream(base / relative) << "this is not a font";
  }
  fs::path base;
};

// A real TrueType file from the system, standing in for a shipped font.
static fs::path any_ttf() {
  const auto face = find_system_font("dejavusans");
  if (face && fs::path(face->path).extension() == ".ttf") return face->path;
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

TEST_F(FontChain, CandidatesInOrder) {
  EXPECT_EQ(get_font_path(), std::nullopt);
  put("NotoSansKR-VF.ttf", any_ttf());
  EXPECT_EQ(get_font_path(), (base / "NotoSansKR-VF.ttf").string());
  put("malgun.ttf", any_ttf());
  EXPECT_EQ(get_font_path(), (base / "malgun.ttf").string());
  put("assets/fonts/malgun.ttf", any_ttf());
  EXPECT_EQ(get_font_path(), (base / "assets" / "fonts" / "malgun.ttf").string());
}

TEST_F(FontChain, NoCandidateUsesTheKoreanSystemFamily) {
  ASSERT_TRUE(find_system_font("notosanscjkkr").has_value()) << "fonts-noto-cjk not installed";
  FontPtr font = load_ui_font(30);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->family_name(), "Noto Sans CJK KR");
  EXPECT_GT(font->width("\uB2E8\uACC4 \u25CF \u2501"), 0);
}

TEST_F(FontChain, PresentCandidateIsLoaded) {
  if (!fs::exists(any_ttf())) GTEST_SKIP() << "no TrueType file to stand in";
  put("assets/fonts/malgun.ttf", any_ttf());
  FontPtr font = load_ui_font(30);
  ASSERT_TRUE(font);
  EXPECT_NE(font->family_name(), "Noto Sans CJK KR");
}

TEST_F(FontChain, DamagedCandidateGoesStraightToSystemFont) {
  put_garbage("assets/fonts/malgun.ttf");
  if (fs::exists(any_ttf())) put("malgun.ttf", any_ttf());  // must not be tried
  FontPtr font = load_ui_font(30);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->family_name(), "Noto Sans CJK KR");
}

// The face opened ahead, on its own thread (the desktop) or at once on this
// one (the browser build, which has no threads), draws exactly what a face
// opened at the size itself draws.
TEST(PreparedFont, DrawsAsTheFontOpenedAtItsSize) {
  for (void (*open_ahead)() : {prepare_ui_font, open_ui_font_ahead}) {
    SCOPED_TRACE(open_ahead == prepare_ui_font ? "prepare_ui_font" : "open_ui_font_ahead");
    open_ahead();
    const FontPtr prepared = load_ui_font(44);  // takes the prepared face
    const FontPtr opened = load_ui_font(44);    // nothing prepared any more: opens anew
    ASSERT_TRUE(prepared && opened);
    EXPECT_EQ(prepared->family_name(), opened->family_name());
    const std::string text = "\uB9AC\uB4EC \uAE30\uC5B5 Kettavo \u25CF \u2501 12 / 20";
    const SurfacePtr a = prepared->render(text, {20, 20, 20});
    const SurfacePtr b = opened->render(text, {20, 20, 20});
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    ASSERT_EQ(a->pitch, b->pitch);
    EXPECT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * a->h), 0);
    EXPECT_EQ(prepared->line_size(), opened->line_size());
  }
}

TEST(SystemFonts, FamilyNamesIgnoreCaseAndBlanks) {
  const auto compact = find_system_font("notosanscjkkr");
  const auto spaced = find_system_font("Noto Sans CJK KR");
  ASSERT_TRUE(compact && spaced);
  EXPECT_EQ(compact->path, spaced->path);
  EXPECT_EQ(compact->index, spaced->index);
  EXPECT_EQ(find_system_font("nosuchfamilyanywhere"), std::nullopt);
  EXPECT_TRUE(find_default_font().has_value());
}
