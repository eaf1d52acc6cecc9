#pragma once

#include "engine/world.hpp"

namespace game {

// "GameScene": the field, the wicket and the keeper, the match director, the bowling
// component, the run-zone, keeper and stumps triggers, and the scoreboard and panels.
void buildGameScene(engine::World& w);

}  // namespace game
