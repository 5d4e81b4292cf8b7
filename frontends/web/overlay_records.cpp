// overlay_records.cpp: the dialogs (their texts come from the catalogue), the
// text form of values, the dialog builders and the state record built after
// every browser frame.
#include "overlay_records.h"

#include <utility>

#include "language.h"
#include "overlay_json.h"

namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::vector<std::string> lines_of(const std::vector<std::string>& items) {
  std::vector<std::string> lines;
  lines.reserve(items.size());
  for (const std::string& item : items) lines.push_back(safe_text(item));
  return lines;
}

bool is_dialog_state(std::string_view state) {
  return state == OVERLAY_STATES.level_complete || state == OVERLAY_STATES.game_complete ||
         state == OVERLAY_STATES.license;
}

}  // namespace

std::string safe_text(const OverlayArg& value) {
  return std::visit(Overloaded{
                        [](std::monostate) { return std::string(); },
                        [](bool b) { return std::string(b ? "true" : "false"); },
                        [](long long n) { return std::to_string(n); },
                        [](double d) { return overlay_json::shortest_double(d); },
                        [](const std::string& s) { return s; },
                        [](const std::vector<std::string>& items) {
                          std::string text = "[";
                          for (size_t i = 0; i < items.size(); ++i) {
                            if (i > 0) text += ", ";
                            text += "'" + items[i] + "'";
                          }
                          return text + "]";
                        },
                    },
                    value);
}

ModalRecord level_complete_dialog(bool is_last_level, std::vector<std::string> lines) {
  ModalRecord modal;
  modal.modalKicker = fixed_text("dialog_level_kicker");
  modal.modalTitle =
      is_last_level ? fixed_text("dialog_last_level_title") : fixed_text("dialog_level_title");
  modal.modalBody =
      is_last_level ? fixed_text("dialog_last_level_body") : fixed_text("dialog_level_body");
  modal.modalLines = std::move(lines);
  modal.primaryAction = "next";
  modal.primaryLabel =
      is_last_level ? fixed_text("dialog_last_level_next") : fixed_text("dialog_level_next");
  modal.secondaryAction = "menu";
  modal.secondaryLabel = fixed_text("dialog_to_menu");
  return modal;
}

ModalRecord game_complete_dialog(std::vector<std::string> lines) {
  ModalRecord modal;
  modal.modalKicker = fixed_text("dialog_game_kicker");
  modal.modalTitle = fixed_text("dialog_game_title");
  modal.modalBody = fixed_text("dialog_game_body");
  modal.modalLines = std::move(lines);
  modal.primaryAction = "menu";
  modal.primaryLabel = fixed_text("dialog_to_menu");
  return modal;
}

ModalRecord guide_dialog() {
  ModalRecord modal;
  modal.modalKicker = fixed_text("dialog_guide_kicker");
  modal.modalTitle = fixed_text("dialog_guide_title");
  modal.modalBody = fixed_text("dialog_guide_body");
  modal.primaryAction = "menu";
  modal.primaryLabel = fixed_text("dialog_to_menu");
  return modal;
}

std::optional<std::string_view> current_state_name(const OverlayTarget& game) {
  if (!game.state_name) return std::nullopt;
  return game.state_name();
}

bool is_active_state(std::optional<std::string_view> state) {
  if (!state) return true;
  const std::string_view s = *state;
  return s != OVERLAY_STATES.menu && s != OVERLAY_STATES.level_complete &&
         s != OVERLAY_STATES.game_complete && s != OVERLAY_STATES.game_over &&
         s != OVERLAY_STATES.license;
}

bool safe_is_last(const OverlayTarget& game) {
  if (!game.level_manager || !game.level_manager->is_last_level) return false;
  try {
    return game.level_manager->is_last_level();
  } catch (...) {
    return false;
  }
}

ModalRecord capture_level_complete(const OverlayTarget& game, const OverlayArgs& args) {
  std::vector<std::string> lines;
  std::optional<bool> is_last;
  if (!args.empty()) {
    if (const auto* list = std::get_if<std::vector<std::string>>(&args[0])) {
      lines = lines_of(*list);
      if (args.size() > 1) {
        if (const bool* flag = std::get_if<bool>(&args[1])) is_last = *flag;
      }
    } else if (const bool* flag = std::get_if<bool>(&args[0])) {
      is_last = *flag;
      if (args.size() >= 3) lines = {safe_text(args[1]) + " / " + safe_text(args[2])};
    } else {
      for (const OverlayArg& arg : args) lines.push_back(safe_text(arg));
    }
  }
  if (!is_last) is_last = safe_is_last(game);
  return level_complete_dialog(*is_last, std::move(lines));
}

ModalRecord capture_game_complete(const OverlayArgs& args) {
  std::vector<std::string> lines;
  if (!args.empty()) {
    if (const auto* list = std::get_if<std::vector<std::string>>(&args[0])) lines = lines_of(*list);
  }
  return game_complete_dialog(std::move(lines));
}

ModalRecord capture_license() { return guide_dialog(); }

OverlayPayload build_payload(const OverlayTarget& game) {
  const OverlayCapture capture = game.capture != nullptr ? *game.capture : OverlayCapture{};
  const std::optional<std::string_view> state = current_state_name(game);
  const bool active = is_active_state(state);
  const bool in_menu = state == OVERLAY_STATES.menu;

  // A dialog state always shows its dialog, captured this frame or not.
  std::optional<ModalRecord> modal = capture.modal;
  if (!modal && state && is_dialog_state(*state)) {
    if (*state == OVERLAY_STATES.license) {
      modal = capture_license();
    } else if (*state == OVERLAY_STATES.game_complete) {
      modal = capture_game_complete({});
    } else {
      modal = capture_level_complete(game, {});
    }
  }
  const HudRecord hud = capture.hud.value_or(HudRecord{});

  std::vector<ContentBlock> blocks;
  if (active && game.build_web_content_blocks) {
    try {
      blocks = game.build_web_content_blocks();
    } catch (...) {
      // A failing builder sends no blocks; the frame goes on.
    }
  }

  OverlayPayload payload;
  payload.menuVisible = in_menu;
  payload.hudVisible = active;
  payload.modalVisible = modal.has_value();
  payload.blockPointer = in_menu || modal.has_value();
  payload.leftLines = lines_of(hud.left_lines);
  payload.rightLines = lines_of(hud.right_lines);
  payload.centerLine = safe_text(hud.center_line);
  payload.contentBlocks = std::move(blocks);
  payload.toastText = active ? safe_text(capture.toast) : std::string();
  if (modal) {
    payload.modalKicker = safe_text(modal->modalKicker);
    payload.modalTitle = safe_text(modal->modalTitle);
    payload.modalBody = safe_text(modal->modalBody);
    payload.modalLines = lines_of(modal->modalLines);
    payload.primaryAction = safe_text(modal->primaryAction);
    payload.primaryLabel = safe_text(modal->primaryLabel);
    payload.secondaryAction = safe_text(modal->secondaryAction);
    payload.secondaryLabel = safe_text(modal->secondaryLabel);
  }
  return payload;
}
