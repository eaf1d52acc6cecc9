/*
 * Settles a ball that reaches the keeper as no runs. The trigger removes the ball, records a "0"
 * for the over and, a second later, sets startBall, which the bowling component is waiting for.
 */
#include "match/BehindWicket.hpp"

#include "engine/log.hpp"
#include "match/GameData.hpp"
#include "match/Singleton.hpp"

namespace game {

BehindWicket::BehindWicket() {
    defineOperation("GetReadyForNextBall", [this] { GetReadyForNextBall(); });
    defineOperation("ResetPlayer", [this] { ResetPlayer(); });
}

void BehindWicket::onTriggerEnter(engine::GameObject& other) {
    if (other.tag != "Ball") return;
    auto& s = *Singleton::instance;
    // Destroyed before the game_over check, so a ball still in flight when the game ends is
    // removed without being scored.
    world().destroy(other);
    if (s.game_over) return;  // nothing is settled once the game is over
    engine::log::info("keeper");
    invoke("GetReadyForNextBall", 1.0);
    s.score_list.push_back("0");
    ShowOverResult(scoreText_list);
    if (s.isThisTopMatch)
        if (auto* t = txt_toWin.get())
            t->text = s.curr_teamName + " need " + std::to_string(s.target_score - s.score) + " runs in " +
                      std::to_string(s.balls_left);
}

void BehindWicket::GetReadyForNextBall() {
    auto& s = *Singleton::instance;
    // Checked again because the game may have ended during the one-second delay.
    if (!s.game_over) s.startBall = true;
}

void BehindWicket::ResetPlayer() {
    // The batsman is created after the scene is built, so fall back to him.
    if (!player && GameData::Player) player = GameData::Player->getComponent<engine::Animator>();
    if (auto* a = player.get()) {
        // Returns the batsman to idle, drops the front-foot flag and restores normal animation
        // speed.
        a->play("idle");
        a->setBool("frontfoot", false);
        a->speed = 1.0f;
    }
}

}  // namespace game
