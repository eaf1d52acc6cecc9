/*
 * Runs the bowling side of the shared Singleton state. The first ball is scheduled by start; after
 * that update waits for startBall, wipes the previous shot and schedules Bowl one second later.
 * Bowl moves the counts on, draws the delivery and starts separate routines for the ball and its
 * marker. In a top match with no balls left it schedules GameOver instead.
 */
#include "match/BallBehaviour.hpp"

#include "engine/log.hpp"
#include "match/GameData.hpp"
#include "match/InningsSummary.hpp"
#include "match/ShotDraw.hpp"
#include "match/Singleton.hpp"

namespace game {

engine::Ref<engine::GameObject> BallBehaviour::hitBall;

BallBehaviour::BallBehaviour() {
    defineOperation("Bowl", [this] { Bowl(); });
    defineOperation("GameOver", [this] { GameOver(); });
}

void BallBehaviour::ShowBalls() {
    auto& s = *Singleton::instance;
    if (auto* t = txt_balls.get()) t->text = std::to_string(s.noOfOvers) + "." + std::to_string(s.noOfBalls);
}

void BallBehaviour::start() {
    if (auto* p = GameData::Player.get()) player_anim = p->getComponent<engine::Animator>();
    Singleton::instance->hit = false;
    invoke("Bowl", 1.0);
    ShowBalls();
}

void BallBehaviour::update() {
    auto& s = *Singleton::instance;
    if (!s.startBall || s.game_over) return;
    s.shot_score = 0;
    s.hit = false;
    s.type1 = s.type2 = s.type3 = s.type4 = false;
    if (auto* a = stump_anim.get()) a->setBool("out", false);
    invoke("Bowl", 1.0);
    // Clearing the request here keeps the next frame from scheduling a second Bowl for the same
    // ball.
    s.startBall = false;
}

void BallBehaviour::Bowl() {
    auto& s = *Singleton::instance;
    if (s.game_over) return;  // no ball is bowled once the game is over
    // Tested before the count goes down, so the last ball is still bowled: it takes balls_left
    // from 1 to 0, and the following call ends the match.
    if (s.isThisTopMatch && s.balls_left == 0) {
        if (auto* a = player_anim.get()) a->stopPlayback();
        GameData::SaveCoins();
        invoke("GameOver", 1.0);
        return;
    }
    s.balls_left -= 1;
    // The over rolls when its next ball is bowled, not after the sixth. The display therefore
    // reads "0.6" until the next ball turns it into "1.1".
    if (s.noOfBalls == 6) {
        s.noOfBalls = 0;
        s.noOfOvers += 1;
        s.score_list.clear();
        HideOverDisplay(scoreText_list);
    }
    s.noOfBalls += 1;
    ShowBalls();

    Delivery d = drawDelivery(world().random());
    s.type1 = d.kind == 1;
    s.type2 = d.kind == 2;
    s.type3 = d.kind == 3;
    s.type4 = d.kind == 4;
    int c = d.ball;
    startRoutine(Throw(ballTemplates[static_cast<std::size_t>(c)]));

    if (markerTemplate) {
        marker = world().instantiate(markerTemplate, {marker_pos[static_cast<std::size_t>(c)], kMarkerY});
        startRoutine(RemoveMarker(marker));
    }
}

engine::Routine BallBehaviour::Throw(engine::Template ball) {
    co_await engine::wait(1.0);
    // The game can end during the wait, so game_over is checked again before the ball is released.
    if (ball && !Singleton::instance->game_over) world().instantiate(ball, kRelease);
}

// Takes its own reference because the marker member is overwritten when another ball is bowled.
engine::Routine BallBehaviour::RemoveMarker(engine::Ref<engine::GameObject> m) {
    co_await engine::wait(3.0);
    world().destroy(m.get());
}

void BallBehaviour::GameOver() {
    engine::log::info("BallBehaviour GameOver ");
    if (auto* panel = panel_gameOver.get() ? panel_gameOver->find("panel") : nullptr) {
        for (auto [name, on] : {std::pair{"Win", false}, {"Loose", true}, {"btn_next", false}, {"btn_restart", true}})
            if (auto* c = panel->find(name)) c->setActive(on);
    }
    ShowInnings(panel_gameOver.get());
    engine::setActive(panel_gameOver, true);
}

}  // namespace game
