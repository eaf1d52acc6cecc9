#pragma once

// What the service components need from the menu controller: the first UIHandler the
// scene yields (the scene builds the primary controller first) carries the record and
// the promotion picture, and runs the continue-after-video of the game scene. Defined in
// scenes/service_menu_calls.cpp: services/ does not include menus/.

#include "engine/object.hpp"

namespace engine {
class World;
}

namespace game {

class DataGame;

// The first UIHandler's dataGame, or null when the scene has no controller or it has none.
DataGame* menuDataGame(engine::World& world);
// The first UIHandler's promotion picture object, or null.
engine::GameObject* menuPromotionImage(engine::World& world);
// Calls WatchVideoAdd of the first UIHandler; false when the scene has none.
bool menuWatchVideoAdd(engine::World& world);

}  // namespace game
