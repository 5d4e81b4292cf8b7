// session_store_test.cpp: the session log's storage seam. The row's text and
// its reading back; each store backend's rules (a row torn by a failing disk
// is cut back, journals put, claimed once, set aside); the journal's escapes;
// recovery over a store; and the ordered writer, which keeps the order of
// the work handed to it, never lets an older journal overtake a newer one,
// and finishes everything before it goes.
#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser_session_store.h"
#include "file_session_store.h"
#include "memory_session_store.h"
#include "session_journal.h"
#include "session_recovery.h"
#include "session_row.h"
#include "session_writer.h"
#include "shared_session_logger.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Recovery over the game key "vorlix_64_rhythm_memory" is expected to write its rows under this
// name, so the name and the keys used in the journals below have to change together.
constexpr const char* kLog = "vorlix_64_rhythm_memory_sessions.csv";

// Minutes and seconds past nine on one fixed day, so at(5, 12) is 09:05:12. The value is a local
// time without a zone, which keeps the expected row texts the same on any machine.
SessionLocalTime at(int minute, int second) {
  using namespace std::chrono;
  return local_days{year{2025} / 3 / 14} + hours{9} + minutes{minute} + seconds{second};
}

// Binary mode keeps CR LF pairs as they are stored, since the comparisons are byte for byte. A
// file that cannot be opened reads as an empty string.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Clears whatever an earlier run left, because the stores would append to an old log and the
// expected bytes would no longer match. Asking twice for one name wipes the first caller's files.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = test_output_dir("session_store") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

const SessionMetrics kCounters = {{"levels_cleared", 0}, {"correct_actions", 87},
                                  {"wrong_actions", 13}, {"hints_used", 0},
                                  {"restarts", 0},       {"score", 87}};

TEST(SessionRow, WritesTheRowAndReadsItBack) {
  // From 09:05:12 to 09:41:40 is 36 minutes and 28 seconds, 36 * 60 + 28 = 2188, the duration
  // column expected below.
  const std::string line = session_row_line("vorlix_64_rhythm_memory", "completed", at(5, 12),
                                            at(41, 40), "ko", kCounters);
  EXPECT_EQ(line,
            "vorlix_64_rhythm_memory,completed,2025-03-14T09:05:12,2025-03-14T09:41:40,2188,ko,0,"
            "87,13,0,0,87\r\n");
  // The six counter columns stand in the same order as the values at the end of the row above: 0,
  // 87, 13, 0, 0, 87.
  EXPECT_EQ(session_header_line(),
            "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
            "correct_actions,wrong_actions,hints_used,restarts,score\r\n");

  const auto rows = parse_session_rows(session_header_line() + line);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, "completed");
  EXPECT_EQ(rows[0].started_at, "2025-03-14T09:05:12");
  EXPECT_EQ(rows[0].duration_seconds, 2188);
  EXPECT_EQ(rows[0].counter("correct_actions"), 87);
  EXPECT_EQ(rows[0].counter("wrong_actions"), 13);
  EXPECT_EQ(rows[0].counter("score"), 87);
}

TEST(SessionRow, QuotedFieldsTornLinesAndStrangersWhenReadBack) {
  // Quoting keeps commas, quotes and line breaks inside their field.
  const std::string odd =
      session_row_line("a,\"b\"\r\nc", "stopped", at(0, 0), at(0, 59), "k\no", {{"score", -3}});
  // The field has 8 characters; doubling its two quotes makes 10, the enclosing pair 12, and the
  // comma after it 13.
  EXPECT_EQ(odd.substr(0, 13), "\"a,\"\"b\"\"\r\nc\",");
  const auto odd_rows = parse_session_rows(odd);
  ASSERT_EQ(odd_rows.size(), 1u);
  EXPECT_EQ(odd_rows[0].game, "a,\"b\"\r\nc");
  EXPECT_EQ(odd_rows[0].language, "k\no");
  EXPECT_EQ(odd_rows[0].counter("score"), -3);

  // A whole row stands beside the damaged text in the first four cases, so a count of 1 shows both
  // that the bad part is refused and that it does not take its good neighbour with it.
  const std::string good = session_row_line("g", "completed", at(1, 0), at(2, 0), "ko", kCounters);
  // The count is of rows accepted, not of lines seen. The case with lone line ends has "a" and "b"
  // where the times belong and still counts two rows: times come back as text, while counters must
  // be whole numbers.
  struct Case {
    const char* name;
    std::string text;
    std::size_t rows;
  } cases[] = {
      {"a torn last row is not a row", good + good.substr(0, 30), 1},
      {"a row cut inside a quoted field", good + "\"x,", 1},
      {"too few columns", "g,completed,1\r\n" + good, 1},
      {"a counter that is no whole number", good + "g,s,a,b,1,ko,0,1x,0,0,0,0\r\n", 1},
      {"lone LF and lone CR end records too",
       "g,s,a,b,1,ko,0,1,0,0,0,1\ng,s,a,b,1,ko,0,1,0,0,0,1\r", 2},
      {"nothing", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_session_rows(c.text).size(), c.rows) << c.name;
  }
}

TEST(SessionJournalText, EscapesSurviveTheRoundTripAndKeepEachValueOnItsLine) {
  // "%25" and "%0D%0A" already look like escapes. Unless the percent sign itself is escaped,
  // decoding would turn them into "%" and a line break, and the text would not come back as it
  // went in.
  for (const std::string text : {"%", "%25", "%0D%0A", "a\rb", "a\nb", "\r\n", "100%\r\n%0A"}) {
    SessionJournal journal;
    journal.game_key = "vorlix_64_rhythm_memory";
    journal.language = text;
    journal.started_at = at(0, 0);
    journal.changed_at = at(1, 0);
    // The awkward text also goes into a counter's name and the closing status, so the escaping is
    // tried in three different places of the journal.
    journal.counters = {{"score" + text, 4}};
    journal.closing = SessionJournal::Closing{"stopped" + text, at(2, 0), 12};
    const std::string encoded = encode_session_journal(journal);
    // One line per field: no value's CR or LF breaks its line.
    EXPECT_EQ(encoded.find('\r'), std::string::npos) << text;
    // Ten holds for this journal, with one counter and a closing filled in. A change to the format
    // that adds a line has to change this number too.
    EXPECT_EQ(std::count(encoded.begin(), encoded.end(), '\n'), 10) << text;
    const auto decoded = decode_session_journal(encoded);
    // Stops the test here on a failed decode, because the checks below dereference the result.
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(decoded->language, text);
    EXPECT_EQ(decoded->counters.at(0).first, "score" + text);
    EXPECT_EQ(decoded->closing->status, "stopped" + text);
  }
}

// A write that writes `first` bytes at a time for `short_writes` calls, then
// fails as a full disk does.
LogWriteFn filling_disk(int short_writes, std::size_t first) {
  // The count lives behind a shared pointer so that copies of the callable go on counting
  // together. A count held by value would start over in each copy.
  auto calls = std::make_shared<int>(0);
  return [calls, short_writes, first](int handle, const void* data,
                                      std::size_t size) -> std::ptrdiff_t {
    // The old value is compared, so with short_writes = 2 calls 0 and 1 go through and the third
    // and later ones fail.
    if ((*calls)++ >= short_writes) {
      // The failure is told as the system's own write tells it: -1 returned and the reason in
      // errno.
      errno = ENOSPC;
      return -1;
    }
    // The bytes really reach the file. Without that there would be no torn row on disk for the
    // store to cut back.
    return system_log_write()(handle, data, std::min(size, first));
  };
}

TEST(FileSessionStore, RowTornByShortWritesBeforeTheDiskFillsIsCutBack) {
  const std::string row = session_row_line("g", "completed", at(1, 0), at(2, 0), "ko", kCounters);
  // The row is 74 bytes long and at most 9 go out per call, so even five short writes leave 45
  // bytes, still inside the row. A count large enough to finish the row would make the append
  // succeed.
  for (const int short_writes : {1, 2, 3, 5}) {
    const fs::path dir = fresh_dir("torn" + std::to_string(short_writes));
    LogWriteFn write = system_log_write();
    FileSessionStoreOptions options;
    options.dir = dir;
    // Looks up the variable at each call, which lets the test swap the disk under a store that is
    // already open. The variable must outlive the store, so it is declared before it.
    options.write = [&write](int h, const void* d, std::size_t n) { return write(h, d, n); };
    FileSessionStore store(options);
    // Puts a header and a whole row in the log first. The cut must go back to the length before
    // the failed append, not to an empty file.
    ASSERT_TRUE(store.append_row(kLog, session_header_line(), row, false).ok);

    write = filling_disk(short_writes, 9);
    const AppendResult failed = store.append_row(kLog, session_header_line(), row, false);
    EXPECT_FALSE(failed.ok) << short_writes;
    EXPECT_NE(failed.error.find(kLog), std::string::npos) << failed.error;
    EXPECT_EQ(read_bytes(dir / kLog), session_header_line() + row)
        << short_writes << " short writes left part of the row behind";

    // The next row starts on a line of its own.
    write = system_log_write();
    ASSERT_TRUE(store.append_row(kLog, session_header_line(), row, false).ok);
    EXPECT_EQ(parse_session_rows(read_bytes(dir / kLog)).size(), 2u) << short_writes;
    EXPECT_EQ(read_bytes(dir / kLog), session_header_line() + row + row) << short_writes;
  }
}

// The rules every store keeps, whatever keeps its bytes.
class EveryStore : public ::testing::TestWithParam<const char*> {
 protected:
  // Anything but "memory" gives the file store. Its folder is made from the name and emptied on
  // each call, so two tests must not share a name; the memory store has no use for it.
  std::shared_ptr<SessionStore> make(const std::string& name) {
    if (std::string(GetParam()) == "memory") return std::make_shared<MemorySessionStore>();
    FileSessionStoreOptions options;
    options.dir = fresh_dir(std::string("every_") + name);
    return std::make_shared<FileSessionStore>(options);
  }
};

TEST_P(EveryStore, AppendsWithTheHeaderOnceAndAnswersForItsLines) {
  auto store = make("append");
  const std::string a = session_row_line("g", "completed", at(1, 0), at(2, 0), "ko", kCounters);
  const std::string b = session_row_line("g", "stopped", at(3, 0), at(4, 0), "ko", kCounters);
  // A log that does not exist answers -1, which sets it apart from one that exists and is empty.
  EXPECT_EQ(store->log_size(kLog), -1);
  EXPECT_FALSE(store->read_log(kLog));
  ASSERT_TRUE(store->append_row(kLog, session_header_line(), a, false).ok);
  // The size after the first append is the offset where the second row begins, so a search from
  // there can find b but not a.
  const std::int64_t after_a = store->log_size(kLog);
  ASSERT_TRUE(store->append_row(kLog, session_header_line(), b, true).ok);
  EXPECT_EQ(*store->read_log(kLog), session_header_line() + a + b);
  EXPECT_TRUE(store->holds_line(kLog, after_a, b));
  EXPECT_FALSE(store->holds_line(kLog, after_a, a)) << "a line before the offset is not counted";
  // Dropping the first three characters leaves text that is in the log but starts in the middle of
  // a line.
  EXPECT_FALSE(store->holds_line(kLog, 0, a.substr(3))) << "only whole lines count";
}

TEST_P(EveryStore, JournalsAreClaimedOnceAndNeverWhileHeld) {
  auto store = make("journals");
  // Held until the end of the test. The slot object itself is the sign of life: as long as it
  // exists, its journal must not be claimed.
  std::optional<JournalSlot> live = store->open_journal("g_session");
  ASSERT_TRUE(live);
  EXPECT_EQ(store->put_journal(*live, "live text"), "");
  std::optional<JournalSlot> left = store->open_journal("g_session");
  ASSERT_TRUE(left);
  // Two slots opened under one prefix need names of their own, or the second copy of a game would
  // write over the first one's journal.
  ASSERT_NE(left->name, live->name);
  EXPECT_EQ(store->put_journal(*left, "left text"), "");
  // Letting go of the slot leaves the text in the store with no holder, as when a copy dies.
  // Dropping the journal would remove the text as well.
  left.reset();  // its copy is gone

  std::vector<ClaimedJournal> claimed = store->claim_left_journals();
  ASSERT_EQ(claimed.size(), 1u) << "the live journal is not claimed";
  EXPECT_EQ(claimed[0].text, "left text");
  EXPECT_TRUE(store->claim_left_journals().empty()) << "a claimed journal is nobody else's";

  EXPECT_EQ(store->set_aside(std::move(claimed[0].slot)), "");
  EXPECT_TRUE(store->claim_left_journals().empty()) << "a journal set aside is not claimed again";
  // The slot is moved in, so the caller gives up its hold together with the journal. An empty
  // claim afterwards means removed, not merely still held.
  store->drop_journal(std::move(*live));
  EXPECT_TRUE(store->claim_left_journals().empty()) << "a dropped journal is gone";
}

// Runs the tests of the fixture once per backend. The strings are the ones make() compares
// against.
INSTANTIATE_TEST_SUITE_P(Backends, EveryStore, ::testing::Values("memory", "files"));

TEST(BrowserSessionStore, KeepsTheStoredLogsAndHandsEachClaimedJournalToRecoveryOnce) {
  BrowserSessionStore store;
  const std::string a = session_row_line("g", "completed", at(1, 0), at(2, 0), "ko", kCounters);
  const std::string b = session_row_line("g", "stopped", at(3, 0), at(4, 0), "ko", kCounters);
  // Names decide what an entry is: of these four, the two ending in ".journal" can be claimed
  // later, and "notes.txt" is left out of the claims.
  store.take_loaded({{kLog, session_header_line() + a},
                     {"g_session.1.journal", "one"},
                     {"g_session.2.journal", "two"},
                     {"notes.txt", "not the log's"}});
  const std::int64_t before = store.log_size(kLog);
  ASSERT_TRUE(store.append_row(kLog, session_header_line(), b, false).ok);
  EXPECT_EQ(*store.read_log(kLog), session_header_line() + a + b) << "stored rows are kept";
  EXPECT_TRUE(store.holds_line(kLog, before, b));
  EXPECT_FALSE(store.holds_line(kLog, before, a));

  std::vector<ClaimedJournal> claimed = store.claim_left_journals();
  ASSERT_EQ(claimed.size(), 2u);
  // The slot's name is the stored name without its ".journal" ending.
  EXPECT_EQ(claimed[0].slot.name, "g_session.1");
  EXPECT_EQ(claimed[1].text, "two");
  EXPECT_TRUE(store.claim_left_journals().empty());
  EXPECT_EQ(store.set_aside(std::move(claimed[0].slot)), "");
  // This name was never loaded or claimed, so the store must answer with an error text instead of
  // the empty string that means success.
  EXPECT_NE(store.set_aside(JournalSlot{"g_session.9", nullptr}), "") << "nothing to set aside";

  // A visit whose store gave nothing still keeps its rows for the visit.
  BrowserSessionStore empty;
  ASSERT_TRUE(empty.append_row(kLog, session_header_line(), b, false).ok);
  EXPECT_EQ(*empty.read_log(kLog), session_header_line() + b);
}

// A journal left as its session had it, for recovery.
std::string journal_text(int correct, std::optional<SessionJournal::Closing> closing = {}) {
  SessionJournal journal;
  journal.game_key = "vorlix_64_rhythm_memory";
  journal.language = "ko";
  journal.started_at = at(0, 0);
  journal.changed_at = at(3, 0);
  // Fills in all the known counters, with the given number for correct actions and score and 0 for
  // the others.
  for (const std::string_view name : kSessionCounters)
    journal.counters.emplace_back(std::string(name),
                                  name == "correct_actions" || name == "score" ? correct : 0);
  // Without a closing the journal is that of a session cut off while running. Recovery then has to
  // supply the ending itself, from the time of the last change.
  journal.closing = std::move(closing);
  return encode_session_journal(journal);
}

TEST(SessionRecovery, LeftJournalsBecomeOneRowEachAndNoSecond) {
  MemorySessionStore store;
  std::vector<std::string> reports;
  const auto report = [&reports](std::string line) { reports.push_back(std::move(line)); };
  store.put_left_journal("vorlix_64_rhythm_memory_session.a", journal_text(2));
  store.put_left_journal("vorlix_64_rhythm_memory_session.b", "session-journal 1\ngarbage\n");
  recover_left_sessions(store, report);

  // The journal had no closing, so the row ends at its last change, 09:03:00, with the status
  // "stopped". Two counters are named here while the journal holds them all; the rows match
  // because a counter not given is written as 0.
  const std::string row = session_row_line("vorlix_64_rhythm_memory", "stopped", at(0, 0), at(3, 0),
                                           "ko", {{"correct_actions", 2}, {"score", 2}});
  EXPECT_EQ(store.logs().at(kLog), session_header_line() + row);
  EXPECT_TRUE(store.journals().empty());
  EXPECT_EQ(store.set_aside_journals().size(), 1u);
  // The damaged journal gives the one report; a journal turned into its row is no cause for one.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("damaged session journal"), std::string::npos);

  // A copy that died after its append but before removing its journal: the
  // log holds the row already, so none is added.
  const std::int64_t before = store.log_size(kLog);
  store.append_row(kLog, session_header_line(), row, false);
  // The closing carries the log's size from before the append, the offset where its row would
  // start. An identical row already stands before that offset, so text alone could not tell
  // whether this session's row was written.
  store.put_left_journal("vorlix_64_rhythm_memory_session.c",
                         journal_text(2, SessionJournal::Closing{"stopped", at(3, 0), before}));
  recover_left_sessions(store, report);
  EXPECT_EQ(store.logs().at(kLog), session_header_line() + row + row);
  EXPECT_TRUE(store.journals().empty());

  // A store that takes no row keeps the journal for the next time.
  store.fail_appends(true);
  store.put_left_journal("vorlix_64_rhythm_memory_session.d", journal_text(1));
  recover_left_sessions(store, report);
  EXPECT_EQ(store.journals().size(), 1u);
  EXPECT_NE(reports.back().find("row kept in"), std::string::npos) << reports.back();
  store.fail_appends(false);
  recover_left_sessions(store, report);
  EXPECT_TRUE(store.journals().empty());
  // Two rows from the steps above and one from the journal that had to wait. Trying again after
  // the failure must not add it twice.
  EXPECT_EQ(parse_session_rows(store.logs().at(kLog)).size(), 3u);
}

TEST(SessionWriter, KeepsOrderSkipsOnlyWaitingOlderWorkOfAKindAndFinishesBeforeItGoes) {
  std::mutex mutex;
  std::vector<std::string> done;
  const auto note = [&](std::string what) {
    // The text is copied because the parameter is gone once note returns. The mutex and the list
    // are taken by reference and stand outside the block, so they outlive the writer.
    return [&, what] {
      std::lock_guard lock(mutex);
      done.push_back(what);
    };
  };
  {
    auto writer = make_background_session_writer();
    std::atomic<bool> release{false};
    // Holds the worker back so that the work posted next waits in the queue together. Otherwise
    // "journal 1" might run before "journal 2" arrives, and the expected order would depend on
    // timing.
    writer->post([&] {
      while (!release) std::this_thread::sleep_for(1ms);
    });
    writer->post(note("journal 1"), "journal");
    writer->post(note("journal 2"), "journal");  // takes journal 1's place while it waits
    writer->post(note("row"));
    writer->post(note("journal 3"), "journal");  // the row stands between: both run
    writer->post(note("drop"));
    release = true;
    // Waits until the posted work is done, so the list can be read without the lock. It also ends
    // the first task before the flag it watches goes out of scope.
    writer->drain();
    EXPECT_EQ(done, (std::vector<std::string>{"journal 2", "row", "journal 3", "drop"}));
    for (int i = 0; i < 50; ++i) writer->post(note("late " + std::to_string(i)));
  }  // destroyed: the late work is done first
  // Four entries from before and the 50 late ones; "journal 1" gave up its place and never ran.
  EXPECT_EQ(done.size(), 54u);
  EXPECT_EQ(done.back(), "late 49");
}

// A store whose every write takes a while, as a slow disk does.
class SlowStore final : public SessionStore {
 public:
  explicit SlowStore(std::chrono::milliseconds delay) : delay_(delay) {}
  AppendResult append_row(const std::string& n, const std::string& h, const std::string& r,
                          bool e) override {
    // Sleeps before the inner append, so the row stays unseen for the whole delay. The logger test
    // relies on this when it expects no log yet.
    std::this_thread::sleep_for(delay_);
    return inner_.append_row(n, h, r, e);
  }
  std::int64_t log_size(const std::string& n) override { return inner_.log_size(n); }
  bool holds_line(const std::string& n, std::int64_t o, const std::string& l) override {
    return inner_.holds_line(n, o, l);
  }
  std::optional<std::string> read_log(const std::string& n) override { return inner_.read_log(n); }
  std::optional<JournalSlot> open_journal(const std::string& p) override {
    return inner_.open_journal(p);
  }
  std::string put_journal(const JournalSlot& s, std::string_view t) override {
    std::this_thread::sleep_for(delay_);
    return inner_.put_journal(s, t);
  }
  void drop_journal(JournalSlot s) override { inner_.drop_journal(std::move(s)); }
  std::vector<ClaimedJournal> claim_left_journals() override {
    return inner_.claim_left_journals();
  }
  std::string set_aside(JournalSlot s) override { return inner_.set_aside(std::move(s)); }
  std::string journal_place(const JournalSlot& s) const override { return inner_.journal_place(s); }
  // Hands out the inner store's folder as it is, so work done through that folder runs without the
  // delay.
  std::shared_ptr<SessionStore> in_folder(const std::string& f) const override {
    return inner_.in_folder(f);
  }
  std::vector<std::string> folders_in(const std::string& f) override {
    return inner_.folders_in(f);
  }
  std::optional<std::string> read_document(const std::string& n) override {
    return inner_.read_document(n);
  }
  std::string put_document(const std::string& n, std::string_view t) override {
    return inner_.put_document(n, t);
  }
  // Open to the test, which looks through it at what has landed so far without going through the
  // slow calls.
  MemorySessionStore inner_;

 private:
  std::chrono::milliseconds delay_;
};

TEST(SessionLoggerWriter, OnlyTheStartWaitsOnASlowStoreAndTheRowIsThereAfterwards) {
  auto store = std::make_shared<SlowStore>(150ms);
  {
    SessionLoggerOptions options;
    options.store = store;
    options.background_writes = true;
    SessionLogger logger("vorlix_64_rhythm_memory", fs::path("unused"), false, std::nullopt, {}, {},
                         options);
    logger.start();
    // The session's first journal is there once start returns: a kill from
    // now on leaves its row.
    EXPECT_EQ(store->inner_.journals().size(), 1u);
    // The clock starts after start(), which is allowed to wait for its first journal.
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) logger.increment("correct_actions");
    logger.finish("completed");
    // Six writes of 150 ms each were handed over; none was waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 100ms);
    EXPECT_FALSE(store->inner_.read_log(kLog)) << "the row cannot be written yet";
  }  // the logger's end waits for its row
  // A log that was never written reads as empty text and so as no rows, and the count below
  // reports it.
  const auto rows = parse_session_rows(store->inner_.read_log(kLog).value_or(""));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].counter("correct_actions"), 5);
  EXPECT_TRUE(store->inner_.journals().empty()) << "the journal goes after its row";
}

}  // namespace
