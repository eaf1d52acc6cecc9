/*
 * Works out a height for the ball each frame and moves the child "shadow" down by that much,
 * shrinking and fading it as the height grows. A bowled ball takes its height from its distance
 * above a fixed ground line; a struck ball takes it from how far it has travelled towards the
 * target chosen in start. Both end in placeShadow, which does nothing if the child is absent. Dust
 * is made once per bowled ball and removes itself.
 */
#include "scenes/templates/ball_effects.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite.hpp"
#include "engine/world.hpp"
#include "match/BallBehaviour.hpp"
#include "match/BallMotion.hpp"
#include "match/GameData.hpp"
#include "match/Singleton.hpp"
#include "scenes/art.hpp"

namespace game {

namespace {

// Height at which a six ends its flight, above the ground line.
constexpr float kSeatHeight = 0.6f;

// The scale falls by a sixth per unit of height: 1 on the ground, 0.5 at height 3, and no less
// than 0.45 from 3.3 up. The alpha drops to three quarters of baseAlpha at most, so a high ball
// keeps a visible shadow.
void placeShadow(engine::GameObject& ball, float height, float baseAlpha) {
    engine::GameObject* shadow = ball.find("shadow");
    if (!shadow) return;
    shadow->localPosition = {0, -height};
    float k = std::clamp(1.0f - height / 6.0f, 0.45f, 1.0f);
    shadow->localScale = {k, k};
    if (auto* r = shadow->getComponent<engine::SpriteRenderer>()) r->color.a = baseAlpha * std::max(0.75f, k);
}

engine::GameObject& makeDust(engine::World& w, engine::Vec2 at) {
    auto& dust = art::addDrawing(w, "dust", nullptr,
                                 art::image("dust", engine::ShapeKind::Circle, engine::Color::rgb(226, 206, 160)),
                                 at + engine::Vec2{0, 0.1f}, {0.9f, 0.5f}, 6);
    dust.addComponent<Puff>();
    return dust;
}

}  // namespace

void BowledBallShadow::update() {
    auto& ball = gameObject();
    float height = std::max(0.0f, ball.position().y - kGroundY);
    placeShadow(ball, height, 0.45f);
    // The bounce: the first frame past the path's second waypoint (the marker).
    auto* motion = ball.getComponent<BallMotion>();
    if (!bounced_ && motion && motion->path.size() > 1 && motion->elapsed() >= motion->path[1].time) {
        bounced_ = true;
        // Keeps the ball's x but replaces its y with the marker's, since the first frame after the
        // bounce may already find the ball above the ground.
        makeDust(world(), ball.position() - engine::Vec2{0, ball.position().y - BallBehaviour::kMarkerY});
    }
}

// Reads the Singleton unchecked, so it must exist. A scoop wins over the score; otherwise the
// score picks the zone and shot_point, 0 to 2, the point in it: score 4 with point 2 gives
// run4[2]. Scores without a zone, such as 0 or 5, return the fallback.
engine::Vec2 StruckBallFlight::targetOf(engine::World& w, engine::Vec2 otherwise) {
    auto& s = *Singleton::instance;
    auto* director = w.findObjectOfType<GameData>();
    if (!director) return otherwise;
    if (s.scoopShot) return director->behindRun;
    const GameData::RunZone* zone = nullptr;
    switch (s.shot_score) {
        case 1: zone = &director->run1; break;
        case 2: zone = &director->run2; break;
        case 3: zone = &director->run3; break;
        case 4: zone = &director->run4; break;
        case 6: zone = &director->run6; break;
        default: return otherwise;
    }
    if (s.shot_point < 0 || s.shot_point >= 3) return otherwise;
    return (*zone)[static_cast<std::size_t>(s.shot_point)];
}

bool StruckBallFlight::isLofted() {
    auto& s = *Singleton::instance;
    return s.scoopShot || s.shot_score == 6;
}

void StruckBallFlight::start() {
    from_ = gameObject().position();
    target_ = targetOf(world(), from_);
    startHeight_ = std::max(0.0f, from_.y - BowledBallShadow::kGroundY);
    scoop_ = Singleton::instance->scoopShot;
    lofted_ = isLofted();
    // Places the shadow now, so that it is right before the first regular update.
    update();
}

float StruckBallFlight::heightAt(float p) const {
    p = std::clamp(p, 0.0f, 1.0f);
    if (!lofted_) {
        // Hit down: onto the ground in the first stretch, then rolling.
        float u = std::max(0.0f, 1.0f - p / 0.12f);
        // Squaring u makes the drop fast at first: at p = 0.06 u is 0.5 and a quarter of the
        // height is left, and from p = 0.12 the ball is on the ground.
        return startHeight_ * u * u;
    }
    // Lofted: up and away. A six comes down among the seats (raised above the ground)
    // before the run-zone catches it; a scoop is still climbing as it leaves the view.
    if (scoop_) return startHeight_ * (1 - p) + (startHeight_ + 1.5f) * p + 2.2f * 4 * p * (1 - p);
    // A six finishes its arc at p = 0.88 and then stays at seat height. The bulge 4q(1 - q) peaks
    // at q = 0.5, that is p = 0.44, adding the full 2.8.
    float q = std::min(p / 0.88f, 1.0f);
    return startHeight_ * (1 - q) + kSeatHeight * q + 2.8f * 4 * q * (1 - q);
}

void StruckBallFlight::update() {
    float total = engine::Vec2::distance(from_, target_);
    // Progress comes from the distance covered, not from a clock, so it follows any pace. A target
    // equal to the start would divide by zero and counts as arrived.
    float p = total > 0 ? engine::Vec2::distance(from_, gameObject().position()) / total : 1.0f;
    placeShadow(gameObject(), heightAt(p), 0.55f);
}

void Puff::update() {
    age_ += static_cast<float>(world().deltaTime());
    float k = age_ / life;
    if (k >= 1.0f) {
        world().destroy(gameObject());
        return;
    }
    // Halfway through its life a puff has scale 1.0 and alpha 0.5; it ends near 1.4 and 0.
    gameObject().localScale = {0.6f + 0.8f * k, 0.6f + 0.8f * k};
    if (auto* r = gameObject().getComponent<engine::SpriteRenderer>()) r->color.a = 1.0f - k;
}

}  // namespace game
