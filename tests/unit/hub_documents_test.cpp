// The documents a device sends to a facility's server, held to the fixture
// the browser's builder is held to as well (tests/fixtures/hub-documents.json).
#include "hub_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "language.h"

namespace {

JsonValue fixture() {
  std::ifstream in(std::filesystem::path(KETTAVO_SOURCE_DIR) / "tests/fixtures/hub-documents.json",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto value = parse_json(text.str());
  EXPECT_TRUE(value.has_value());
  return value.value_or(JsonValue());
}

HubDevice device_of(const JsonValue& c) {
  const JsonValue* d = c.find("device");
  return {d->string_member("id").value(), d->string_member("name").value(),
          d->string_member("platform").value()};
}

TEST(HubDocuments, SessionsAsTheFixtureHasThem) {
  const JsonValue all = fixture();
  const auto* sessions = all.find("sessions")->as_array();
  ASSERT_NE(sessions, nullptr);
  ASSERT_EQ(sessions->size(), 3u);
  for (const JsonValue& c : *sessions) {
    SCOPED_TRACE(c.string_member("case").value_or("?"));
    const JsonValue* p = c.find("player");
    const HubPlayerRef player =
        p->is_null()
            ? HubPlayerRef{std::string(kHubGuestKey), std::string(players_text_at("players_guest"))}
            : HubPlayerRef{p->string_member("key").value(), p->string_member("name").value()};
    const std::string line = c.string_member("line").value();
    const auto document = session_document(line, player, device_of(c));
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->text(), c.find("document")->text());
    // The id is fixed by the line, not by its line break.
    EXPECT_EQ(session_document(line_without_break(line), player, device_of(c))->text(),
              document->text());
  }
}

TEST(HubDocuments, TheSessionIdChangesWithAnyByteOfTheRow) {
  const HubDevice device{"3f9a0c4d5e6b7a81", "PC", "linux"};
  const HubPlayerRef guest{"guest", "g"};
  const std::string line =
      "vorlix_64_rhythm_memory,completed,2026-12-15T09:00:05,2026-12-15T09:12:41,756,ko,20,97,3,0,"
      "0,970";
  const std::string other =
      "vorlix_64_rhythm_memory,completed,2026-12-15T09:00:05,2026-12-15T09:12:41,756,ko,20,97,3,0,"
      "0,971";
  EXPECT_NE(session_document(line, guest, device)->find("_id")->text(),
            session_document(other, guest, device)->find("_id")->text());
  EXPECT_EQ(fnv1a32(""), 0x811c9dc5u);
  EXPECT_EQ(fnv1a32("a"), 0xe40c292cu);
  // Not a row: the header, a torn line, a count that is no number.
  for (const char* not_row :
       {"game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
        "wrong_actions,hints_used,restarts,score",
        "vorlix_64_rhythm_memory,completed,2026-12-15T09:00:05",
        "vorlix_64_rhythm_memory,completed,2026-12-15T09:00:05,2026-12-15T09:12:41,756,ko,20,x,3,0,"
        "0,970",
        ""}) {
    EXPECT_FALSE(session_document(not_row, guest, device).has_value()) << not_row;
  }
}

TEST(HubDocuments, PlayersAndDeviceAsTheFixtureHasThem) {
  const JsonValue all = fixture();
  for (const JsonValue& c : *all.find("players")->as_array()) {
    const JsonValue* e = c.find("entry");
    const Player player{e->string_member("key").value(),
                        e->string_member("name").value(),
                        static_cast<int>(e->integer_member("colour", 0, 7).value()),
                        e->bool_member("hidden").value(),
                        e->bool_member("clear_colours").value(),
                        e->string_member("changed_at").value()};
    EXPECT_EQ(player_document(player).text(), c.find("document")->text());
    EXPECT_EQ(player_from_document(*c.find("document")), player);
  }
  for (const JsonValue& c : *all.find("devices")->as_array()) {
    const auto waiting = c.integer_member("waiting", 0, 1 << 30).value();
    EXPECT_EQ(device_document(device_of(c), c.string_member("last_sync").value(), waiting).text(),
              c.find("document")->text());
  }
}

TEST(HubDocuments, PlayerDocumentsADeviceCannotTakeAreRefused) {
  const Player good{"0f1e2d3c4b5a6978", "김영희", 3, false, true, "2026-12-15T09:00:00"};
  ASSERT_EQ(player_from_document(player_document(good)), good);
  const auto changed = [&](const char* member, JsonValue value) {
    JsonValue::Object doc = *player_document(good).as_object();
    doc[member] = std::move(value);
    return JsonValue(std::move(doc));
  };
  const struct {
    const char* member;
    JsonValue value;
  } cases[] = {
      {"type", "session"},
      {"key", "../../etc"},  // a key names a folder: never a path
      {"_id", "player:1111111111111111"},
      {"name", ""},
      {"name", "\x01 name"},
      {"name", "아주 긴 이름이 스무 글자를 넘어가면 받지 않습니다"},
      {"changed_at", "yesterday"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(player_from_document(changed(c.member, c.value)).has_value())
        << c.member << " " << c.value.text();
  }
}

}  // namespace
