#pragma once

#include "engine/world.hpp"

namespace game {

// The batsman "Empty1": nine drawn parts in hierarchy order (shadow, face, then helmet, shirt,
// trousers, pads and gloves in the kit colours, then bat and arm), the batting
// component, and the animation controller with the stance and the six swings.
engine::GameObject& makeEmpty1(engine::World& w);

}  // namespace game
