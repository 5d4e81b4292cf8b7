// shared_device_test.cpp: the desktop game on a shared device, with SDL's
// dummy video: the players list read before the first frame, a damaged list
// kept aside rather than written over, and a start from the menu held for
// "누가 하시나요?" until a player is chosen, whose row then lands in their file.
#include "shared_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game.h"
#include "game_harness.h"

namespace fs = std::filesystem;

namespace {

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A game whose logs (and so its players list) are in an empty folder of this
// test's own: the tests run side by side, and each writes a players list.
std::unique_ptr<Game> game_with_own_logs() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = test_output_dir("shared_device_logs") / info->name();
  fs::remove_all(dir);
  EngineOptions options = test_engine_options();
  options.logger.log_dir = dir;
  options.logger.fallback_dir = dir / "fallback";
  return std::make_unique<Game>(std::move(options));
}

TEST(SharedDevice, ADamagedPlayersListIsKeptAsideAndTheGameStartsAsAGuest) {
  auto game = game_with_own_logs();
  const fs::path dir = game->session_logger().log_dir;
  const fs::path list = dir / "vorlix_64_rhythm_memory_players.json";
  write_bytes(list, "{\"format\":\"kettavo-players 1\",\"players\":[");  // torn
  const auto device = SharedDevice::install(*game);
  game->session_logger().flush();
  EXPECT_EQ(read_bytes(dir / "vorlix_64_rhythm_memory_players.json.damaged"),
            "{\"format\":\"kettavo-players 1\",\"players\":[");
  EXPECT_FALSE(device->screens().roster().has_visible());
  game->apply(GameInput::confirm());
  EXPECT_EQ(game->flow().state(), GameState::Playing) << "no players: a guest plays at once";
  fs::remove(list);
  fs::remove(dir / "vorlix_64_rhythm_memory_players.json.damaged");
}

TEST(SharedDevice, AStartWaitsForWhoPlaysAndTheirRowLandsInTheirFile) {
  auto game = game_with_own_logs();
  const fs::path dir = game->session_logger().log_dir;
  const std::string key = "00000000000000aa";
  const fs::path list = dir / "vorlix_64_rhythm_memory_players.json";
  write_bytes(list, "{\"format\":\"kettavo-players 1\",\"players\":[{\"key\":\"" + key +
                        "\",\"name\":\"김영희\"}]}");
  const fs::path player_log = dir / "players" / key / "vorlix_64_rhythm_memory_sessions.csv";
  fs::remove_all(dir / "players");
  const auto device = SharedDevice::install(*game);

  game->apply(GameInput::confirm());
  EXPECT_EQ(game->flow().state(), GameState::Menu) << "held until somebody is chosen";
  EXPECT_EQ(device->screens().screen(), DeviceScreen::chooser);
  SDL_Event enter{};
  enter.type = SDL_KEYDOWN;
  enter.key.keysym.sym = SDLK_RETURN;
  game->handle_event(enter);  // the first button: 김영희
  EXPECT_EQ(game->flow().state(), GameState::Playing);
  EXPECT_EQ(game->frame_view().player_name, "김영희");
  game->apply(GameInput::back());  // left early: a stopped row
  game->session_logger().flush();
  const auto rows = parse_session_rows(read_bytes(player_log));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, "stopped");
  EXPECT_EQ(PlayerRoster::from_json(read_bytes(list))->last_player(), key) << "remembered";
  fs::remove(list);
  fs::remove_all(dir / "players");
}

TEST(SharedDevice, PlayersFromAFacilityServerAreMergedIntoTheListOnTheFramesThread) {
  auto game = game_with_own_logs();
  const fs::path dir = game->session_logger().log_dir;
  const fs::path list = dir / "vorlix_64_rhythm_memory_players.json";
  write_bytes(
      list,
      "{\"format\":\"kettavo-players 1\",\"last_player\":\"00000000000000aa\",\"players\":["
      "{\"key\":\"00000000000000aa\",\"name\":\"김영희\",\"changed_at\":\"2026-12-15T09:00:00\"},"
      "{\"key\":\"00000000000000cc\",\"name\":\"이순자\",\"changed_at\":\"2026-12-18T09:00:00\"}]"
      "}");
  const auto device = SharedDevice::install(*game);
  PlayerRoster from_server;
  from_server.merge({"00000000000000aa", "김영희 어르신", 0, false, false, "2026-12-16T09:00:00"});
  from_server.merge({"00000000000000bb", "박철수", 1, false, false, "2026-12-16T09:00:00"});
  from_server.merge({"00000000000000cc", "옛 이름", 2, false, false, "2026-12-17T09:00:00"});
  device->take_players(from_server);  // as from the service's thread
  EXPECT_EQ(device->screens().roster().find("00000000000000bb"), nullptr) << "not before the frame";
  SDL_Event woken{};
  woken.type = SDL_USEREVENT;
  game->handle_event(woken);
  const PlayerRoster& now = device->screens().roster();
  ASSERT_NE(now.find("00000000000000bb"), nullptr);
  EXPECT_EQ(now.find("00000000000000aa")->name, "김영희 어르신");  // renamed later elsewhere
  EXPECT_EQ(now.find("00000000000000cc")->name, "이순자");         // changed here later: kept
  EXPECT_EQ(now.last_player(), "00000000000000aa");
  fs::remove(list);
}

TEST(SharedDevice, EveryRowAppendedToAnyPlayersLogIsTold) {
  auto game = game_with_own_logs();
  const fs::path dir = game->session_logger().log_dir;
  fs::remove_all(dir / "players");
  int told = 0;
  game->session_logger().on_row_appended([&told] { ++told; });
  game->player_sessions().choose("00000000000000aa");  // a player's logger, made after the hook
  game->apply(GameInput::confirm());
  game->apply(GameInput::back());
  game->player_sessions().choose(std::nullopt);  // and the device's own
  game->apply(GameInput::confirm());
  game->apply(GameInput::back());
  game->session_logger().flush();
  EXPECT_EQ(told, 2);
  game->session_logger().on_row_appended(nullptr);
  fs::remove_all(dir / "players");
}

}  // namespace
