// game_state.h: the states of the game's state machine, with the names the
// page's state record and the logs know them by.
#pragma once

#include <iosfwd>
#include <string_view>

// The states of the game's state machine. There is deliberately no
// GameOver: this game never enters such a state.
enum class GameState { Menu, Playing, Feedback, LevelComplete, GameComplete, License };

// A state's name where text is needed: the page's state record and logs.
// The overlay tells its states apart by these names, so they must not change.
constexpr std::string_view state_name(GameState state) {
  switch (state) {
    case GameState::Menu:
      return "menu";
    case GameState::Playing:
      return "playing";
    case GameState::Feedback:
      return "feedback";
    case GameState::LevelComplete:
      return "level_complete";
    case GameState::GameComplete:
      return "game_complete";
    case GameState::License:
      return "license";
  }
  return "";  // not reached: every enumerator has its case above
}

// Prints the state's name, for test messages and logs.
std::ostream& operator<<(std::ostream& out, GameState state);

// The game's states by the upper-case keys every game of the family uses;
// the overlay looks its state names up by these keys (overlay_records.h).
struct GameStates {
  GameState MENU = GameState::Menu;
  GameState PLAYING = GameState::Playing;
  GameState FEEDBACK = GameState::Feedback;
  GameState LEVEL_COMPLETE = GameState::LevelComplete;
  GameState GAME_COMPLETE = GameState::GameComplete;
  GameState LICENSE = GameState::License;
};
inline constexpr GameStates GAME_STATES{};
