#pragma once

// The game state: the one object that lives for the whole run and carries the chosen
// mode, side and top match, the running innings, the delivery and shot flags, the run
// counter towards the next coin and the match catalogue across scene loads.
// Every component reads and writes it through Singleton::instance.

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "match/HistoryData.hpp"

namespace game {

class Singleton : public engine::Component {
public:
    // Null until the first game state is created (and again once it is gone).
    static engine::Ref<Singleton> instance;
    // True until the menu controller has started once.
    static bool isFirstTime;

    bool startBall = false;
    bool shotMoving = false;
    bool scoopShot = false;
    bool plateShot = false;
    bool type1 = false;
    bool type2 = false;
    bool type3 = false;
    bool type4 = false;
    bool firstTimeDone = false;
    int shot_score = 0;
    int shot_point = 0;
    int currMatchId = 0;
    int score = 0;
    int currWicket_score = 0;
    int target_score = 0;
    int noOfOvers = 0;
    int noOfBalls = 0;
    int balls_left = 0;
    int wickets = 0;
    int wicket_limit = 0;
    int selected_team = 0;
    int coins_counter = 0;
    bool count_score = false;
    bool game_over = false;
    bool isThisTopMatch = false;
    bool isThisPractise = false;
    bool player_loaded = false;
    std::string curr_teamName;
    std::vector<std::string> score_list;
    bool hit = false;
    bool plate_shot = false;
    bool scoop_shot = false;
    bool helicopter_shot = false;
    std::vector<HistoryData> list;
    engine::Ref<engine::GameObject> userNamePanel;
    bool isCWC = false;

    void awake() override;
    void onDestroy() override;

    // No delivery, flight or shot from before: every game starts from here, so nothing a
    // game left behind (a requested ball, a struck ball in flight, a pending swing) can
    // reach the next one.
    void ClearDelivery();
    // The innings counters back to their start: no runs, balls, overs or wickets, not
    // over, no scores listed.
    void ResetInnings();

private:
    void OnSceneLoaded(const std::string& sceneName);

    int sceneListener_ = 0;
};

}  // namespace game
