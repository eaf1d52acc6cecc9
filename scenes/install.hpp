#pragma once

#include "engine/world.hpp"

namespace game {

// Registers the scenes "MenuScene" and "GameScene", the templates loaded by name, the
// game's settings classes and the game's automation-port commands.
void install(engine::World& world);

}  // namespace game
