#pragma once

// The team screens of the menu: the eight league buttons "Team1" to "Team8" and the
// world-cup grid under "Panel"/"panel", each button with its own UIHandler.

#include "engine/world.hpp"

namespace game {

void buildIplScreen(engine::World& w, engine::GameObject& screen);
void buildWorldCupScreen(engine::World& w, engine::GameObject& screen);

}  // namespace game
