/*
 * Handles a ball that reaches the stumps: it counts the wicket, updates the display and, a second
 * later, either requests the next delivery or ends the game. GameOver saves the coins and then
 * splits: a top match shows its lost-chase panel and stops there, while other games show the team
 * panel and, when online, submit scores. The game_over flag in the shared state keeps later balls
 * from being settled.
 */
#include "match/Stumps.hpp"

#include "engine/audio/audio.hpp"
#include "engine/log.hpp"
#include "leaderboards/CWC_LeaderboardUIManager.hpp"
#include "leaderboards/LeaderBoardManager.hpp"
#include "leaderboards/LeaderBoardUIManager.hpp"
#include "match/GameData.hpp"
#include "match/InningsSummary.hpp"
#include "match/Singleton.hpp"
#include "platform/services.hpp"

namespace game {

Stumps::Stumps() {
    defineOperation("GetReadyForNextBall", [this] { GetReadyForNextBall(); });
    defineOperation("GameOver", [this] { GameOver(); });
    defineOperation("ShowLeaderBoardUI", [this] { ShowLeaderBoardUI(); });
    defineOperation("ResetPlayer", [this] { ResetPlayer(); });
}

void Stumps::update() {
    auto& s = *Singleton::instance;
    if (!s.player_loaded) return;
    // The flag is a one-shot signal that a batsman has been created; clearing it makes the
    // animator lookup run once per batsman rather than every frame.
    s.player_loaded = false;
    if (auto* p = GameData::Player.get()) player = p->getComponent<engine::Animator>();
    if (auto* t = txt_wicket.get()) t->text = std::to_string(s.wickets);
}

void Stumps::onTriggerEnter(engine::GameObject& other) {
    if (other.tag != "Ball") return;
    auto& s = *Singleton::instance;
    if (s.game_over) {  // nothing is settled once the game is over
        world().destroy(other);
        return;
    }
    if (auto* source = gameObject().getComponent<engine::AudioSource>()) source->play();
    if (auto* anim = gameObject().getComponent<engine::Animator>()) anim->setBool("out", true);
    s.wickets += 1;
    // The result must be appended before ShowOverResult, which reads the entry at noOfBalls - 1
    // and shows nothing if the list is too short.
    s.score_list.push_back("W");
    ShowOverResult(scoreText_list);
    engine::setActive(scrOut, true);
    if (s.isThisTopMatch)
        if (auto* t = txt_toWin.get()) t->text = GameData::TargetText(s);
    // At or past the limit: a count that ever got beyond it still ends the innings.
    // Practice has no limit (0).
    if (s.wicket_limit > 0 && s.wickets >= s.wicket_limit) {
        // Set now rather than in GameOver, so a ball arriving during the one-second delay is
        // destroyed without counting.
        s.game_over = true;
        engine::setActive(btn_hit, false);
        if (auto* a = player.get()) a->stopPlayback();
        invoke("GameOver", 1.0);
    } else {
        invoke("GetReadyForNextBall", 1.0);
    }
    // The label needs the finished partnership's runs, so it is written before the counter returns
    // to 0 for the next one.
    if (auto* t = currWicket_score.get()) t->text = "Last wicket score: " + std::to_string(s.currWicket_score);
    s.currWicket_score = 0;
    if (auto* t = txt_wicket.get()) t->text = std::to_string(s.wickets);
    world().destroy(other);
}

void Stumps::GetReadyForNextBall() {
    engine::setActive(scrOut, false);
    auto& s = *Singleton::instance;
    // Checked again because the game may have ended since this call was scheduled.
    if (!s.game_over) s.startBall = true;
}

void Stumps::GameOver() {
    auto& s = *Singleton::instance;
    engine::log::info("Stumps GameOver ");
    GameData::SaveCoins();
    // GetReadyForNextBall isn't scheduled on the final wicket, so the out sign is hidden here
    // instead.
    engine::setActive(scrOut, false);

    if (s.isThisTopMatch) {
        ShowInnings(panel_gameOverTopMatch.get());
        engine::setActive(panel_gameOverTopMatch, true);
        // Losing the last wicket in a chase is a defeat, so the panel offers a restart and no next
        // match.
        if (auto* panel = panel_gameOverTopMatch.get() ? panel_gameOverTopMatch->find("panel") : nullptr) {
            for (auto [name, on] :
                 {std::pair{"Win", false}, {"Loose", true}, {"btn_next", false}, {"btn_restart", true}})
                if (auto* c = panel->find(name)) c->setActive(on);
        }
        // Top matches leave here, before any leaderboard submission.
        return;
    }

    if (auto* disable =
            panel_gameOverteamSupport.get() ? panel_gameOverteamSupport->find("panel/PayCoins/Disable") : nullptr)
        disable->setActive(GameData::coins < 100);
    ShowInnings(panel_gameOverteamSupport.get());
    engine::setActive(panel_gameOverteamSupport, true);

    if (platform::Services::get().device().isOnline()) {
        engine::setActive(panel_gameOverteamSupport_btnHome, false);
        engine::setActive(panel_gameOverteamSupport_btnRestart, false);
        engine::setActive(panel_gameOverteamSupport_btnClose, true);
        // Placeholder rows on the side's board, then the side's score and the personal score.
        auto* manager = LeaderBoardManager::Instance.get();
        // The team board receives just the runs not yet sent: with 40 recorded and a score of 55,
        // it gets 15. This has to be worked out before the record is overwritten below.
        const std::string newRuns = std::to_string(s.score - teamRunsSubmitted_);
        // Without a manager nothing is sent, so the record stays put and the runs remain due for a
        // later submission.
        if (manager) teamRunsSubmitted_ = s.score;
        if (s.isCWC) {
            if (auto* screen = CWC_LeaderboardUIManager::Instance.get()) screen->dummyLeaderBoardData();
            if (manager) manager->m_SubmitScore_CWC(newRuns, s.curr_teamName);
        } else {
            if (auto* screen = LeaderBoardUIManager::Instance.get()) screen->dummyLeaderBoardData();
            if (manager) manager->m_SubmitScore(newRuns, s.curr_teamName);
        }
        engine::log::info("score, Team, Balls :" + std::to_string(s.score) + " ::: " + s.curr_teamName +
                          " ::: " + std::to_string(s.noOfBalls));
        // The personal entry carries the full score, not the difference, and the innings length in
        // balls: 10 overs and 3 balls gives 3 + 60 = 63.
        if (manager)
            manager->m_SubmitScore_Personal(std::to_string(s.score), std::to_string(s.noOfBalls + 6 * s.noOfOvers),
                                            std::to_string(s.wicket_limit));
        else
            engine::log::warning("game over: the leaderboard client is not there; nothing submitted");
    } else {
        engine::setActive(panel_gameOverteamSupport_btnHome, true);
        engine::setActive(panel_gameOverteamSupport_btnRestart, true);
        engine::setActive(panel_gameOverteamSupport_btnClose, false);
    }
}

void Stumps::ShowLeaderBoardUI() {
    if (auto* screen = LeaderBoardUIManager::Instance.get()) screen->ShowLeaderBoardUI();
}

// Returns the batsman to idle. The speed is restored too, since a frozen shot leaves the animator
// at 0 and idle would not move.
void Stumps::ResetPlayer() {
    if (auto* a = player.get()) {
        a->play("idle");
        for (const char* p : {"SittingHit", "StandingHit", "Plate", "Scoop"}) a->setBool(p, false);
        a->speed = 1.0f;
    }
}

}  // namespace game
