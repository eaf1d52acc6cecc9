#pragma once

#include "leaderboards/TeamLeaderboardScreen.hpp"

namespace game {

// The league team board screen (8 rows); see TeamLeaderboardScreen.
class LeaderBoardUIManager : public TeamBoardScreen<LeaderBoardUIManager, 8> {};

}  // namespace game
