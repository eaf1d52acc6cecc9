#pragma once

#include "leaderboards/TeamLeaderboardScreen.hpp"

namespace game {

// The world-cup team board screen (18 rows); see TeamLeaderboardScreen.
class CWC_LeaderboardUIManager : public TeamBoardScreen<CWC_LeaderboardUIManager, 18> {};

}  // namespace game
