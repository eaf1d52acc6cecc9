#pragma once

#include "leaderboards/TeamLeaderboardScreen.hpp"

namespace game {

// The league team board screen (8 rows); see TeamLeaderboardScreen.
class LeaderBoardUIManager : public TeamLeaderboardScreen {
public:
    static engine::Ref<LeaderBoardUIManager> Instance;
    static inline int totalRecords = 8;

    void awake() override;
    int rowCount() const override { return totalRecords; }
};

}  // namespace game
