// game.h: Kettavo on the family's choice engine: the rhythm levels as its
// content and its three class constants; nothing else of its own.
#pragma once

#include <memory>
#include <utility>

#include "choice_engine.h"
#include "levels.h"

class Game final : public ChoiceGame {
 public:
  static constexpr ClassConstants CLASS_CONSTANTS{
      .CAPTION = GAME_TITLE, .SESSION_NAME = "vorlix_64_rhythm_memory", .OPTION_COLUMNS = 1};

  explicit Game(EngineOptions options = {}, RandomSource& rng = random_source())
      : ChoiceGame(CLASS_CONSTANTS, std::make_unique<LevelManager>(rng), std::move(options)) {}
};
