#pragma once

// The top-match schedule of the menu: the paged list of catalogue rows and the detail
// panel with its play button.

#include "engine/world.hpp"

namespace game {

class UIHandler;
class UserInput;

// The menu's panels that the screens' wiring refers to.
struct MenuPanels {
    engine::GameObject* mainMenu;
    engine::GameObject* intro;
    engine::GameObject* modes;
    engine::GameObject* ipl;
    engine::GameObject* wc;
    engine::GameObject* wicket;
    engine::GameObject* list;
    engine::GameObject* detail;
    engine::GameObject* coinPanel;
};

// Fills the list panel (`panel_mode2`) and the detail panel (`panel_matchDetail`).
void buildSchedule(engine::World& w, MenuPanels& m, UIHandler& h, UserInput& primary);

}  // namespace game
