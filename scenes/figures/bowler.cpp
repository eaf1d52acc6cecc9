#include "scenes/figures/bowler.hpp"

#include <cmath>
#include <map>

#include "engine/render/sprite.hpp"
#include "scenes/art.hpp"
#include "scenes/figures/fielding_kit.hpp"

namespace game {

namespace {

using engine::Vec2;

// The bowler's hand in each frame, from the centre of the frame's drawing, before
// scaling (printed by scripts/art/draw_art.py).
const std::map<std::string, Vec2>& hands() {
    static const std::map<std::string, Vec2> h{
        {"bowler_run1", {-0.02f, -0.94f}},   {"bowler_run2", {-0.48f, -0.92f}},    {"bowler_run3", {-1.61f, -0.19f}},
        {"bowler_run4", {-1.17f, -0.60f}},   {"bowler_bound", {-0.42f, 2.39f}},    {"bowler_stride", {1.84f, -0.29f}},
        {"bowler_release", {-0.15f, 2.14f}}, {"bowler_follow1", {-1.81f, -0.97f}}, {"bowler_follow2", {-1.03f, -1.14f}},
        {"bowler_walk1", {0.32f, -1.02f}},   {"bowler_walk2", {-0.67f, -0.89f}},
    };
    return h;
}

bool withBall(const std::string& frame) {
    return frame.rfind("bowler_run", 0) == 0 || frame == "bowler_bound" || frame == "bowler_stride";
}

constexpr Vec2 kBox{4.8f, 5.9f};     // the drawings' box, unscaled
constexpr float kFeetBelow = 2.65f;  // feet below the box's centre, unscaled
constexpr float kGround = -3.5f;
constexpr float kRunSpeed = 4.5f;
constexpr float kWalkSpeed = 2.0f;
constexpr float kMark = 15.5f;  // the top of his mark, off the field

Vec2 scaled(Vec2 v) { return v * Bowler::kScale; }

// Where the body must be for the hand to be at the release point in the release frame.
float releaseX() { return BallBehaviour::kRelease.x - scaled(hands().at("bowler_release")).x; }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

Vec2 Bowler::frameSize() { return scaled(kBox); }

double Bowler::sinceRelease() const {
    if (bowledAt_ < 0) return std::nan("");
    return world().time() - (bowledAt_ + 1.0);
}

Vec2 Bowler::handPosition() const {
    auto it = hands().find(frame_);
    Vec2 h = it == hands().end() ? Vec2{} : scaled(it->second);
    auto* r = gameObject().getComponent<engine::SpriteRenderer>();
    if (r && r->flipX) h.x = -h.x;
    return gameObject().position() + h;
}

bool Bowler::holdsBall() const { return withBall(frame_); }

void Bowler::show(const std::string& frame, float x, bool facingRight) {
    frame_ = frame;
    float y = kGround + kScale * kFeetBelow;
    if (frame == "bowler_release") y = BallBehaviour::kRelease.y - scaled(hands().at(frame)).y;
    gameObject().localPosition = {x, y};
    if (auto* r = gameObject().getComponent<engine::SpriteRenderer>()) {
        r->sprite = fieldingFrame(frame, kBox, kFeetBelow, withBall(frame), hands().at(frame));
        r->flipX = facingRight;
    }
}

void Bowler::update() {
    // A new marker: Bowl has just run (last frame), and its ball comes out one second
    // after it, in the first frame at or past that time.
    if (auto* b = bowling.get(); b && b->marker.get() && b->marker.get() != marker_.get()) {
        marker_ = b->marker;
        bowledAt_ = world().time() - world().deltaTime();
    }
    if (bowledAt_ < 0) {
        show("bowler_walk1", kMark, false);
        return;
    }
    // The throw's wait ends in the first frame whose time reaches it (to within the
    // frame loop's epsilon): that frame shows the ball leaving his hand.
    double s = world().time() - (bowledAt_ + 1.0);
    const float rx = releaseX();
    if (s + 1e-9 >= 0 && s < 0.1) {
        show("bowler_release", rx, false);
    } else if (s < -0.4) {
        float t = static_cast<float>(-0.4 - s);
        int cycle = static_cast<int>(std::floor((s + 1.0) * 10.0)) % 4;
        show("bowler_run" + std::to_string(cycle < 0 ? 1 : cycle + 1), rx + 1.9f + t * kRunSpeed, false);
    } else if (s < -0.2) {
        show("bowler_bound", lerp(rx + 1.9f, rx + 0.9f, static_cast<float>((s + 0.4) / 0.2)), false);
    } else if (s < 0) {
        show("bowler_stride", lerp(rx + 0.9f, rx + 0.1f, static_cast<float>((s + 0.2) / 0.2)), false);
    } else if (s < 0.3) {
        show("bowler_follow1", lerp(rx - 0.2f, rx - 0.9f, static_cast<float>((s - 0.1) / 0.2)), false);
    } else if (s < 0.6) {
        show("bowler_follow2", lerp(rx - 0.9f, rx - 1.3f, static_cast<float>((s - 0.3) / 0.3)), false);
    } else {
        // Walking back to his mark, facing it.
        float x = std::min(kMark, rx - 1.3f + static_cast<float>(s - 0.6) * kWalkSpeed);
        bool step = std::fmod(s, 0.6) < 0.3;
        show(step ? "bowler_walk1" : "bowler_walk2", x, x < kMark);
    }
}

engine::GameObject& makeBowler(engine::World& w, BallBehaviour& bowling) {
    auto& o = w.create("bowler");
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.size = Bowler::frameSize();
    r.color = engine::Color::white();
    r.sortingOrder = 22;
    auto& b = o.addComponent<Bowler>();
    b.bowling = bowling;
    b.update();  // on his mark from the first frame
    return o;
}

}  // namespace game
