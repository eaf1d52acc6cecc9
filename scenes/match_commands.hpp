#pragma once

#include "engine/world.hpp"

namespace game {

// The match commands of the automation port (`start ...`, `autoplay on|off`) and the
// state sections "Singleton", "GameData.coins" and "TopMatches.unlockedMatches".
void registerMatchCommands(engine::World& world);

}  // namespace game
