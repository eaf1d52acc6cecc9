/*
 * While its world's switch is on, waits for the latest ball's time to contact to fall to the press
 * lead, then hits once for that ball.
 */
#include "scenes/autoplay.hpp"

#include "match/GameData.hpp"
#include "match/Hitter.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

namespace {
struct Switch {
    bool on = false;
};
}  // namespace

bool AutoPlay::enabled(engine::World& world) { return world.state<Switch>().on; }
void AutoPlay::setEnabled(engine::World& world, bool on) { world.state<Switch>().on = on; }

void AutoPlay::update() {
    if (!enabled(world())) return;
    BallMotion* ball = BallMotion::latest(world());
    if (!ball || ball == pressedFor_.get() || ball->gameObject().isDestroyed()) return;
    if (ball->timeToContact() > kPressLead) return;
    // Remembered before the lookup, so a missing player or Hitter is not retried for this ball.
    pressedFor_ = ball;
    if (auto* player = GameData::Player.get())
        if (auto* hitter = player->getComponent<Hitter>()) hitter->Hit();
}

}  // namespace game
