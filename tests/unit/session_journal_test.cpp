// session_journal_test.cpp: sessions cut off by a crash still get their row:
// the journal of an open session, its recovery by the next copy, a crash after
// every file operation of both, damaged journals, live copies' journals and
// several copies recovering one folder at the same moment.
#include "session_journal.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "shared_session_logger.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kKey = "vorlix_64_rhythm_memory";
const std::string kHeader =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

SessionLocalTime at_minute(int minute, int second = 0) {
  using namespace std::chrono;
  return local_days{year{2025} / 3 / 14} + hours{9} + minutes{minute} + seconds{second};
}

// A row of a session of 2025-03-14 from 09:00:<started> to 09:00:<ended>.
std::string row(const std::string& status, int started, int ended, int correct, int wrong,
                int score, const std::string& key = kKey) {
  char times[64];
  std::snprintf(times, sizeof times, "2025-03-14T09:00:%02d,2025-03-14T09:00:%02d,%d", started,
                ended, ended - started);
  return key + "," + status + "," + times + ",ko,0," + std::to_string(correct) + "," +
         std::to_string(wrong) + ",0,0," + std::to_string(score) + "\r\n";
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The journal files of a folder (journals, their copies, locks, damaged ones).
std::vector<std::string> journal_files(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".journal") != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process and waits for it; the child never returns
// into the test, so whatever it leaves behind is what a crash leaves.
void in_child(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "child died of signal " << WTERMSIG(status);
}

class SessionJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = test_output_dir("session_journal") / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void fresh() {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path csv() const { return dir_ / (std::string(kKey) + "_sessions.csv"); }

  // A logger on the test's clock (now()), which starts at 09:00:00.
  SessionLogger make(std::function<void(std::string_view)> after = {},
                     const std::string& key = kKey) {
    SessionLoggerOptions o;
    o.log_dir = dir_;
    o.fallback_dir = dir_ / "fallback";
    o.clock = [now = now_] { return *now; };
    o.after_file_call = std::move(after);
    return SessionLogger(key, o);
  }

  // Answers as the game gives them: a count, and the score after a right one.
  static void answer(SessionLogger& log, bool right, int score) {
    log.increment(right ? "correct_actions" : "wrong_actions");
    log.set_metric("score", score);
  }

  void now(int second) { *now_ = at_minute(0, second); }

  fs::path dir_;
  std::shared_ptr<SessionLocalTime> now_ = std::make_shared<SessionLocalTime>(at_minute(0));
};

TEST_F(SessionJournalTest, SessionCutOffGetsItsStoppedRowAtTheNextStartOnce) {
  in_child([&] {
    SessionLogger log = make();
    log.start();
    now(3);
    answer(log, true, 1);
    now(7);
    answer(log, false, 1);
    now(12);
    log.note_progress();  // a new level began
    now(30);
    ::_exit(0);
  });
  ASSERT_FALSE(fs::exists(csv())) << "no row while the session is only journaled";
  ASSERT_EQ(journal_files(dir_).size(), 2u) << "a journal and its lock";

  testing::internal::CaptureStderr();
  SessionLogger next = make();
  next.recover_journals();
  const std::string recovered = row("stopped", 0, 12, 1, 1, 1);
  EXPECT_EQ(read_bytes(csv()), kHeader + recovered);
  EXPECT_TRUE(journal_files(dir_).empty());
  next.recover_journals();
  now(40);
  next.start();
  now(41);
  next.finish("completed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(read_bytes(csv()), kHeader + recovered + row("completed", 40, 41, 0, 0, 0));
}

TEST_F(SessionJournalTest, LiveSessionsAreNeverRecoveredAndEndedOnesLeaveNoJournal) {
  SessionLogger running = make();
  running.start();
  answer(running, true, 1);
  SessionLogger other_game = make({}, "another_game");
  other_game.start();
  ASSERT_EQ(journal_files(dir_).size(), 4u);

  // Another copy starting in the same folder, of this game or not.
  now(1);
  SessionLogger copy = make();
  copy.recover_journals();
  copy.start();
  EXPECT_FALSE(fs::exists(csv()));
  EXPECT_EQ(journal_files(dir_).size(), 6u);

  // Begun afresh or dropped, a session leaves neither row nor journal.
  now(3);
  running.start();
  other_game = make({}, "another_game");
  now(4);
  copy.finish("stopped");
  running.finish("completed");
  EXPECT_EQ(read_bytes(csv()),
            kHeader + row("stopped", 1, 4, 0, 0, 0) + row("completed", 3, 4, 0, 0, 0));
  EXPECT_FALSE(fs::exists(dir_ / "another_game_sessions.csv"));
  EXPECT_TRUE(journal_files(dir_).empty());
}

TEST_F(SessionJournalTest, JournalsOfOtherFamilyGamesGoToTheirOwnFile) {
  in_child([&] {
    SessionLogger log = make({}, "other_game");
    log.start();
    now(2);
    answer(log, true, 1);
    ::_exit(0);
  });
  make().recover_journals();
  EXPECT_EQ(read_bytes(dir_ / "other_game_sessions.csv"),
            kHeader + row("stopped", 0, 2, 1, 0, 1, "other_game"));
  EXPECT_FALSE(fs::exists(csv()));
}

TEST_F(SessionJournalTest, DamagedJournalIsSetAsideAndReportedOnce) {
  SessionJournal whole;
  whole.game_key = kKey;
  whole.language = "ko";
  whole.started_at = at_minute(0);
  whole.changed_at = at_minute(5);
  whole.counters = {{"correct_actions", 4}, {"score", 4}};
  const std::string good = encode_session_journal(whole);
  SessionJournal escaping = whole;
  escaping.game_key = "../outside";
  std::string flipped = good;
  flipped[flipped.find("correct_actions 4") + 16] = '9';

  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"half written", good.substr(0, good.size() / 2)},
      {"no checksum", good.substr(0, good.find("check "))},
      {"a counter changed", flipped},
      {"garbage",
       "\x7f"
       "ELF\x02\x01"},
      {"empty", ""},
      {"key leaving the folder", encode_session_journal(escaping)},
  };
  ASSERT_TRUE(decode_session_journal(good)) << good;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    std::ofstream(dir_ / "x_session.1.journal", std::ios::binary) << c.text;
    testing::internal::CaptureStderr();
    SessionLogger next = make();
    next.recover_journals();
    next.recover_journals();
    next.start();
    next.finish("completed");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("x_session.1.journal.damaged"), std::string::npos) << err;
    EXPECT_EQ(journal_files(dir_), std::vector<std::string>{"x_session.1.journal.damaged"});
    EXPECT_EQ(read_bytes(csv()), kHeader + row("completed", 0, 0, 0, 0, 0));
    EXPECT_FALSE(fs::exists(dir_ / "outside_sessions.csv"));
  }
}

TEST_F(SessionJournalTest, RowThatNoFolderTakesWaitsInItsJournal) {
  const auto full_disk = [this] {
    SessionLoggerOptions o;
    o.log_dir = dir_;
    o.fallback_dir = dir_ / "fallback";
    o.clock = [now = now_] { return *now; };
    o.write = [](int, const void*, std::size_t) -> std::ptrdiff_t {
      errno = ENOSPC;
      return -1;
    };
    return SessionLogger(kKey, o);
  };
  testing::internal::CaptureStderr();
  SessionLogger log = full_disk();
  log.start();
  now(4);
  answer(log, true, 1);
  now(6);
  log.finish("completed");
  // Still full at the next start: the row waits on.
  full_disk().recover_journals();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_EQ(err.find("session row dropped"), std::string::npos) << err;
  EXPECT_NE(err.find("row kept in"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(csv()));

  make().recover_journals();
  EXPECT_EQ(read_bytes(csv()), kHeader + row("completed", 0, 6, 1, 0, 1));
  EXPECT_TRUE(journal_files(dir_).empty());
}

TEST_F(SessionJournalTest, RowSavedToTheFallbackBeforeACrashIsNotWrittenAgain) {
  const fs::path fallback_csv = dir_ / "fallback" / csv().filename();
  fs::create_directories(csv());  // the log's folder refuses the file
  testing::internal::CaptureStderr();
  in_child([&] {
    SessionLogger log = make([&](std::string_view operation) {
      // Dies once the row is in the fallback, before the journal goes.
      if (operation == "fsync" && fs::exists(fallback_csv)) ::_exit(0);
    });
    log.start();
    now(3);
    answer(log, true, 1);
    log.finish("completed");
  });
  testing::internal::GetCapturedStderr();
  const std::string saved = kHeader + row("completed", 0, 3, 1, 0, 1);
  ASSERT_EQ(read_bytes(fallback_csv), saved);
  ASSERT_FALSE(journal_files(dir_).empty());

  fs::remove_all(csv());  // the folder works again
  make().recover_journals();
  EXPECT_FALSE(fs::exists(csv()));
  EXPECT_EQ(read_bytes(fallback_csv), saved);
  EXPECT_TRUE(journal_files(dir_).empty());
}

// What the log must hold after the copy died following one file operation.
struct Step {
  std::string operation;
  std::string row;  // "" for no file at all
};

TEST_F(SessionJournalTest, CrashAfterAnyFileOperationLosesNoRowAndDuplicatesNone) {
  // A completed session of two answers. Before each call `promised` is the
  // row that the journal the call writes stands for.
  const auto session = [this](SessionLogger& log, std::string& promised) {
    promised = row("stopped", 0, 0, 0, 0, 0);
    log.start();
    now(2);
    promised = row("stopped", 0, 2, 1, 0, 0);
    log.increment("correct_actions");
    promised = row("stopped", 0, 2, 1, 0, 1);
    log.set_metric("score", 1);
    now(5);
    promised = row("stopped", 0, 5, 1, 1, 1);
    answer(log, false, 1);
    now(9);
    promised = row("completed", 0, 9, 1, 1, 1);
    log.finish("completed");
  };
  // A dry run lists the operations and, after each, the row owed: none
  // until the first journal is in place, then the last journal's.
  std::vector<Step> steps;
  {
    std::string promised, in_place;
    SessionLogger log = make([&](std::string_view operation) {
      if (operation == "rename") in_place = promised;
      steps.push_back({std::string(operation), in_place});
    });
    session(log, promised);
  }
  ASSERT_GT(steps.size(), 20u);
  ASSERT_EQ(read_bytes(csv()), kHeader + steps.back().row);

  for (std::size_t crash = 0; crash < steps.size(); ++crash) {
    SCOPED_TRACE("crash after operation " + std::to_string(crash) + " (" + steps[crash].operation +
                 ")");
    fresh();
    now(0);
    in_child([&] {
      std::size_t count = 0;
      std::string promised;
      SessionLogger log = make([&](std::string_view) {
        if (count++ == crash) ::_exit(0);
      });
      session(log, promised);
    });
    make().recover_journals();
    const std::string& expected = steps[crash].row;
    EXPECT_EQ(read_bytes(csv()), expected.empty() ? "" : kHeader + expected);
    EXPECT_TRUE(journal_files(dir_).empty()) << testing::PrintToString(journal_files(dir_));
  }
}

TEST_F(SessionJournalTest, CrashAfterAnyFileOperationOfTheRecoveryLosesNoRowAndDuplicatesNone) {
  const std::string expected = kHeader + row("stopped", 0, 2, 1, 0, 1);
  const auto cut_off_session = [&] {
    in_child([&] {
      SessionLogger log = make();
      log.start();
      now(2);
      answer(log, true, 1);
      ::_exit(0);
    });
  };
  std::size_t operations = 0;
  cut_off_session();
  make([&](std::string_view) { ++operations; }).recover_journals();
  ASSERT_EQ(read_bytes(csv()), expected);
  ASSERT_GT(operations, 8u);

  for (std::size_t crash = 0; crash < operations; ++crash) {
    SCOPED_TRACE("recovery cut after operation " + std::to_string(crash));
    fresh();
    cut_off_session();
    in_child([&] {
      std::size_t count = 0;
      make([&](std::string_view) {
        if (count++ == crash) ::_exit(0);
      }).recover_journals();
    });
    make().recover_journals();
    EXPECT_EQ(read_bytes(csv()), expected);
    EXPECT_TRUE(journal_files(dir_).empty()) << testing::PrintToString(journal_files(dir_));
  }
}

TEST_F(SessionJournalTest, CopiesRecoveringOneFolderAtOnceGiveEachJournalOneRow) {
  constexpr int kJournals = 6;
  constexpr int kRecoverers = 4;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fresh();
    for (int j = 0; j < kJournals; ++j) {
      in_child([&] {
        SessionLogger log = make();
        log.start();
        now(2 * j);
        for (int a = 0; a < j; ++a) answer(log, true, a + 1);
        ::_exit(0);
      });
    }
    // All recoverers wait at one gate and go together; each pauses after
    // every file operation so the others can cut in.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (int r = 0; r < kRecoverers; ++r) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(gate[1]);
        char byte;
        while (::read(gate[0], &byte, 1) > 0) {
        }
        make([r](std::string_view) { ::usleep(100 + 150 * r); }).recover_journals();
        ::_exit(0);
      }
      children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // opens the gate
    for (const pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::vector<std::string> expected;
    for (int j = 0; j < kJournals; ++j) expected.push_back(row("stopped", 0, 2 * j, j, 0, j));
    std::vector<std::string> rows;
    const std::string text = read_bytes(csv());
    ASSERT_EQ(text.substr(0, kHeader.size()), kHeader);
    for (std::size_t at = kHeader.size(); at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "a half row";
      rows.push_back(text.substr(at, end + 2 - at));
      at = end + 2;
    }
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(journal_files(dir_).empty()) << testing::PrintToString(journal_files(dir_));
  }
}

}  // namespace
