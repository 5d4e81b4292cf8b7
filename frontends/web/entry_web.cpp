// entry_web.cpp: the browser entry. The game is built once, in a few short
// turns of the page's (see build_game), and adapted for the host page; then
// one frame runs per browser turn on the display's refresh
// (requestAnimationFrame), thinned to at most 60 frames per second on
// faster displays. Between frames the browser runs, so input and page actions
// that arrive meanwhile are taken by the next frame. While the screen is still
// (the frame on display is the current view and nothing counts down) the loop
// stops asking for animation frames, so an idle tablet spends nothing on the
// game; any input, page button, resize or focus change starts it again.
// A host page may also queue an action with no event the build hears of (from
// a timer, a promise, a message from another window) and never call the
// build's wake function: so while the loop rests, a slow timer asks the page
// for an action every REST_POLL_MS, as a frame would, and starts the loop when
// it got one, which the next frame then takes (see watch_page_actions).
//
// The session log lasts in the browser's storage (web/kettavo-records-store.js,
// reached through storage/browser_session_store): the stored log and the
// journals left by closed tabs are asked for once the first frame is drawn,
// and until they are in the game it only shows that first screen (input
// waits for it; the store ends that wait after a few seconds when the
// storage does not answer). After each frame that changed the log,
// the page's store is asked to write the changes; the loop never waits for
// it, and the store's writes run one after another, in order.
#ifdef __EMSCRIPTEN__

#include "entry_web.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>

#include "banner.h"
#include "browser_session_store.h"
#include "constants.h"
#include "game.h"
#include "media_layer.h"
#include "screen_settings.h"
#include "ui_font.h"
#include "web_dom_overlay.h"
#include "web_host_page.h"
#include "web_player_choice.h"

namespace {

struct WebLoop {
  std::unique_ptr<ChoiceGame> game;
  double next_due_ms = 0.0;
  std::shared_ptr<BrowserSessionStore> records;  // the session log's store
  bool paused = false;
  bool records_asked = false;  // the page's store was asked for the stored log
  bool records_in = false;     // the stored log is in the game
};

// How often a resting game asks the page for an action: one queued by a page
// that does not wake the loop is taken within this and one frame.
constexpr double REST_POLL_MS = 50.0;

// Has the page's store read the stored logs and claim the journals of closed
// tabs, then calls kettavo_records_loaded, which takes them across. At once
// when the page has no store.
EM_JS(void, load_stored_records, (), {
  var store = globalThis.kettavoRecords;
  var loaded = store ? store._load() : Promise.resolve([]);
  loaded.then(function(files) { globalThis.kettavoLoadedFiles = files; })
      .catch(function(e) { console.warn('stored records not read: ' + e); })
      .then(function() { _kettavo_records_loaded(); });
});

// Whether the log changed since its last store.
EM_JS(int, records_waiting, (), {
  var store = globalThis.kettavoRecords;
  return store && store._pending() ? 1 : 0;
});

// Has the page's store write the log's changes; nothing waits for it.
EM_JS(void, store_records, (), {
  try {
    globalThis.kettavoRecords._commit().catch(function(e){});
  } catch (e) {
  }
});

// While on, asks the page's consumeAction for an action every period_ms.
// An action it gives is kept in Module.kettavoHeldAction, where the next
// frame's call of consumeAction (web_host_page.cpp) takes it instead of
// asking the page, and the loop is woken; what the bridge reads as no action
// (null, undefined, false, 0, an empty text, a call that threw) leaves the
// watch on. It is plain JavaScript, not a frame of the game: twenty of those
// a second cost the page's thread a measurable share of a core, this
// next to nothing beyond the timer.
// clang-format off
EM_JS(void, watch_page_actions, (int on, double period_ms), {
  clearTimeout(Module['kettavoActionWatch']);
  Module['kettavoActionWatch'] = 0;
  if (!on) return;
  var ask = function() {
    Module['kettavoActionWatch'] = 0;
    var value = null;
    try {
      var ui = globalThis.__mivraGameUi;
      if (ui !== undefined && ui !== null && typeof ui.consumeAction === 'function') {
        value = ui.consumeAction();
      }
    } catch (e) {
      value = null;
    }
    if (value === undefined || value === null || value === false || value === 0 ||
        (typeof value === 'string' && value.length === 0)) {
      Module['kettavoActionWatch'] = setTimeout(ask, period_ms);
      return;
    }
    Module['kettavoHeldAction'] = {value: value};
    _kettavo_wake_loop();
  };
  Module['kettavoActionWatch'] = setTimeout(ask, period_ms);
});
// clang-format on

WebLoop& web_loop() {
  static WebLoop loop;  // outlives main: the main loop never returns to it
  return loop;
}

// Closes an open session and shuts SDL down; the page itself stays.
void clean_up() {
  WebLoop& loop = web_loop();
  if (loop.game) loop.game->apply(GameInput::close());
  loop.game.reset();
  stop_media_layer();
}

// Whether this animation frame should run a game frame: at most FPS a second.
bool frame_due(WebLoop& loop, double now_ms) {
  const double period = 1000.0 / FPS;
  if (loop.next_due_ms == 0.0) loop.next_due_ms = now_ms;
  // A quarter period of slack absorbs the jitter of a 60 Hz display.
  if (now_ms < loop.next_due_ms - period * 0.25) return false;
  loop.next_due_ms += period;
  if (loop.next_due_ms < now_ms - period) loop.next_due_ms = now_ms + period;  // fell behind
  return true;
}

void wake() {
  WebLoop& loop = web_loop();
  if (!loop.paused || !loop.game) return;
  watch_page_actions(0, 0.0);  // the loop's own frames ask the page from now on
  loop.paused = false;
  loop.next_due_ms = 0.0;  // a fresh schedule: the first frame runs at once
  emscripten_resume_main_loop();
}

// Every event SDL takes from the page (keys, pointer, wheel, focus, resize)
// passes here as it is queued.
int wake_on_event(void*, SDL_Event*) {
  wake();
  return 1;
}

// Stops asking for animation frames. With the stored log in place the page
// is watched for actions meanwhile; before it, nothing queued may be taken
// yet, and the log's arrival wakes the loop.
void rest(WebLoop& loop) {
  loop.paused = true;
  emscripten_pause_main_loop();
  if (loop.records_in) watch_page_actions(1, REST_POLL_MS);
}

void run_frame(void*) {
  WebLoop& loop = web_loop();
  if (!loop.game || !frame_due(loop, emscripten_get_now())) return;
  try {
    if (!loop.records_in) {
      // The menu is on screen at once; what is pressed meanwhile waits in
      // SDL's queue and the page's until the log can take a session. The
      // stored log is asked for only once the first frame is out, so its
      // reads never stand between a slow tablet and the first screen.
      loop.game->draw();
      if (!loop.records_asked) {
        loop.records_asked = true;
        load_stored_records();
      }
      if (loop.game->still()) rest(loop);
      return;
    }
    const bool running = loop.game->handle_events();
    loop.game->update();
    loop.game->draw();
    if (records_waiting()) store_records();
    if (!running) {
      clean_up();
      emscripten_cancel_main_loop();
      if (records_waiting()) store_records();
    } else if (loop.game->still() &&
               !(loop.game->web_overlay() && loop.game->web_overlay()->took_action)) {
      rest(loop);
    }
  } catch (...) {
    clean_up();
    emscripten_cancel_main_loop();
    throw;  // passed on to the host after the clean-up
  }
}

const char* on_page_unload(int, const void*, void*) {
  if (web_loop().game) web_loop().game->apply(GameInput::close());
  // Best effort: a page torn down before the write completes leaves the
  // session's journal, which becomes its row at the next visit.
  if (records_waiting()) store_records();
  return nullptr;  // no "leave this page?" prompt
}

}  // namespace

// The page's own buttons queue actions the game takes on its next frame, and
// the page may change size or visibility without SDL hearing of it.
extern "C" EMSCRIPTEN_KEEPALIVE void kettavo_wake_loop() { wake(); }

// Capturing listeners on the window see each such event before the page
// handles it; the frame they ask for runs after the page did.
EM_JS(void, wake_on_page_events, (), {
  var types = [
    'click', 'keydown', 'pointerdown', 'resize', 'focus', 'blur', 'visibilitychange', 'pageshow'
  ];
  for (var i = 0; i < types.length; i++) {
    window.addEventListener(
        types[i], function() { _kettavo_wake_loop(); }, true);
  }
});

// The stored log is in place: rows of sessions cut off last time first, then
// the game takes what was pressed.
extern "C" EMSCRIPTEN_KEEPALIVE void kettavo_records_loaded() {
  WebLoop& loop = web_loop();
  if (!loop.game) return;
  loop.records->take_loaded(BrowserSessionStore::loaded_from_page());
  loop.game->session_logger().recover_journals();
  loop.records_in = true;
  wake();
}

namespace {

// The start, in turns of the page's of their own: a slow tablet's main
// thread runs each in under the 50 ms that make a task long, and the page
// paints and takes its events between them, where the whole start in one
// turn held it for some 100 ms on a main thread 4 times slower than a
// desktop's.
//   1. (in the data file's load handler) the screen's settings and the banner;
//   2. the UI font's face opened and kept (open_ui_font_ahead);
//   3. the game built and adapted for the page, the main loop set;
//   4. the first frame, on the next animation frame.
void build_game(void*) {
  WebLoop& loop = web_loop();
  try {
    loop.records = std::make_shared<BrowserSessionStore>();
    EngineOptions options;
    // The page's store writes asynchronously by itself: the logger hands it
    // each change at once, on the game's thread.
    options.logger.store = loop.records;
    loop.game = std::make_unique<Game>(std::move(options));
    apply_web_dom_overlay(*loop.game, "vorlix_64", current_host_page());
    // On a shared device the page asks who plays before each new game.
    install_web_player_choice(*loop.game);
  } catch (...) {
    clean_up();
    throw;
  }
  emscripten_set_beforeunload_callback(nullptr, on_page_unload);
  SDL_AddEventWatch(wake_on_event, nullptr);
  wake_on_page_events();
  emscripten_set_main_loop_arg(run_frame, nullptr, 0, 0);
}

void open_font(void*) {
  open_ui_font_ahead();
  emscripten_async_call(build_game, nullptr, 0);
}

}  // namespace

void run_web() {
  screen_settings();
  // Through C's stdio: the C++ streams would bring their locales along.
  std::fputs(banner_text().c_str(), stdout);
  // Keys reach the game only while the canvas has the focus, so Space on a
  // page button presses that button and nothing else.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  emscripten_async_call(open_font, nullptr, 0);
  // The runtime stays for the turns to come; main never returns to its caller.
  emscripten_exit_with_live_runtime();
}

#endif
