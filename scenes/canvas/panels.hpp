#pragma once

// Building the canvas panels that cover the screen.

#include <string>

#include "engine/world.hpp"

namespace game {

// A menu screen: a full-canvas backdrop that takes the clicks meant for the screens below
// it, with its title at the top when `title` is given.
engine::GameObject& addScreen(engine::World& w, std::string name, engine::GameObject& parent, const char* title,
                              bool active);

}  // namespace game
