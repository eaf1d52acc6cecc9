#pragma once

// The eight bowled-ball templates (two per delivery kind) with their pitch-marker
// positions, and the marker template. Even indices hit the stumps when missed, odd
// ones carry on to the keeper.

#include <array>

#include "engine/world.hpp"

namespace game {

struct DeliveryPath {
    float markerX;     // where it pitches (the marker's x)
    float batY;        // its height when it crosses the bat line
    engine::Vec2 end;  // the stumps or the keeper's gloves
    float paceIn;      // speed to the bounce, units per second
    float paceOut;     // speed after the bounce
    bool toStumps;
};

const std::array<DeliveryPath, 8>& deliveries();
// Seconds from release to the bat line for delivery c.
float contactTime(int c);

engine::Template makeBallTemplate(int c);
engine::GameObject& makeMarker(engine::World& w);

}  // namespace game
