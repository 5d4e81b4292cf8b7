// overlay_target.h: the game object as the browser overlay sees it. The
// overlay treats every member but the state name and the two frame slots as
// an optional hook and skips a step whose hook is missing, so one overlay
// serves every member of the family. overlay_target_of (web_dom_overlay.h) fills it
// from a ChoiceGame; tests build targets with members left out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content_blocks.h"

struct OverlayCapture;
struct RendererOps;

// Runs around one of the game's own frame operations; must call `own` once.
using OverlayFrameHook = std::function<void(const std::function<void()>& own)>;

// The level manager's members that the page actions use; each may be missing.
struct OverlayLevelHooks {
  std::function<int()> current_level;
  std::function<void()> next_level;
  std::function<bool()> is_last_level;
};

// Pointers point into the game object and stay valid as long as it lives;
// nullptr or an empty function means the game lacks that member.
struct OverlayTarget {
  // Required: the name of the game's current state, and the slots that put a
  // hook around the game's current update and draw (keeping whatever they
  // already run). The overlay compares the name at once and never keeps it,
  // so the view need only last until the state changes.
  std::function<std::string_view()> state_name;
  std::function<void(OverlayFrameHook)> wrap_update;
  std::function<void(OverlayFrameHook)> wrap_draw;

  // Optional.
  OverlayCapture* capture = nullptr;  // this frame's capture, once adapted
  std::function<void(int level_index)> start_level;
  RendererOps* ui_renderer = nullptr;  // its operations get replaced
  std::optional<OverlayLevelHooks> level_manager;
  std::function<void(std::string_view status)> finish_session;
  std::function<void()> reset_web_content_blocks;
  std::function<std::vector<ContentBlock>()> build_web_content_blocks;
  // Makes the game draw its next frame even when nothing changed.
  std::function<void()> invalidate_frame;
  // A game that takes page actions as its own inputs: the overlay hands the
  // action over and writes none of the fields below. True when applied.
  std::function<bool(std::string_view action)> apply_page_action;
  // Puts the game into the named state; only the field-writing path (no
  // apply_page_action) moves the game between states from outside.
  std::function<void(std::string_view name)> set_state;
  int* total_score = nullptr;
  int* total_trials = nullptr;
  int* total_steps = nullptr;
  int* license_scroll_offset = nullptr;
  std::vector<std::string>* summary_lines = nullptr;
  std::string* feedback_text = nullptr;
  int* feedback_timer = nullptr;
};
