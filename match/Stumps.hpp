#pragma once

// The stumps trigger: catches a bowled ball that hit the wicket. Counts the wicket, ends
// the innings at the wicket limit, shows the result panels and, for wicket challenges,
// hands the scores to the leaderboards.

#include "engine/anim/animator.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "match/OverDisplay.hpp"

namespace game {

class Stumps : public engine::Component {
public:
    Stumps();

    engine::Ref<engine::Animator> player;
    engine::Ref<engine::Text> txt_wicket;
    engine::Ref<engine::Text> txt_toWin;
    engine::Ref<engine::Text> currWicket_score;
    engine::Ref<engine::GameObject> panel_gameOverTopMatch;
    engine::Ref<engine::GameObject> panel_gameOverteamSupport;
    engine::Ref<engine::GameObject> panel_gameOverteamSupport_btnHome;
    engine::Ref<engine::GameObject> panel_gameOverteamSupport_btnClose;
    engine::Ref<engine::GameObject> panel_gameOverteamSupport_btnRestart;
    engine::Ref<engine::GameObject> btn_hit;
    engine::Ref<engine::GameObject> scrOut;
    OverDisplay scoreText_list;

    void update() override;
    void onTriggerEnter(engine::GameObject& other) override;

    void GetReadyForNextBall();
    void GameOver();
    void ShowLeaderBoardUI();
    void ResetPlayer();

private:
    // Runs of this innings already sent to the side's board. The board adds up every score
    // it accepts, so an innings continued after a game over sends only the runs made since.
    // The component lives as long as the scene, and every new innings loads the scene.
    int teamRunsSubmitted_ = 0;
};

}  // namespace game
