// hub_status_line.cpp: the sending's status as sentences from the catalogue,
// one after another.
#include "hub_status_line.h"

#include <algorithm>
#include <vector>

#include "language.h"
#include "record_dates.h"

namespace {

// Problems that trying again will not mend: a caregiver has to change the
// settings or the server. The others (no answer, a server's bad moment) pass.
bool needs_a_person(HubProblem problem) {
  switch (problem) {
    case HubProblem::bad_address:
    case HubProblem::needs_https:
    case HubProblem::certificate:
    case HubProblem::wrong_password:
    case HubProblem::no_database:
    case HubProblem::cannot_write:
      return true;
    default:
      return false;
  }
}

}  // namespace

HubStatusLine hub_status_line(const std::optional<HubSyncStatus>& status) {
  if (!status || !status->configured) {
    return {std::string(hub_text("hub_status_off")), NewsTone::plain};
  }
  std::vector<std::string> parts;
  if (status->last_sync) {
    parts.push_back(
        fill_in_text(hub_text("hub_status_last"), "when", records_date_text(*status->last_sync)));
  } else {
    parts.emplace_back(hub_text("hub_status_never"));
  }
  const std::int64_t waiting = std::max<std::int64_t>(0, status->waiting);
  if (waiting > 0) {
    parts.push_back(fill_in_text(hub_text("hub_status_waiting"), "count", std::to_string(waiting)));
  } else if (status->last_sync) {
    // Nothing sent yet and nothing waiting: no rows at all, nothing to say.
    parts.emplace_back(hub_text("hub_status_all_sent"));
  }
  if (status->retrying) {
    parts.emplace_back(hub_text("hub_status_retrying"));
    if (needs_a_person(status->last_problem)) {
      parts.emplace_back(hub_text_at(hub_problem_text_key(status->last_problem)));
    }
  }
  // Sentences follow each other; after the time, which ends without a
  // full stop, a middle dot parts them, as the screens' hints part theirs.
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += text.back() == '.' ? " " : " · ";
    text += part;
  }
  NewsTone tone = NewsTone::good;
  if (status->retrying) {
    tone = NewsTone::problem;
  } else if (waiting > 0 || !status->last_sync) {
    tone = NewsTone::waiting;
  }
  return {text, tone};
}
