#include "scenes/figures/bowler.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/sprite.hpp"
#include "scenes/art.hpp"
#include "scenes/figures/fielding_kit.hpp"

namespace game {

namespace {

using engine::CycleMode;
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
// The world's timers' slack: he changes stride in the frame the delayed throw runs.
constexpr double kSlack = 1e-9;

// His stretches, in seconds from the release: the run-up from the marker (-1 s) to the
// bound; the bound and stride (0.2 s each), the release frame (0.1 s) and the
// follow-through (0.5 s) at ten frames a second, then two steps a stride walking back.
constexpr double kRunUpStart = -1.0;
constexpr double kDeliveryStart = -0.4;
constexpr double kFollowThroughStart = 0.1;
constexpr double kWalkBackStart = 0.6;
constexpr float kTenPerSecond = 10.0f;
constexpr float kWalkSteps = 1.0f / 0.3f;
const std::vector<std::string> kRunUp{"bowler_run1", "bowler_run2", "bowler_run3", "bowler_run4"};
const std::vector<std::string> kDelivery{"bowler_bound", "bowler_bound", "bowler_stride", "bowler_stride",
                                         "bowler_release"};
const std::vector<std::string> kFollowThrough{"bowler_follow1", "bowler_follow1", "bowler_follow2", "bowler_follow2",
                                              "bowler_follow2"};
const std::vector<std::string> kWalkBack{"bowler_walk1", "bowler_walk2"};
const std::vector<std::string> kStanding{"bowler_walk1"};
constexpr int kReleaseFrame = 4;  // of kDelivery

Vec2 scaled(Vec2 v) { return v * Bowler::kScale; }

// Where the body must be for the hand to be at the release point in the release frame.
float releaseX() { return BallBehaviour::kRelease.x - scaled(hands().at("bowler_release")).x; }

float lerp(float a, float b, double t) { return a + (b - a) * static_cast<float>(std::clamp(t, 0.0, 1.0)); }

engine::SpriteRef frameSprite(const std::string& name) {
    return fieldingFrame(name, kBox, kFeetBelow, withBall(name), hands().at(name));
}

}  // namespace

Vec2 Bowler::frameSize() { return scaled(kBox); }

const std::string& Bowler::frameName() const {
    auto* c = cycle.get();
    std::size_t i = c ? static_cast<std::size_t>(c->frame()) : 0;
    return names_[std::min(i, names_.size() - 1)];
}

double Bowler::sinceRelease() const {
    if (bowledAt_ < 0) return std::nan("");
    return world().time() - (bowledAt_ + 1.0);
}

Vec2 Bowler::handPosition() const {
    auto it = hands().find(frameName());
    Vec2 h = it == hands().end() ? Vec2{} : scaled(it->second);
    auto* r = gameObject().getComponent<engine::SpriteRenderer>();
    if (r && r->flipX) h.x = -h.x;
    return gameObject().position() + h;
}

bool Bowler::holdsBall() const { return withBall(frameName()); }

void Bowler::begin(Phase phase, const std::vector<std::string>& names, CycleMode mode, float fps, double secondsIn) {
    auto* c = cycle.get();
    if (!c) return;
    phase_ = phase;
    names_ = names;
    c->frames.clear();
    for (const std::string& n : names) c->frames.push_back(frameSprite(n));
    c->mode = mode;
    c->framesPerSecond = fps;
    // The end of a stretch is taken up by update, which runs next in the same frame.
    c->onEnd = [this] { ended_ = true; };
    ended_ = false;
    c->play();
    if (phase == Phase::AtMark) c->stop();
    c->jumpTo(0, secondsIn);
}

void Bowler::place(float x, bool facingRight) {
    const std::string& frame = frameName();
    float y = kGround + kScale * kFeetBelow;
    if (frame == "bowler_release") y = BallBehaviour::kRelease.y - scaled(hands().at(frame)).y;
    gameObject().localPosition = {x, y};
    if (auto* r = gameObject().getComponent<engine::SpriteRenderer>()) r->flipX = facingRight;
}

void Bowler::update() {
    // A new marker: Bowl has just run (last frame), and its ball comes out one second
    // after it, in the first frame at or past that time.
    if (auto* b = bowling.get(); b && b->marker.get() && b->marker.get() != marker_.get()) {
        marker_ = b->marker;
        bowledAt_ = world().time() - world().deltaTime();
        begin(Phase::RunUp, kRunUp, CycleMode::Loop, kTenPerSecond, sinceRelease() - kRunUpStart);
    }
    if (bowledAt_ < 0) {
        place(kMark, false);
        return;
    }
    const double s = sinceRelease();
    if (ended_ && phase_ == Phase::Delivery)
        begin(Phase::FollowThrough, kFollowThrough, CycleMode::Once, kTenPerSecond, s - kFollowThroughStart);
    else if (ended_ && phase_ == Phase::FollowThrough)
        begin(Phase::WalkBack, kWalkBack, CycleMode::Loop, kWalkSteps, s - kWalkBackStart);
    if (phase_ == Phase::RunUp && s + kSlack >= kDeliveryStart)
        begin(Phase::Delivery, kDelivery, CycleMode::Once, kTenPerSecond, s - kDeliveryStart);
    // The cycle keeps the delivery's schedule to the frame; should a long frame ever put
    // it out, the ball's own clock decides the release frame.
    if (auto* c = cycle.get(); phase_ == Phase::Delivery && s + kSlack >= 0 && c->frame() < kReleaseFrame)
        c->jumpTo(kReleaseFrame, s);

    const float rx = releaseX();
    const std::string& frame = frameName();
    switch (phase_) {
        case Phase::AtMark: place(kMark, false); break;
        case Phase::RunUp: place(rx + 1.9f + static_cast<float>(kDeliveryStart - s) * kRunSpeed, false); break;
        case Phase::Delivery:
            if (frame == "bowler_bound")
                place(lerp(rx + 1.9f, rx + 0.9f, (s + 0.4) / 0.2), false);
            else if (frame == "bowler_stride")
                place(lerp(rx + 0.9f, rx + 0.1f, (s + 0.2) / 0.2), false);
            else
                place(rx, false);
            break;
        case Phase::FollowThrough:
            if (frame == "bowler_follow1")
                place(lerp(rx - 0.2f, rx - 0.9f, (s - 0.1) / 0.2), false);
            else
                place(lerp(rx - 0.9f, rx - 1.3f, (s - 0.3) / 0.3), false);
            break;
        case Phase::WalkBack: {
            // Walking back to his mark, facing it; there he turns and waits.
            float x = std::min(kMark, rx - 1.3f + static_cast<float>(s - kWalkBackStart) * kWalkSpeed);
            if (x >= kMark) {
                begin(Phase::AtMark, kStanding, CycleMode::Once, kTenPerSecond, 0.0);
                place(kMark, false);
            } else {
                place(x, true);
            }
            break;
        }
    }
}

engine::GameObject& makeBowler(engine::World& w, BallBehaviour& bowling) {
    auto& o = w.create("bowler");
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.size = Bowler::frameSize();
    r.color = engine::Color::white();
    r.sortingOrder = 22;
    // The cycle before the bowler: it turns the frame first, and he places the frame shown.
    auto& c = o.addComponent<engine::SpriteCycle>();
    c.playOnStart = false;
    c.frames = {frameSprite(kStanding.front())};
    r.sprite = c.frames.front();
    auto& b = o.addComponent<Bowler>();
    b.bowling = bowling;
    b.cycle = c;
    b.update();  // on his mark from the first frame
    return o;
}

}  // namespace game
