#pragma once

#include "engine/world.hpp"

namespace game {

// Wires the game scene's buttons to its UIHandler: hit, pause and resume, the sound
// toggle, the more-coins panel, the result panels' next, restart, home and close, and the
// two continues (100 coins, or a rewarded video). Called at the end of the game scene's
// build, once the buttons exist.
void buildGameButtons(engine::World& w);

}  // namespace game
