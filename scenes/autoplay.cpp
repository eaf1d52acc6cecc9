#include "scenes/autoplay.hpp"

#include "match/GameData.hpp"
#include "match/Hitter.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

void AutoPlay::update() {
    if (!enabled) return;
    BallMotion* ball = BallMotion::latest.get();
    if (!ball || ball == pressedFor_.get() || ball->gameObject().isDestroyed()) return;
    if (ball->timeToContact() > timing::kPressLead) return;
    pressedFor_ = ball;
    if (auto* player = GameData::Player.get())
        if (auto* hitter = player->getComponent<Hitter>()) hitter->Hit();
}

}  // namespace game
