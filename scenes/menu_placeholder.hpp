#pragma once

#include "engine/world.hpp"

namespace game {

// A minimal "MenuScene": the persistent game state with its name panel, the catalogue
// loader and a placeholder label. Matches start through the port's `start` command
// until the menu screens replace this scene.
void BuildMenuScene(engine::World& w);

// The game state object: Singleton on a canvas root, with the "UserNamePanel" child.
engine::GameObject& BuildGameState(engine::World& w);

}  // namespace game
