#pragma once

// The ground: outfield, pitch and creases, the boundary rope with its boards, the
// stands with the crowd and a sightscreen, the far stumps. None of it moves, so it
// is one static layer the window draws once per window size.

#include "engine/world.hpp"

namespace game {

// The camera's view of the ground (world units): the bowler's end needs room for his
// run-up on the right, the keeper a little on the left.
inline constexpr engine::Vec2 kViewCentre{0.8f, 0.0f};
inline constexpr float kViewHalfHeight = 6.8f;

engine::GameObject& makeField(engine::World& w);

}  // namespace game
