#pragma once

#include <string>

namespace game {

// One row of the match catalogue: a ready-made run chase joined part-way through a
// 20-over innings. Row k of Singleton::list holds matchId k + 1.
struct HistoryData {
    int matchId = 0;
    int team1_id = 0;  // fielding side (team number)
    int team2_id = 0;  // batting side (team number)
    int target_score = 0;
    int curr_score = 0;
    int remaining_balls = 0;
    int remaining_wickets = 0;
    int lock_status = 0;  // 1 playable, 0 locked; other values show as locked
    int flag = 0;         // 1-based picture index on the top-match list
    std::string details;
    std::string date;
    std::string ground;
    std::string result;
};

}  // namespace game
