#pragma once

// "MenuScene": the primary controller, the persistent game state with its player-name
// panel, the catalogue loader, the menu screens (intro, modes, team choice, wickets, the
// top-match schedule and detail, settings, exit dialogs), the board screens and the
// persistent services.

#include "engine/world.hpp"

namespace platform {
class Config;
}

namespace game {

void buildMainMenuScene(engine::World& w);

// The game state: Singleton on a canvas root, with the "UserNamePanel" child holding the
// name box. Part of the game state's hierarchy, so it lives as long as the game state.
engine::GameObject& makeGameStateObject(engine::World& w);

// The menu's settings classes (--config "UIHandler") and its automation-port state.
void registerMenuSettings(platform::Config& config);
// The menu's `state` section (the primary controller and the top-match pages).
void addMenuState(engine::World& w);

}  // namespace game
