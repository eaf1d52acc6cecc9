#pragma once

// The flight of a bowled ball: straight segments through timed waypoints (release,
// bounce at the pitch marker, the bat line, then the stumps or the keeper), stepped with
// the physics so that the moment the ball reaches the bat is exact. Past the last
// waypoint the ball keeps the velocity of the last segment.

#include <vector>

#include "engine/object.hpp"

namespace game {

class BallMotion : public engine::Component {
public:
    struct Waypoint {
        engine::Vec2 position;  // relative to the release point
        float time;             // seconds after release, increasing
    };

    // The ball released last in `world` (the autoplay bot times its press by it); null
    // when there is none or it is gone.
    static BallMotion* latest(engine::World& world);

    std::vector<Waypoint> path;  // path[0] is {0,0} at time 0
    float contactTime = 0.0f;    // when the ball crosses the bat line

    void fixedUpdate() override;
    void start() override;

    float elapsed() const { return elapsed_; }
    // Seconds until the ball reaches the bat line (negative once past it).
    float timeToContact() const { return contactTime - elapsed_; }
    engine::Vec2 positionAt(float t) const;

private:
    engine::Vec2 origin_;
    float elapsed_ = 0.0f;
};

}  // namespace game
