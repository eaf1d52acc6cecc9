#include "scenes/timing_feedback.hpp"

#include <cmath>

#include "match/BallBehaviour.hpp"
#include "match/Singleton.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

namespace {
const engine::Color kPerfect = engine::Color::rgb(250, 210, 40);
const engine::Color kGood = engine::Color::rgb(120, 230, 110);
const engine::Color kOff = engine::Color::rgb(255, 140, 60);
}  // namespace

std::string TimingFeedback::WordFor(float offset, bool met) {
    if (met && std::abs(offset) <= kPerfectWithin) return "Perfect";
    if (met && std::abs(offset) <= kGoodWithin) return "Good";
    return offset < 0 ? "Early" : "Late";
}

void TimingFeedback::show(const std::string& word) {
    auto* t = label.get();
    if (!t) return;
    t->text = word;
    t->color = word == "Perfect" ? kPerfect : word == "Good" ? kGood : kOff;
    t->gameObject().setActive(true);
    shownFor_ = 0.0f;
}

void TimingFeedback::update() {
    auto& s = *Singleton::instance;
    if (auto* t = label.get(); t && t->gameObject().activeSelf()) {
        shownFor_ += static_cast<float>(world().deltaTime());
        if (shownFor_ >= showFor) t->gameObject().setActive(false);
    }

    // A new ball in play.
    BallMotion* ball = BallMotion::latest(world());
    if (ball && ball != ball_.get() && !ball->gameObject().isDestroyed()) {
        ball_ = ball;
        settled_ = false;
        // A press before the ball came out was early for it.
        if (s.hit && !pressed_) {
            pressed_ = true;
            offset_ = -1.0f;
        }
    }
    // The press: the frame in which the batting component took it (this component runs
    // after every other updater of the scene, the autoplay bot included).
    if (s.hit && !wasHit_ && !pressed_) {
        pressed_ = true;
        BallMotion* b = ball_.get();
        offset_ = b && !settled_ ? kPressLead - b->timeToContact() : -1.0f;
    }
    wasHit_ = s.hit;

    if (settled_) {
        // The delivery is over; the next press belongs to the next ball.
        if (!s.hit) pressed_ = false;
        return;
    }
    engine::GameObject* struck = BallBehaviour::hitBall.get();
    if (struck && struck != struck_.get()) {
        struck_ = struck;
        settled_ = true;
        show(WordFor(offset_, true));
        pressed_ = false;
    } else if (!ball_.get() || ball_->gameObject().isDestroyed()) {
        // Gone to the stumps or the keeper without meeting the bat.
        settled_ = true;
        show(pressed_ ? WordFor(offset_, false) : "Late");
        pressed_ = false;
    }
}

}  // namespace game
