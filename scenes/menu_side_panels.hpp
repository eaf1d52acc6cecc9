#pragma once

// The menu's panels around the screens: the top bar (settings, leaderboard buttons with
// their toggle, sound, exit), the coin panel, the settings panel and the exit dialogs.

#include "engine/world.hpp"

namespace game {

class UIHandler;

void buildTopBar(engine::World& w, engine::GameObject& bar, UIHandler& h);
engine::GameObject& addCoinPanel(engine::World& w, engine::GameObject& canvas, UIHandler& h);
void buildSettings(engine::World& w, engine::GameObject& canvas, UIHandler& h);
void buildExitDialogs(engine::World& w, engine::GameObject& canvas, UIHandler& h);

}  // namespace game
