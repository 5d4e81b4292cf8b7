// players_test.cpp: the players of a shared device. The JSON reader that
// reads their list (and other files from outside); the list's rules (names,
// keys never reused, hiding instead of deleting, merging another device's
// entries); and each player's sessions in a folder of their own, through
// every store, with their journals recovered into their own log.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "browser_session_store.h"
#include "file_session_store.h"
#include "json_value.h"
#include "memory_session_store.h"
#include "player_roster.h"
#include "player_sessions.h"
#include "session_journal.h"
#include "session_row.h"
#include "shared_session_logger.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Follows a player from the stored list down to the rows of a session log. The JSON tests pin down
// what the reader accepts, because the roster is read from such text. The roster tests then fix
// the rules for names, keys and merging, and the store tests show that a player's folder is
// separate from its parent in each backend. The last two tests join these: a SessionLogger for the
// guest and a PlayerSessions on top of it send each session, or each journal left behind, to the
// log of the player whose key names the folder.
constexpr const char* kGame = "vorlix_64_rhythm_memory";
constexpr const char* kLog = "vorlix_64_rhythm_memory_sessions.csv";

std::string read_bytes(const fs::path& path) {
  // Binary mode keeps CR LF as written, which the byte comparisons of log files rely on. A file
  // that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(JsonValue, ReadsWholeValuesAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {R"({"a":[1,-2.5e3,true,false,null,"x"]})", true},
      {" \n{\"\\u00e9\\ud83d\\ude00\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"} ", true},
      {"{\"a\":1,}", false},        // trailing comma
      {"[1 2]", false},             // missing comma
      {"{\"a\":1} x", false},       // text after the value
      {"01", false},                // leading zero
      {"1.", false},                // no digits after the point
      {"1e999", false},             // not finite
      {"\"\\ud800\"", false},       // lone high surrogate
      {"\"\\udc00\"", false},       // lone low surrogate
      {"\"tab\there\"", false},     // raw control character
      {"\"\xC3\x28\"", false},      // broken UTF-8
      {"\"\xED\xA0\x80\"", false},  // encoded surrogate
      {"\"\xEF\xBF\xBD\"", true},   // a real U+FFFD
      {"", false},
      {"nul", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_json(c.text).has_value(), c.valid) << c.text;
  }
  // The two escapes form one surrogate pair: 0xD83D gives 0x3D shifted by ten bits, 0xDE00 adds
  // 0x200, and with 0x10000 the result is U+1F600, four bytes in UTF-8.
  EXPECT_EQ(*parse_json("\"\\ud83d\\ude00\"")->as_string(), "\xF0\x9F\x98\x80");
  // The depth limit must allow 64 levels and stop well before 100000, where a reader that recurses
  // without a limit could exhaust the stack.
  EXPECT_TRUE(parse_json(std::string(64, '[') + std::string(64, ']')));
  EXPECT_FALSE(parse_json(std::string(100000, '['))) << "nesting is bounded, not the stack";
}

TEST(JsonValue, WritesTextThatReadsBackAndGuardsNumberConversions) {
  // The name holds quotes, a line break and a control character. The writer has to escape them,
  // since the reader refuses a raw control character inside a string.
  const JsonValue value = JsonValue::Object{{"name", "김영희 \"Kim\"\n\x01"},
                                            {"n", 42},
                                            {"x", 0.5},
                                            {"list", JsonValue::Array{true, nullptr}}};
  const auto back = parse_json(value.text());
  ASSERT_TRUE(back);
  // Comparing the two texts covers the whole value at once, including members that are not checked
  // one by one below.
  EXPECT_EQ(back->text(), value.text());
  EXPECT_EQ(back->string_member("name"), "김영희 \"Kim\"\n\x01");
  EXPECT_EQ(back->integer_member("n", 0, 100), 42);

  const auto numbers = parse_json(R"({"big":1e300,"neg":-5,"half":1.5,"s":"7"})");
  ASSERT_TRUE(numbers);
  // The range has to be tested on the floating-point value first: converting 1e300 to an integer
  // type that cannot hold it is undefined in C++.
  EXPECT_FALSE(numbers->integer_member("big", 0, 100)) << "out of range, never converted";
  EXPECT_FALSE(numbers->integer_member("neg", 0, 100));
  EXPECT_FALSE(numbers->integer_member("half", 0, 100));
  EXPECT_FALSE(numbers->integer_member("s", 0, 100)) << "a string is no number";
  // JSON has no notation for NaN, so it is written as null and the text stays readable.
  EXPECT_EQ(JsonValue(std::nan("")).text(), "null");
}

// Makes a key generator that hands out the given keys in turn and starts over at the end. The
// position sits behind a shared pointer, so copies of the returned function continue one sequence
// instead of each starting again. The list must not be empty, because the position is taken modulo
// its size.
std::function<std::string()> keys_from(std::vector<std::string> keys) {
  auto next = std::make_shared<std::size_t>(0);
  return [keys = std::move(keys), next] { return keys[(*next)++ % keys.size()]; };
}

TEST(PlayerRoster, NamesAreTidiedAndCheckedAndARemovedNameGetsANewKey) {
  PlayerRoster roster;
  // Both the ordinary space in front and the wide U+3000 behind the name are trimmed, so the
  // stored name is the bare one.
  const auto kim =
      roster.add(" 김영희\u3000 ", keys_from({"0000000000000001"}), "2026-12-15T09:00:00");
  ASSERT_TRUE(kim);
  EXPECT_EQ(roster.find(*kim)->name, "김영희");

  struct Case {
    std::string name;
    PlayerNameProblem problem;
  };
  const Case cases[] = {
      {"   ", PlayerNameProblem::empty},
      {"\u3000", PlayerNameProblem::empty},
      {"김영희", PlayerNameProblem::taken},
      {"김  영희", PlayerNameProblem::none},  // becomes "김 영희", not the same name
      {std::string(20, 'a'), PlayerNameProblem::none},
      {std::string(21, 'a'), PlayerNameProblem::too_long},
      {"가나다라마바사아자차카타파하가나다라마바",
       PlayerNameProblem::none},  // 20 characters, 60 bytes
      {"가나다라마바사아자차카타파하가나다라마바사", PlayerNameProblem::too_long},
      {"a\x01", PlayerNameProblem::control_character},
      {"a\xC3", PlayerNameProblem::control_character},
  };
  // Checking adds nothing to the roster, so the cases do not affect one another; the count of two
  // entries further down depends on that.
  for (const Case& c : cases) EXPECT_EQ(roster.check_name(c.name), c.problem) << c.name;
  // Passing the player's own key leaves that entry out of the search for duplicates; without it
  // the same name is reported as taken.
  EXPECT_EQ(roster.check_name("김영희", *kim), PlayerNameProblem::none) << "keeping one's own name";

  // Removed, then added again by the same name: a new key, so the old file
  // is never written again; a key already used is never handed out.
  ASSERT_TRUE(roster.remove(*kim, "2026-12-15T10:00:00"));
  EXPECT_FALSE(roster.has_visible());
  // The generator offers the removed player's key first. The roster must reject it and ask again,
  // which yields the key ending in 2.
  const auto again = roster.add("김영희", keys_from({"0000000000000001", "0000000000000002"}),
                                "2026-12-15T10:01:00");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "0000000000000002");
  EXPECT_EQ(roster.entries().size(), 2u) << "the removed entry stays, hidden";
  // This generator repeats the same malformed key forever, so add has to give up after some number
  // of tries and return nothing.
  EXPECT_FALSE(roster.add("x", keys_from({"not-a-key"}), "")) << "only well-formed keys";

  ASSERT_TRUE(roster.rename(*again, "김영희 할머니", "2026-12-15T10:02:00"));
  EXPECT_EQ(roster.find(*again)->key, *again) << "the key stays with the player";
  EXPECT_FALSE(roster.rename(*kim, "새 이름", "")) << "a removed player is not renamed";
}

TEST(PlayerRoster, ThirtyPlayersGetSpreadColoursAndTheLastPlayerIsRemembered) {
  PlayerRoster roster;
  std::vector<std::string> keys;
  for (int i = 0; i < 30; ++i) {
    // Sixteen hexadecimal digits and the closing zero. The loop starts at 0000000000000001 and
    // ends at 000000000000001e.
    char key[17];
    std::snprintf(key, sizeof key, "%016x", i + 1);
    keys.push_back(
        *roster.add("사람 " + std::to_string(i + 1), keys_from({key}), "2026-12-15T09:00:00"));
  }
  ASSERT_EQ(roster.visible().size(), 30u);
  std::vector<int> per_colour(kPlayerColourCount);
  // The colour is used directly as an index, so it must lie between 0 and kPlayerColourCount - 1.
  for (const Player& p : roster.visible()) ++per_colour[static_cast<std::size_t>(p.colour)];
  // Thirty players with three or four to a colour fit only if there are eight to ten colours. With
  // eight, six colours get four players and two get three. A palette of another size needs another
  // number of players here.
  for (const int n : per_colour) EXPECT_TRUE(n == 3 || n == 4) << "colours spread evenly";

  roster.set_last_player(keys[7]);
  EXPECT_EQ(roster.last_player(), keys[7]);
  roster.remove(keys[7], "2026-12-15T09:30:00");
  EXPECT_FALSE(roster.last_player()) << "a removed player is no longer offered first";
}

TEST(PlayerRoster, TheFileReadsBackAndDamagedEntriesAreLeftOut) {
  const std::string fixture =
      read_bytes(fs::path(KETTAVO_SOURCE_DIR) / "tests/fixtures/players.json");
  const auto roster = PlayerRoster::from_json(fixture);
  ASSERT_TRUE(roster);
  ASSERT_EQ(roster->entries().size(), 3u) << "a key that is a path and an empty name are dropped";
  // One of the three entries is hidden: it stays in entries() but is not offered in visible().
  EXPECT_EQ(roster->visible().size(), 2u);
  EXPECT_EQ(roster->entries()[0].name, "김영희");
  EXPECT_TRUE(roster->entries()[1].clear_colours);
  EXPECT_TRUE(roster->entries()[2].hidden);
  EXPECT_EQ(roster->last_player(), "0f1e2d3c4b5a6978");
  // Reading and writing again must give the same text, so a list that is loaded and saved without
  // changes stays as it was.
  EXPECT_EQ(PlayerRoster::from_json(roster->to_json())->to_json(), roster->to_json());

  EXPECT_FALSE(PlayerRoster::from_json("{\"players\":[]}")) << "no format: not a players list";
  // The text breaks off after the key "players", as a half-written file would. It is refused as a
  // whole, while the empty but complete list below is valid.
  EXPECT_FALSE(PlayerRoster::from_json("{\"format\":\"kettavo-players 1\",\"players\":"));
  EXPECT_TRUE(PlayerRoster::from_json("{\"format\":\"kettavo-players 1\",\"players\":[]}"));
}

TEST(PlayerRoster, AnotherDevicesEntryIsTakenOnlyWhenNewerOrNew) {
  PlayerRoster roster;
  roster.add("김영희", keys_from({"0000000000000001"}), "2026-12-15T09:00:00");
  // Entries are matched by key, not by name. This one carries the known key and a time one day
  // before the roster's own entry, so its name must not replace the current one.
  Player older{"0000000000000001", "옛 이름", 0, false, false, "2026-12-14T09:00:00"};
  Player newer{"0000000000000001", "김영희 님", 0, false, true, "2026-12-15T11:00:00"};
  // Its time is earlier than that of the entry already present, yet it is taken, because times are
  // compared only between entries with the same key.
  Player stranger{"00000000000000ff", "박철수", 1, false, false, "2026-12-15T08:00:00"};
  EXPECT_FALSE(roster.merge(older));
  EXPECT_EQ(roster.find("0000000000000001")->name, "김영희");
  EXPECT_TRUE(roster.merge(newer));
  EXPECT_EQ(roster.find("0000000000000001")->name, "김영희 님");
  EXPECT_TRUE(roster.merge(stranger));
  EXPECT_FALSE(roster.merge(stranger)) << "the same entry twice changes nothing";
  // The newest time of all does not help an entry whose key is malformed; keys become folder
  // names, so "../x" must not get into the list.
  EXPECT_FALSE(roster.merge(Player{"../x", "침입자", 0, false, false, "2026-12-16T00:00:00"}));
  EXPECT_EQ(roster.entries().size(), 2u);
}

// Each store keeps a folder's logs, journals and documents apart from its parent's.
class EveryStoreFolder : public ::testing::TestWithParam<const char*> {
 protected:
  // Builds the backend named by the test parameter. The file store's folder is emptied first,
  // since logs or journals from an earlier run would change what is claimed and which folders are
  // listed.
  std::shared_ptr<SessionStore> make() {
    // Converted to a string so that the comparisons below look at the text and not at the
    // addresses of two literals.
    const std::string kind = GetParam();
    if (kind == "memory") return std::make_shared<MemorySessionStore>();
    if (kind == "browser") return std::make_shared<BrowserSessionStore>();
    FileSessionStoreOptions options;
    options.dir = test_output_dir("players_store");
    fs::remove_all(options.dir);
    return std::make_shared<FileSessionStore>(options);
  }
};

TEST_P(EveryStoreFolder, AFoldersLogsAndJournalsAreItsOwn) {
  auto root = make();
  auto kim = root->in_folder("players/0000000000000001");
  auto park = root->in_folder("players/0000000000000002");
  // The header is passed with each row, but the store writes it only in front of the first row of
  // a log. Both logs start with it here, which shows that each folder keeps its own file.
  ASSERT_TRUE(root->append_row(kLog, "h\r\n", "guest\r\n", false).ok);
  ASSERT_TRUE(kim->append_row(kLog, "h\r\n", "kim\r\n", false).ok);
  EXPECT_EQ(*root->read_log(kLog), "h\r\nguest\r\n");
  EXPECT_EQ(*kim->read_log(kLog), "h\r\nkim\r\n");
  EXPECT_FALSE(park->read_log(kLog));

  if (auto* browser = dynamic_cast<BrowserSessionStore*>(root.get())) {
    // A tab never claims its own journals: left ones come from the page's store.
    browser->take_loaded(
        {{"players/0000000000000001/g_session.1.journal", "kim"}, {"g_session.2.journal", "root"}});
  } else {
    // The journal handles live only inside this block, so they are gone before the claims below
    // and their journals count as left behind.
    auto left_root = root->open_journal("g_session");
    auto left_kim = kim->open_journal("g_session");
    root->put_journal(*left_root, "root");
    kim->put_journal(*left_kim, "kim");
  }
  const auto claimed_kim = kim->claim_left_journals();
  ASSERT_EQ(claimed_kim.size(), 1u);
  EXPECT_EQ(claimed_kim[0].text, "kim");
  EXPECT_TRUE(park->claim_left_journals().empty());
  const auto claimed_root = root->claim_left_journals();
  ASSERT_EQ(claimed_root.size(), 1u) << "a player's journal is not the parent's";
  EXPECT_EQ(claimed_root[0].text, "root");

  // Only the first player's folder is listed. The second was opened with in_folder but never
  // written to, and opening alone must not make a folder appear.
  EXPECT_EQ(root->folders_in("players"), std::vector<std::string>{"0000000000000001"});
  EXPECT_FALSE(root->read_document("list.json"));
  // An empty string means success, as put_document returns the error text. The second call
  // replaces the document instead of adding to it.
  EXPECT_EQ(root->put_document("list.json", "one"), "");
  EXPECT_EQ(root->put_document("list.json", "two"), "");
  EXPECT_EQ(root->read_document("list.json"), "two");
}

// These strings are matched in make(), where any name other than "memory" and "browser" gives the
// file store.
INSTANTIATE_TEST_SUITE_P(Backends, EveryStoreFolder,
                         ::testing::Values("memory", "browser", "files"));

// Counts minutes from nine o'clock on a fixed day, so at_minute(5) is 09:05. It is a local time
// without a zone, so the expected rows do not depend on where the test runs.
SessionLocalTime at_minute(int minute) {
  using namespace std::chrono;
  return local_days{year{2026} / 12 / 15} + hours{9} + minutes{minute};
}

TEST(PlayerSessions, EachPlayersRowLandsInTheirOwnFileAndTheGuestsInTheDevicesFile) {
  const fs::path dir = test_output_dir("player_sessions");
  fs::remove_all(dir);
  SessionLoggerOptions options;
  options.log_dir = dir;
  options.fallback_dir = dir / "fallback";
  // The clock stands still, so every session starts and ends at 09:05 and the expected rows can be
  // compared byte for byte.
  options.clock = [] { return at_minute(5); };
  // Rows are handed to a background writer, so the files may be read only after the flush below.
  options.background_writes = true;
  SessionLogger guest(kGame, options);
  PlayerSessions sessions(guest);

  // Plays one whole session. The player is chosen before the session opens, and each count adds
  // one, so the number of correct actions later identifies the session in its log.
  const auto play = [&](std::optional<std::string> who, int correct) {
    sessions.choose(std::move(who));
    sessions.open("ko");
    for (int i = 0; i < correct; ++i) sessions.count("correct_actions");
    sessions.close("completed");
  };
  play("0000000000000001", 3);
  play("0000000000000002", 1);
  play(std::nullopt, 2);
  play("0000000000000001", 4);
  play("../../escape", 5);  // not a key: a guest's
  guest.flush();

  // Five sessions give two rows for the first player (3 and 4), one for the second (1) and two for
  // the guests (2 and 5).
  const auto rows_of = [&](const fs::path& file) { return parse_session_rows(read_bytes(file)); };
  const auto kim = rows_of(dir / "players/0000000000000001" / kLog);
  const auto park = rows_of(dir / "players/0000000000000002" / kLog);
  const auto guests = rows_of(dir / kLog);
  ASSERT_EQ(kim.size(), 2u);
  ASSERT_EQ(park.size(), 1u);
  ASSERT_EQ(guests.size(), 2u);
  EXPECT_EQ(kim[0].counter("correct_actions"), 3);
  EXPECT_EQ(kim[1].counter("correct_actions"), 4);
  EXPECT_EQ(guests[1].counter("correct_actions"), 5);
  // The same form as the device's file: header, then CR LF rows.
  const std::string kim_text = read_bytes(dir / "players/0000000000000001" / kLog);
  EXPECT_EQ(kim_text.substr(0, session_header_line().size()), session_header_line());
  EXPECT_EQ(kim_text, session_header_line() +
                          session_row_line(kGame, "completed", at_minute(5), at_minute(5), "ko",
                                           {{"correct_actions", 3}}) +
                          session_row_line(kGame, "completed", at_minute(5), at_minute(5), "ko",
                                           {{"correct_actions", 4}}));
  // Joined to the players folder, "../../escape" would climb out of it and out of the log folder,
  // ending beside the latter. That is the place checked here.
  EXPECT_FALSE(fs::exists(dir.parent_path() / "escape"))
      << "nothing written outside the logs' folder";
}

TEST(PlayerSessions, AJournalLeftInAPlayersFolderBecomesARowInThatPlayersLog) {
  auto store = std::make_shared<MemorySessionStore>();
  SessionJournal journal;
  journal.game_key = kGame;
  journal.language = "ko";
  journal.started_at = at_minute(0);
  journal.changed_at = at_minute(3);
  // Every counter is filled in, with all but "score" at zero, so the journal is complete and the
  // recovered value can be recognised.
  for (const std::string_view name : kSessionCounters)
    journal.counters.emplace_back(std::string(name), name == "score" ? 2 : 0);
  // The part before the last slash is the player's folder; the name after it starts with the game
  // key. Both journals have the same content, so only the folder decides which one is recovered.
  store->put_left_journal("players/0000000000000001/vorlix_64_rhythm_memory_session.7",
                          encode_session_journal(journal));
  store->put_left_journal("players/not-a-key/vorlix_64_rhythm_memory_session.8",
                          encode_session_journal(journal));

  SessionLoggerOptions options;
  options.store = store;
  options.log_dir = "unused";
  SessionLogger guest(kGame, options);
  // One call on the guest's logger also covers the players' folders; no player has to be chosen
  // first.
  guest.recover_journals();
  guest.flush();

  const auto logs = store->logs();
  ASSERT_EQ(logs.count(std::string("players/0000000000000001/") + kLog), 1u);
  const auto rows = parse_session_rows(logs.at(std::string("players/0000000000000001/") + kLog));
  ASSERT_EQ(rows.size(), 1u);
  // The journal holds no status, since its session never closed; recovery supplies "stopped".
  EXPECT_EQ(rows[0].status, "stopped");
  EXPECT_EQ(rows[0].counter("score"), 2);
  EXPECT_EQ(logs.count(kLog), 0u) << "not in the guests' log";
  // Two journals were put in. The recovered one is gone, so it cannot become a second row at the
  // next start.
  EXPECT_EQ(store->journals().size(), 1u) << "a folder that is no player's key is left alone";
}

}  // namespace
