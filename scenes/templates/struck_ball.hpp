#pragma once

#include "engine/world.hpp"

namespace game {

// The struck ball, tagged "HitBalls" so that the run-zone triggers know it. The match
// director moves it; it has no motion of its own. Its shadow shows how high it flies.
engine::GameObject& makeHitBall(engine::World& w);

}  // namespace game
