/*
 * Moves a ball along its timed path, one fixed step at a time. The position is recomputed from the
 * elapsed time at each step, so rounding does not build up in it. On start the ball also registers
 * itself as the world's latest.
 */
#include "match/BallMotion.hpp"

#include "engine/world.hpp"

namespace game {

engine::Vec2 BallMotion::positionAt(float t) const {
    if (path.empty()) return {};
    if (path.size() == 1 || t <= path.front().time) return path.front().position;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Waypoint& a = path[i - 1];
        const Waypoint& b = path[i];
        if (t <= b.time || i + 1 == path.size()) {
            float span = b.time - a.time;
            // With a last segment from 1.0 to 1.5 seconds, t = 1.75 gives u = 1.5, half a segment
            // past the end. Two waypoints at the same time give u = 1, which avoids a division by
            // zero.
            float u = span > 0 ? (t - a.time) / span : 1.0f;
            return a.position + (b.position - a.position) * u;  // u > 1 extrapolates past the end
        }
    }
    return path.back().position;
}

namespace {
struct LatestBall {
    engine::Ref<BallMotion> ball;
};
}  // namespace

BallMotion* BallMotion::latest(engine::World& world) { return world.state<LatestBall>().ball.get(); }

void BallMotion::start() {
    origin_ = gameObject().position() - positionAt(elapsed_);
    world().state<LatestBall>().ball = this;
}

void BallMotion::fixedUpdate() {
    elapsed_ += static_cast<float>(engine::World::kFixedStep);
    gameObject().setPosition(origin_ + positionAt(elapsed_));
    // A ball far off the field has nothing left to meet.
    engine::Vec2 p = gameObject().position();
    if (p.x < -30 || p.x > 30 || p.y < -20 || p.y > 20) world().destroy(gameObject());
}

}  // namespace game
