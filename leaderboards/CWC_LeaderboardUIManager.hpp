#pragma once

#include "leaderboards/TeamLeaderboardScreen.hpp"

namespace game {

// The world-cup team board screen (18 rows); see TeamLeaderboardScreen.
class CWC_LeaderboardUIManager : public TeamLeaderboardScreen {
public:
    static engine::Ref<CWC_LeaderboardUIManager> Instance;
    static inline int totalRecords = 18;

    void awake() override;
    int rowCount() const override { return totalRecords; }
};

}  // namespace game
