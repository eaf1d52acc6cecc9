#pragma once

#include "engine/world.hpp"

namespace platform {
class Config;
}

namespace game {

// The game's settings classes, for the --config file to be checked against. The app
// registers them before it loads the config and builds the platform services.
void registerSettings(platform::Config& config);

// Registers the scenes "MenuScene" and "GameScene", the templates loaded by name and
// the game's automation-port commands and state sections. The platform services exist.
void install(engine::World& world);

}  // namespace game
