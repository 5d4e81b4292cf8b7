// player_sessions.cpp: a session's calls routed to its player's logger.
#include "player_sessions.h"

#include "player_roster.h"

SessionLogger& PlayerSessions::of_player(const std::string& key) {
  auto found = players_.find(key);
  if (found == players_.end()) {
    found = players_.emplace(key, guest_.in_folder(player_folder(key))).first;
  }
  return found->second;
}

SessionLogger& PlayerSessions::current() {
  if (is_open()) return *open_;
  // Only a well-formed key may name a folder; anything else plays as a guest.
  if (chosen_ && is_player_key(*chosen_)) return of_player(*chosen_);
  return guest_;
}

void PlayerSessions::open(std::string_view language) {
  // A session still open is begun afresh by its own logger, without a row:
  // its player plays on.
  SessionLogger& logger = current();
  logger.start(language);
  open_ = &logger;
}

void PlayerSessions::count(std::string_view counter) {
  if (is_open()) open_->increment(counter);
}

void PlayerSessions::set_metric(std::string_view name, int value) {
  if (is_open()) open_->set_metric(name, value);
}

void PlayerSessions::note_progress() {
  if (is_open()) open_->note_progress();
}

void PlayerSessions::close(std::string_view status) {
  if (!is_open()) return;
  open_->finish(status);
  open_ = nullptr;
}
