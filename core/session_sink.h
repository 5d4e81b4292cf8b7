// session_sink.h: where the game's flow reports a play session: opened at the
// first level, counted at each answer, closed with a status. The flow knows
// nothing of files; the engine connects it to the family's session log.
#pragma once

#include <string_view>

class SessionSink {
 public:
  virtual ~SessionSink() = default;
  virtual bool is_open() const = 0;
  virtual void open(std::string_view language) = 0;
  // Adds one to a counter of the session's row ("correct_actions", ...).
  virtual void count(std::string_view counter) = 0;
  virtual void set_metric(std::string_view name, int value) = 0;
  // The session moved on without a counter changing (a new level began): its
  // time of last change is now.
  virtual void note_progress() = 0;
  // Writes the session's row with this status; nothing when none is open.
  virtual void close(std::string_view status) = 0;
};
