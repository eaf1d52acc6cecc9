/*
 * Settles a struck ball that reaches a run zone: it credits coins, shows the matching pop-up, ends
 * the ball's flight and destroys it. One second later GetReadyForNextBall hides the pop-ups and
 * requests a delivery through the shared game state.
 */
#include "match/Scorer.hpp"

#include "engine/audio/audio.hpp"
#include "engine/log.hpp"
#include "match/GameData.hpp"
#include "match/Singleton.hpp"

namespace game {

Scorer::Scorer() {
    defineOperation("GetReadyForNextBall", [this] { GetReadyForNextBall(); });
    defineOperation("ResetPlayer", [this] { ResetPlayer(); });
}

void Scorer::onTriggerEnter(engine::GameObject& other) {
    if (other.tag != "HitBalls") return;
    auto& s = *Singleton::instance;
    if (s.shot_score == 4 || s.shot_score == 6)
        if (auto* source = gameObject().getComponent<engine::AudioSource>()) source->play();
    // Any value other than 2, 3, 4 or 6 is paid as a single, so a shot_score of 0 still earns for
    // 1 run.
    int runs = (s.shot_score == 6 || s.shot_score == 4 || s.shot_score == 3 || s.shot_score == 2) ? s.shot_score : 1;
    GameData::EarnFromRuns(runs);
    engine::GameObject* pop = runs == 6   ? scr6.get()
                              : runs == 4 ? scr4.get()
                              : runs == 3 ? scr3.get()
                              : runs == 2 ? scr2.get()
                                          : scr1.get();
    if (pop) pop->setActive(true);
    s.shotMoving = false;
    engine::log::info("shotMoving false");
    s.scoopShot = false;
    s.plateShot = false;
    world().destroy(other);
    invoke("GetReadyForNextBall", 1.0);
}

void Scorer::GetReadyForNextBall() {
    auto& s = *Singleton::instance;
    // The game may have ended during the one-second delay, so the flag is tested again; the
    // pop-ups are hidden either way.
    if (!s.game_over) s.startBall = true;
    for (auto* p : {scr1.get(), scr2.get(), scr3.get(), scr4.get(), scr6.get()})
        if (p) p->setActive(false);
}

void Scorer::ResetPlayer() {
    // The batsman is created after the scene is built, so fall back to him.
    if (!player && GameData::Player) player = GameData::Player->getComponent<engine::Animator>();
    if (auto* a = player.get()) {
        a->play("idle");
        a->setBool("hit", false);
        a->speed = 1.0f;
    }
}

}  // namespace game
