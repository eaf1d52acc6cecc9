#include "scenes/figures/runners.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite.hpp"
#include "match/BallBehaviour.hpp"
#include "match/GameData.hpp"
#include "match/Singleton.hpp"
#include "scenes/figures/batsman_parts.hpp"

namespace game {

namespace {

constexpr engine::Vec2 kNonStrikerHome{8.3f, -1.9f};  // backing up, on the far side of the pitch
constexpr float kStartAfter = 0.25f;                  // the striker sets off after the shot
constexpr float kRunsDoneBy = 2.4f;                   // back in place before the next run-up shows

}  // namespace

void RunBetweenWickets::dressNonStriker(engine::GameObject& striker) {
    auto* ns = nonStriker.get();
    if (!ns) return;
    auto from = striker.getComponentsInChildren<engine::SpriteRenderer>();
    auto to = ns->getComponentsInChildren<engine::SpriteRenderer>();
    for (std::size_t i = 2; i < 7 && i < from.size() && i < to.size(); ++i) to[i]->color = from[i]->color;
    dressedFrom_ = striker;
}

void RunBetweenWickets::setRunning(engine::GameObject* batsman, bool on) {
    if (!batsman) return;
    if (auto* pose = batsman->getComponent<BatsmanPose>()) pose->running = on;
}

void RunBetweenWickets::update() {
    auto& s = *Singleton::instance;
    engine::GameObject* striker = GameData::Player.get();
    engine::GameObject* ns = nonStriker.get();
    if (!striker || !ns) return;
    // The non-striker wears the batting side's kit, once the striker has been dressed.
    if (striker != dressedFrom_.get()) dressNonStriker(*striker);

    engine::GameObject* ball = BallBehaviour::hitBall.get();
    if (ball && ball != struck_.get()) {
        struck_ = ball;
        if (s.shotMoving && s.shot_score >= 1 && s.shot_score <= 3) {
            runs_ = s.shot_score;
            clock_ = 0.0f;
            float length = nonStrikerHome.x - strikerHome.x;
            speed_ = std::max(9.0f, runs_ * length / (kRunsDoneBy - kStartAfter));
        }
    }
    if (runs_ == 0) return;

    clock_ += static_cast<float>(world().deltaTime());
    float length = nonStrikerHome.x - strikerHome.x;
    float run = std::max(0.0f, clock_ - kStartAfter) * speed_;  // distance run so far
    if (run >= runs_ * length) {
        // Done: both back to their own places (after an odd number they change back).
        striker->setPosition(strikerHome);
        ns->setPosition(nonStrikerHome);
        setRunning(striker, false);
        setRunning(ns, false);
        runs_ = 0;
        return;
    }
    int leg = static_cast<int>(run / length);
    float along = run - leg * length;
    float x = leg % 2 == 0 ? along : length - along;  // the striker's way from his end
    striker->setPosition({strikerHome.x + x, strikerHome.y});
    ns->setPosition({nonStrikerHome.x - x, nonStrikerHome.y});
    bool moving = clock_ > kStartAfter;
    setRunning(striker, moving);
    setRunning(ns, moving);
}

void buildRunners(engine::World& w, engine::Vec2 strikerHome) {
    auto& ns = w.create("nonStriker");
    ns.localPosition = kNonStrikerHome;
    addBatsmanParts(w, ns, {0.55f, 0.0f}, -12.0f, true);
    for (auto* r : ns.getComponentsInChildren<engine::SpriteRenderer>()) r->sortingOrder -= 6;
    auto& running = w.create("RunBetweenWickets").addComponent<RunBetweenWickets>();
    running.nonStriker = ns;
    running.strikerHome = strikerHome;
    running.nonStrikerHome = kNonStrikerHome;
}

}  // namespace game
