#pragma once

#include <string>

namespace game {

// One row of the personal board. Every column reads "-" until it is filled.
struct PersonalLeaderBoardData {
    std::string rank = "-";
    std::string name = "-";
    std::string balls = "-";
    std::string runs = "-";

    friend bool operator==(const PersonalLeaderBoardData&, const PersonalLeaderBoardData&) = default;
};

}  // namespace game
