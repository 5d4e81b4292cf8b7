// soak_test.cpp: a long random session against the real game. Random keys,
// presses anywhere (also far outside the surface), finger presses with
// fractions outside 0..1 or NaN, extreme wheel turns, stray event types,
// close requests and, in browser-build games, random page actions (unknown
// ones and wrong kinds of values too). After every frame the game's
// invariants are checked, and every session row the logger writes is
// compared with the answers that session saw.
//
// A close request ends the program: handle_event returns false, the game
// object is dropped and a fresh one starts, as a new program run would.
// Events go straight to handle_event (no SDL queue) and every Nth frame is
// drawn, so a million events run in seconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "constants.h"
#include "fake_host_page.h"
#include "game.h"
#include "game_harness.h"
#include "random_input.h"
#include "random_source.h"
#include "test_support.h"
#include "web_dom_overlay.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr long kEventCount = 100'000;
#else
constexpr long kEventCount = 1'000'000;
#endif
constexpr int kDrawEvery = 64;

// One session row as the write seam saw it.
struct SeenRow {
  std::string status;
  long long correct = -1, wrong = -1, score = -1;
};

// The rows of one write call (a header line first when the file is new).
// The engine's fields hold no commas or quotes, so a plain split is enough.
void collect_rows(std::string_view data, std::vector<std::string>& header,
                  std::vector<SeenRow>& rows) {
  size_t from = 0;
  while (from < data.size()) {
    size_t end = data.find("\r\n", from);
    if (end == std::string_view::npos) end = data.size();
    std::vector<std::string> fields;
    std::string_view line = data.substr(from, end - from);
    size_t at = 0;
    for (size_t comma; (comma = line.find(',', at)) != std::string_view::npos; at = comma + 1) {
      fields.emplace_back(line.substr(at, comma - at));
    }
    fields.emplace_back(line.substr(at));
    from = end + 2;
    if (!fields.empty() && fields[0] == "game") {
      header = fields;
      continue;
    }
    SeenRow row;
    for (size_t i = 0; i < fields.size() && i < header.size(); ++i) {
      if (header[i] == "status") row.status = fields[i];
      if (header[i] == "correct_actions") row.correct = std::stoll(fields[i]);
      if (header[i] == "wrong_actions") row.wrong = std::stoll(fields[i]);
      if (header[i] == "score") row.score = std::stoll(fields[i]);
    }
    rows.push_back(row);
  }
}

bool known_state(GameState state) {
  for (GameState s : {GAME_STATES.MENU, GAME_STATES.PLAYING, GAME_STATES.FEEDBACK,
                      GAME_STATES.LEVEL_COMPLETE, GAME_STATES.GAME_COMPLETE, GAME_STATES.LICENSE}) {
    if (state == s) return true;
  }
  return false;
}

class Soak {
 public:
  explicit Soak(fs::path log_dir) : log_dir_(std::move(log_dir)), input_(20261214) {}

  std::unique_ptr<Game> new_game(bool web) {
    EngineOptions options = test_engine_options(1100, 740);
    options.logger.log_dir = log_dir_;
    options.logger.fallback_dir = log_dir_ / "fallback";
    options.logger.write = [this](int fd, const void* data, size_t size) -> ssize_t {
      collect_rows(std::string_view(static_cast<const char*>(data), size), header_, rows_);
      return ::write(fd, data, size);
    };
    options.web_build = web;
    auto game = std::make_unique<Game>(std::move(options));
    if (web) apply_web_dom_overlay(*game, "vorlix_64", page_);
    ++games_;
    return game;
  }

  // Runs one operation of the game and keeps the shadow of its session: an
  // answer is a rise of total_trials; a session ends when the logger closes
  // it or opens another.
  template <typename Op>
  void observe(Game& game, Op&& op) {
    const bool was_active = game.session_logger().active;
    const auto started = game.session_logger().started_at;
    const int trials_before = game.flow().total_trials();
    op();
    if (game.flow().total_trials() == trials_before + 1) ++answers_;
    const bool ended = was_active && (!game.session_logger().active ||
                                      game.session_logger().started_at != started);
    if (ended) {
      expected_answers_.push_back(answers_);
      answers_ = 0;
    }
    if (!game.session_logger().active) answers_ = 0;
  }

  void check(const Game& game, long frame) {
    ASSERT_TRUE(known_state(game.flow().state()))
        << "frame " << frame << ": " << game.flow().state();
    ASSERT_EQ(game.flow().session_active(), game.session_logger().active) << "frame " << frame;
    if (game.flow().state() == GAME_STATES.MENU || game.flow().state() == GAME_STATES.LICENSE) {
      ASSERT_FALSE(game.flow().session_active())
          << "frame " << frame << ": open session in " << game.flow().state();
    }
    ASSERT_LE(game.flow().total_score(), game.flow().total_trials()) << "frame " << frame;
    ASSERT_GE(game.flow().total_score(), 0);
    if (game.flow().option_rects().empty()) {
      ASSERT_EQ(game.flow().keyboard_focus_index(), 0) << "frame " << frame;
    } else {
      ASSERT_GE(game.flow().keyboard_focus_index(), 0) << "frame " << frame;
      ASSERT_LT(game.flow().keyboard_focus_index(),
                static_cast<int>(game.flow().option_rects().size()))
          << "frame " << frame;
    }
    ASSERT_GE(game.flow().license_scroll_offset(), 0) << "frame " << frame;
    ASSERT_EQ(rows_.size(), expected_answers_.size()) << "frame " << frame << ": rows lost";
    for (; checked_rows_ < rows_.size(); ++checked_rows_) {
      const SeenRow& row = rows_[checked_rows_];
      ASSERT_TRUE(row.status == "completed" || row.status == "stopped") << row.status;
      ASSERT_EQ(row.correct + row.wrong, expected_answers_[checked_rows_])
          << "row " << checked_rows_ << " at frame " << frame;
      ASSERT_LE(row.score, row.correct);
      if (row.status == "completed") ++completed_;
    }
  }

  // Queues zero or one page value of any kind, known actions most often.
  void maybe_queue_page_value() {
    if (auto value = input_.page_value()) page_.pending.push_back(std::move(*value));
  }

  SDL_Event random_event(bool calm) { return input_.event(calm); }

  FakeHostPage page_;
  fs::path log_dir_;
  RandomInput input_;
  std::vector<std::string> header_;
  std::vector<SeenRow> rows_;
  std::vector<long long> expected_answers_;
  long long answers_ = 0;
  size_t checked_rows_ = 0;
  long games_ = 0;
  long completed_ = 0;
};

TEST(Soak, MillionRandomEventsKeepTheGameSoundAndLoseNoRow) {
  // Every row is synced to disk; thousands of syncs on a real disk would
  // dominate the run, so the log goes to memory-backed storage when there is.
  const fs::path shm = "/dev/shm";
  const fs::path log_dir =
      (::access(shm.string().c_str(), W_OK) == 0 ? shm : test_output_dir("soak")) /
      ("kettavo-soak-" + std::to_string(::getpid()));
  fs::remove_all(log_dir);
  fs::create_directories(log_dir);
  struct RemoveOnExit {
    fs::path dir;
    ~RemoveOnExit() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{log_dir};
  reseed_random_source(7);
  const auto began = std::chrono::steady_clock::now();

  Soak soak(log_dir);
  bool web = false;
  std::unique_ptr<Game> game = soak.new_game(web);
  long events = 0, frames = 0, closes = 0, events_in_game = 0;
  bool calm = false;
  while (events < kEventCount) {
    // Some frames bring no input (feedback runs out), some a burst.
    const int burst = soak.input_.burst();
    bool closed = false;
    for (int i = 0; i < burst && events < kEventCount; ++i) {
      SDL_Event e = soak.random_event(calm);
      if (calm && (game->flow().state() == GAME_STATES.GAME_COMPLETE || events_in_game > 60'000)) {
        e = SDL_Event{};
        e.type = SDL_QUIT;
      }
      ++events;
      ++events_in_game;
      bool running = true;
      soak.observe(*game, [&] { running = game->handle_event(e); });
      if (!running) {
        closed = true;
        break;
      }
    }
    if (web) soak.maybe_queue_page_value();
    soak.observe(*game, [&] { game->update(); });
    if (frames % kDrawEvery == 0) soak.observe(*game, [&] { game->draw(); });
    ++frames;
    soak.check(*game, frames);
    if (testing::Test::HasFatalFailure()) return;
    if (closed) {
      // The program ended; the next run is a fresh game object, alternating
      // between the desktop and the browser build.
      ++closes;
      ASSERT_FALSE(game->session_logger().active) << "close left a session open";
      game.reset();
      soak.page_.pending.clear();
      web = !web;
      calm = soak.games_ % 3 == 2;
      events_in_game = 0;
      game = soak.new_game(web);
    }
  }
  // The program's end: a close request writes the last open session's row.
  soak.observe(*game, [&] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(game->handle_event(quit));
  });
  soak.check(*game, frames);
  game.reset();

  // The file holds exactly the rows the seam saw, readable as CSV.
  const fs::path csv = log_dir / "vorlix_64_rhythm_memory_sessions.csv";
  EXPECT_FALSE(fs::exists(log_dir / "fallback"));
  const std::string command =
      std::string("python3 ") + KETTAVO_TEST_TOOLS_DIR + "/read_csv.py '" + csv.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string json;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) json.append(buf, n);
  ASSERT_EQ(::pclose(pipe), 0) << json.substr(0, 300);
  // Every record is a list: count the "[" that open one (the fields hold none).
  size_t file_records = 0;
  for (size_t at = json.find("[\""); at != std::string::npos; at = json.find("[\"", at + 1)) {
    ++file_records;
  }
  EXPECT_EQ(file_records, soak.rows_.size() + 1) << "header plus one record per session";
  EXPECT_NE(json.find("\"crlf\": true"), std::string::npos) << json.substr(0, 300);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf(
      "soak: %ld events, %ld frames, %ld games (%ld close requests), %zu rows (%ld completed), "
      "0 lost, %.1f s\n",
      events, frames, soak.games_, closes, soak.rows_.size(), soak.completed_, seconds);
  EXPECT_GT(soak.rows_.size(), 100u) << "the soak should cover many sessions";
  EXPECT_GT(soak.completed_, 0) << "and whole games played through";
  EXPECT_GT(closes, 5);
}

}  // namespace
