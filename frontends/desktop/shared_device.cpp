// shared_device.cpp: the shared device's screens on the desktop: SDL's keys,
// presses, typed text and the input method's composition in; the players
// list, the logs read for the records view and the copies saved out, each
// through the session log's writer, and the facility server's checks and
// news, all their answers handed back to the frame.
#include "shared_device.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "documents_folder.h"
#include "export_copy.h"
#include "hub_link.h"
#include "language.h"
#include "session_row.h"
#include "shared_session_logger.h"

namespace {

// The local time as the players list and the server's documents write it.
std::string now_text() { return format_session_time(local_now()); }

int now_ms() { return static_cast<int>(SDL_GetTicks() & 0x3FFFFFFF); }

bool is_hold_target(const SharedDeviceScreens& screens) {
  const DeviceScreenView v = screens.view();
  return v.focus >= 0 &&
         v.controls[static_cast<std::size_t>(v.focus)].kind == ScreenControl::Kind::hold_button;
}

}  // namespace

std::shared_ptr<SharedDevice> SharedDevice::install(ChoiceGame& game) {
  auto device = std::make_shared<SharedDevice>(game);
  game.set_front_screen(device);
  return device;
}

SharedDevice::SharedDevice(ChoiceGame& game)
    : game_(game), screens_(game.settings().SCREEN_WIDTH, game.settings().SCREEN_HEIGHT) {
  // The list is read once, before the first frame: the one wait on the disk,
  // like the session's start, and it is a few hundred bytes.
  auto text = std::make_shared<std::optional<std::string>>();
  game_.session_logger().with_store(
      [text, name = roster_file()](SessionStore& store) { *text = store.read_document(name); });
  game_.session_logger().flush();
  if (*text) {
    if (auto roster = PlayerRoster::from_json(**text)) {
      screens_.set_roster(std::move(*roster));
    } else {
      // A list that cannot be read is kept aside for a person to look at
      // before the next change writes a new one over its name.
      game_.session_logger().with_store([name = roster_file(), text](SessionStore& store) {
        store.put_document(name + ".damaged", **text);
        std::fprintf(stderr, "players list %s cannot be read; kept as %s.damaged\n", name.c_str(),
                     name.c_str());
      });
    }
  }
  game_.set_player_gate([this] { return gate(); });
}

std::string SharedDevice::roster_file() const {
  return game_.session_logger().game_key + "_players.json";
}

std::optional<PlayerPick> SharedDevice::gate() {
  if (pending_) {
    std::optional<PlayerPick> pick = std::move(pending_);
    pending_.reset();
    return pick;
  }
  if (!screens_.roster().has_visible()) return PlayerPick{};
  carry_out(screens_.open_chooser());
  return std::nullopt;
}

void SharedDevice::open_records() {
  link_hub();
  carry_out(screens_.open_records());
}

void SharedDevice::link_hub() {
  std::shared_ptr<HubService> service = desktop_hub_service();
  if (service == hub_) return;
  hub_ = std::move(service);
  screens_.set_hub_available(hub_ != nullptr);
  if (!hub_) {
    screens_.set_hub_status(std::nullopt);
    return;
  }
  // Called on the service's thread: it only marks the news and wakes the
  // loop, once until the frame's thread has read it.
  hub_->on_status_change([answers = answers_] {
    std::lock_guard lock(answers->mutex);
    if (!std::exchange(answers->hub_status_changed, true)) wake_loop();
  });
  screens_.set_hub_status(hub_->status());
}

void SharedDevice::ask_hub(const DeviceRequest& request) {
  if (!hub_) {
    // The service went away with the form open: an ask is answered as the
    // server's failing, rather than left waiting for ever.
    if (request.ticket != 0)
      screens_.take_hub_answer(request.ticket, {HubProblem::server_error, {}});
    return;
  }
  switch (request.kind) {
    case DeviceRequest::Kind::hub_form:
      screens_.fill_hub_form(hub_->settings_without_password());
      screens_.set_hub_status(hub_->status());
      if (request.text_on) SDL_StartTextInput();
      break;
    case DeviceRequest::Kind::hub_check:
    case DeviceRequest::Kind::hub_save: {
      if (!request.hub) break;
      auto done = [answers = answers_, ticket = request.ticket](HubCheck answer) {
        std::lock_guard lock(answers->mutex);
        answers->hub_answer.emplace(ticket, std::move(answer));
        wake_loop();
      };
      if (request.kind == DeviceRequest::Kind::hub_check) {
        hub_->check(*request.hub, std::move(done));
      } else {
        hub_->save(*request.hub, std::move(done));
      }
      break;
    }
    case DeviceRequest::Kind::hub_disconnect:
      hub_->disconnect();
      break;
    default:
      break;
  }
}

SessionLogger& SharedDevice::logger_of(const std::optional<std::string>& key) {
  if (key && is_player_key(*key)) return game_.player_sessions().of_player(*key);
  return game_.session_logger();
}

void SharedDevice::carry_out(const DeviceRequest& request) {
  switch (request.kind) {
    case DeviceRequest::Kind::start_game: {
      PlayerPick pick;
      if (request.key) {
        if (const Player* p = screens_.roster().find(*request.key)) {
          pick = {p->key, p->name, p->clear_colours};
        }
        save_roster();  // who played last
      }
      pending_ = pick;
      game_.apply_page_action("start");
      pending_.reset();
      break;
    }
    case DeviceRequest::Kind::save_roster:
      save_roster();
      break;
    case DeviceRequest::Kind::load_rows:
      load_rows(request.key);
      break;
    case DeviceRequest::Kind::save_copy:
      save_copy(request.key);
      break;
    case DeviceRequest::Kind::text_input:
      if (request.text_on) {
        SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
      break;
    case DeviceRequest::Kind::closed:
      SDL_StopTextInput();
      break;
    case DeviceRequest::Kind::hub_form:
    case DeviceRequest::Kind::hub_check:
    case DeviceRequest::Kind::hub_save:
    case DeviceRequest::Kind::hub_disconnect:
      ask_hub(request);
      break;
    case DeviceRequest::Kind::none:
      break;
  }
  // Drawn afresh the next time it opens: the game's frames came in between.
  if (!screens_.is_open()) drawn_.reset();
}

void SharedDevice::save_roster() {
  game_.session_logger().with_store(
      [name = roster_file(), text = screens_.roster().to_json()](SessionStore& store) {
        const std::string error = store.put_document(name, text);
        if (!error.empty()) std::fprintf(stderr, "players list not saved: %s\n", error.c_str());
      });
}

void SharedDevice::load_rows(const std::optional<std::string>& key) {
  SessionLogger& logger = logger_of(key);
  logger.with_store(
      [answers = answers_, key, log = logger.file_name().string()](SessionStore& store) {
        const std::optional<std::string> text = store.read_log(log);
        std::lock_guard lock(answers->mutex);
        answers->rows.emplace(key, text ? parse_session_rows(*text) : std::vector<SessionRow>{});
        wake_loop();
      });
}

void SharedDevice::save_copy(const std::optional<std::string>& key) {
  SessionLogger& logger = logger_of(key);
  const Player* p = key ? screens_.roster().find(*key) : nullptr;
  const std::string who = p ? p->name : std::string(players_text_at("players_guest"));
  const std::string stem = "Kettavo " + who + " " + now_text().substr(0, 10);
  logger.with_store([answers = answers_, stem, log = logger.file_name().string(),
                     place = logger.file_path().string()](SessionStore& store) {
    std::string message;
    const std::optional<std::string> text = store.read_log(log);
    const auto folder = documents_folder();
    ExportResult saved;
    if (text && folder) saved = save_new_copy(*folder, stem, *text);
    if (text && folder && saved.error.empty()) {
      message = fill_in_text(std::string(players_text_at("records_saved")), "path",
                             saved.written.string());
    } else {
      message = fill_in_text(std::string(players_text_at("records_save_failed")), "path", place);
    }
    std::lock_guard lock(answers->mutex);
    answers->message = message;
    wake_loop();
  });
}

void SharedDevice::wake_loop() {
  // Thread-safe: the frame loop, asleep in its event wait, wakes for it.
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

void SharedDevice::take_players(const PlayerRoster& roster) {
  std::lock_guard lock(answers_->mutex);
  answers_->players = roster;
  wake_loop();
}

void SharedDevice::take_answers() {
  bool status_changed = false;
  {
    std::lock_guard lock(answers_->mutex);
    take_answers_locked();
    status_changed = std::exchange(answers_->hub_status_changed, false);
  }
  // Read outside the lock: the service may hold its own while it tells of news.
  if (status_changed && hub_) screens_.set_hub_status(hub_->status());
}

void SharedDevice::take_answers_locked() {
  if (answers_->players) {
    // Merged, not replaced: a change made here since is kept, and so is who played last.
    for (const Player& p : answers_->players->entries()) screens_.roster().merge(p);
    answers_->players.reset();
  }
  if (answers_->rows) {
    screens_.take_rows(answers_->rows->first, std::move(answers_->rows->second));
    answers_->rows.reset();
  }
  if (answers_->message) {
    screens_.set_message(std::move(*answers_->message));
    answers_->message.reset();
  }
  if (answers_->hub_answer) {
    screens_.take_hub_answer(answers_->hub_answer->first, answers_->hub_answer->second);
    answers_->hub_answer.reset();
  }
}

bool SharedDevice::take_event(const SDL_Event& event, const std::optional<GameInput>& input) {
  link_hub();
  if (event.type == SDL_USEREVENT) {
    take_answers();
    return true;
  }
  if (!screens_.is_open()) {
    // The records view's key on the menu: the menu's own picture is unchanged.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_r && event.key.repeat == 0 &&
        game_.flow().state() == GameState::Menu) {
      open_records();
      return true;
    }
    return false;
  }
  if (event.type == SDL_QUIT) return false;
  const std::string now = now_text();
  switch (event.type) {
    case SDL_TEXTINPUT:
      carry_out(screens_.type(event.text.text));
      return true;
    case SDL_TEXTEDITING:
      screens_.compose(event.edit.text);
      return true;
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_SPACE) {
        screens_.hold_end();
      }
      return true;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_TAB) {
        const bool was = screens_.typing();
        screens_.focus_step((event.key.keysym.mod & KMOD_SHIFT) ? -1 : 1);
        if (was != screens_.typing()) {
          carry_out(text_input_request(screens_.typing()));
        }
        return true;
      }
      if (screens_.typing()) {
        if (key == SDLK_BACKSPACE) carry_out(screens_.erase_last_character());
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
          carry_out(screens_.apply(GameInput::confirm(), now));
        if (key == SDLK_ESCAPE) carry_out(screens_.apply(GameInput::back(), now));
        // Up and down leave a field; on the server's form, whose fields
        // stand two to a row, left and right too (a field has no caret to move).
        const bool sideways =
            screens_.screen() == DeviceScreen::hub && (key == SDLK_LEFT || key == SDLK_RIGHT);
        if (key == SDLK_UP || key == SDLK_DOWN || sideways) {
          const FocusDirection to = key == SDLK_UP     ? FocusDirection::Up
                                    : key == SDLK_DOWN ? FocusDirection::Down
                                    : key == SDLK_LEFT ? FocusDirection::Left
                                                       : FocusDirection::Right;
          carry_out(screens_.apply(GameInput::move_focus(to), now));
        }
        return true;  // the rest is typing, which comes as text
      }
      if ((key == SDLK_RETURN || key == SDLK_SPACE) && is_hold_target(screens_)) {
        if (event.key.repeat == 0) screens_.hold_start(now_ms());
        return true;
      }
      break;
    }
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERUP:
      screens_.hold_end();
      return true;
    default:
      break;
  }
  if (input) {
    if (input->kind == GameInput::Kind::Close) return false;
    if (input->kind == GameInput::Kind::PressAt) {
      const DeviceScreenView v = screens_.view();
      for (const ScreenControl& c : v.controls) {
        if (c.kind == ScreenControl::Kind::hold_button && c.rect.contains(input->point)) {
          screens_.hold_start(now_ms());
          return true;
        }
      }
    }
    carry_out(screens_.apply(*input, now));
  }
  return true;
}

void SharedDevice::tick() {
  if (screens_.holding()) carry_out(screens_.hold_advance(now_ms()));
}

bool SharedDevice::draw(SDL_Surface* frame, UIRenderer& ui, bool force) {
  DeviceScreenView view = screens_.view();
  if (!force && drawn_ && *drawn_ == view) return false;
  draw_shared_device_screen(frame, ui, view);
  drawn_ = std::move(view);
  return true;
}
