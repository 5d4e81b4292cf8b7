// fake_host_page.h: a host page for tests. It can be present or absent, hands
// out queued action values one per consumeAction, records every setState
// text and counts focus calls; setState can be told to fail.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "web_host_page.h"

class FakeHostPage final : public HostPage {
 public:
  bool present = true;          // whether __mivraGameUi exists
  bool fail_set_state = false;  // setState throws in the page
  std::deque<PageValue> pending;
  std::vector<std::string> states;  // every setState argument, failed ones too
  int focus_calls = 0;
  int consume_calls = 0;

  void queue_action(std::string name) {
    PageValue value;
    value.kind = PageValue::Kind::Text;
    value.text = std::move(name);
    pending.push_back(std::move(value));
  }

  bool has_game_ui() override { return present; }
  bool focus_canvas() override {
    if (!present) return false;
    ++focus_calls;
    return true;
  }
  PageValue consume_action() override {
    ++consume_calls;
    if (!present || pending.empty()) return {};
    PageValue value = pending.front();
    pending.pop_front();
    return value;
  }
  bool set_state(const std::string& json_text) override {
    if (!present) return false;
    states.push_back(json_text);
    return !fail_set_state;
  }
  std::optional<CanvasMetrics> canvas_metrics() override { return std::nullopt; }
};
