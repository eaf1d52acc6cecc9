#include "scenes/autoplay.hpp"

#include "match/GameData.hpp"
#include "match/Hitter.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

void AutoPlay::update() {
    if (!enabled) return;
    BallMotion* ball = BallMotion::latest.get();
    if (!ball || ball == pressedFor_.get() || ball->gameObject().isDestroyed()) return;
    // The swing starts this frame and its clip advances with this frame's animation step,
    // one frame ahead of the ball's next physics step.
    float lead = timing::kPressLead - static_cast<float>(world().deltaTime());
    if (ball->timeToContact() > lead) return;
    pressedFor_ = ball;
    if (auto* player = GameData::Player.get())
        if (auto* hitter = player->getComponent<Hitter>()) hitter->Hit();
}

}  // namespace game
