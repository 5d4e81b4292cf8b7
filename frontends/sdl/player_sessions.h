// player_sessions.h: the session log of a shared device as the flow's
// session sink: each session's row goes to the log of whoever plays it, a
// player's own (players/<key>/ beside the log) or, for a guest, the log a
// device without players keeps. All of them write through the guest
// logger's writer, so their work keeps one order and no frame waits for it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "session_sink.h"
#include "shared_session_logger.h"

class PlayerSessions final : public SessionSink {
 public:
  explicit PlayerSessions(SessionLogger& guest) : guest_(guest) {}

  // Who plays the next session: a player's key, or nothing for a guest.
  // A session open now keeps its own player to its end.
  void choose(std::optional<std::string> player_key) { chosen_ = std::move(player_key); }
  const std::optional<std::string>& chosen() const { return chosen_; }
  // The logger of the open session, or of the next one when none is open.
  SessionLogger& current();
  // A player's logger (made the first time it is asked for).
  SessionLogger& of_player(const std::string& key);

  bool is_open() const override { return open_ != nullptr && open_->active; }
  void open(std::string_view language) override;
  void count(std::string_view counter) override;
  void set_metric(std::string_view name, int value) override;
  void note_progress() override;
  void close(std::string_view status) override;

 private:
  SessionLogger& guest_;
  std::map<std::string, SessionLogger> players_;
  std::optional<std::string> chosen_;
  SessionLogger* open_ = nullptr;  // whose session is open
};
