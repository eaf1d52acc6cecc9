/*
 * Turns the table of eight deliveries into ball objects and timings. pathOf converts an entry into
 * four timed waypoints: release, bounce, bat line and end. Both contactTime and the ball template
 * go through it, so the time others are told and the time the ball carries come from the same sum.
 * The template builds the ball with its collider, shadow and motion; the marker is a separate
 * object.
 */
#include "scenes/templates/balls.hpp"

#include "engine/physics/collider.hpp"
#include "match/BallBehaviour.hpp"
#include "match/BallMotion.hpp"
#include "scenes/art.hpp"
#include "scenes/templates/ball_effects.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

namespace {
using engine::Vec2;

constexpr Vec2 kRelease = BallBehaviour::kRelease;
constexpr float kStumpsY = kStumpsPos.y;  // full at the middle of the stumps
// Shared end point of the four deliveries that rise past the stumps.
constexpr Vec2 kGloves{-9.4f, -1.5f};

// Kind 1 (plate, scoop or helicopter): full, pitched right up at the batsman.
// Kind 2 (backfoot): short, pitched early and rising.
// Kind 3 (SittingHit): full length.  Kind 4 (StandingHit): good length.
const std::array<DeliveryPath, 8> kDeliveries{{
    {-4.5f, -3.0f, {kStumpsPos.x, kStumpsY + 0.05f}, 16.0f, 12.0f, true},
    {-3.8f, -2.0f, kGloves, 17.0f, 13.0f, false},
    {2.2f, -3.05f, {kStumpsPos.x, kStumpsY}, 15.0f, 14.0f, true},
    {3.0f, -1.9f, kGloves, 16.0f, 15.0f, false},
    {-2.6f, -3.0f, {kStumpsPos.x, kStumpsY + 0.1f}, 17.0f, 13.0f, true},
    {-1.8f, -2.1f, kGloves, 16.0f, 14.0f, false},
    {0.0f, -2.95f, {kStumpsPos.x, kStumpsY}, 18.0f, 14.0f, true},
    {0.8f, -2.0f, kGloves, 17.0f, 15.0f, false},
}};

struct Path {
    std::vector<BallMotion::Waypoint> points;
    float contact;
};

// Waypoints are offsets from the release point, so the first is zero, and their times add up from
// there. Each leg takes its length divided by its pace: 7 units at a pace of 14 last 0.5. The leg
// after the bat line keeps the pace of the one before it.
Path pathOf(const DeliveryPath& d) {
    Vec2 bounce{d.markerX, BallBehaviour::kMarkerY};
    Vec2 bat{kBatLineX, d.batY};
    float t1 = Vec2::distance(kRelease, bounce) / d.paceIn;
    float t2 = t1 + Vec2::distance(bounce, bat) / d.paceOut;
    float t3 = t2 + Vec2::distance(bat, d.end) / d.paceOut;
    return {{{{0, 0}, 0}, {bounce - kRelease, t1}, {bat - kRelease, t2}, {d.end - kRelease, t3}}, t2};
}
}  // namespace

const std::array<DeliveryPath, 8>& deliveries() { return kDeliveries; }

// Valid indexes are 0 to 7; at() throws for others, including negative ones, which turn into huge
// values in the cast.
float contactTime(int c) { return pathOf(kDeliveries.at(static_cast<std::size_t>(c))).contact; }

// Only the index is captured, so a bad one throws when the template is run, not when it is made.
engine::Template makeBallTemplate(int c) {
    return [c](engine::World& w) -> engine::GameObject& {
        const DeliveryPath& d = kDeliveries.at(static_cast<std::size_t>(c));
        auto& ball = w.create("Ball");
        ball.tag = "Ball";
        auto& r = ball.addComponent<engine::SpriteRenderer>();
        r.sprite = art::image("ball", engine::ShapeKind::Circle);
        r.size = {2 * kBallRadius, 2 * kBallRadius};
        r.color = engine::Color::rgb(200, 30, 40);  // the drawing is white: tinted red
        // Far above the marker's 5, so the ball is drawn over it.
        r.sortingOrder = 30;
        ball.addComponent<engine::CircleCollider2D>().radius = kBallRadius;
        // The child must be called "shadow": BowledBallShadow finds it by that name and would
        // quietly skip any other.
        art::addDrawing(w, "shadow", &ball, art::image("shadow", engine::ShapeKind::Circle), {0, 0}, {0.5f, 0.16f}, 7,
                        engine::Color{0, 0, 0, 0.45f});
        ball.addComponent<BowledBallShadow>();
        auto& motion = ball.addComponent<BallMotion>();
        Path p = pathOf(d);
        // The points are moved out of p; contact is a separate number and is still valid on the
        // next line.
        motion.path = std::move(p.points);
        motion.contactTime = p.contact;
        return ball;
    };
}

engine::GameObject& makeMarker(engine::World& w) {
    auto& m = w.create("marker");
    auto& r = m.addComponent<engine::SpriteRenderer>();
    r.sprite = art::image("marker", engine::ShapeKind::Circle);
    r.size = {0.5f, 0.18f};
    r.color = engine::Color{1.0f, 0.95f, 0.3f, 0.85f};
    r.sortingOrder = 5;
    return m;
}

}  // namespace game
