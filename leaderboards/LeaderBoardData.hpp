#pragma once

#include <string>

namespace game {

// One row of a team board: the team as the service spells it (the flag is looked up by
// that name) and the score the service credits to it. Both empty when new.
struct LeaderBoardData {
    std::string teamScore;
    std::string teamFlagName;

    friend bool operator==(const LeaderBoardData&, const LeaderBoardData&) = default;
};

}  // namespace game
