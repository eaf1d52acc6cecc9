#pragma once

// Reading the boards out of the service's replies.

#include <array>
#include <optional>
#include <vector>

#include "leaderboards/LeaderBoardData.hpp"
#include "leaderboards/PersonalLeaderBoardData.hpp"
#include "platform/json.hpp"

namespace game {

// Exactly `count` rows from "data" -> "leaderboard" of a team reply: row i from entry i
// ("Team", "Score"); an entry that is missing gives two empty texts, entries after the
// first `count` are ignored.
std::vector<LeaderBoardData> teamBoardRows(const platform::JsonReader& reply, int count);

// The six personal boards of a reply's "data", in the order daily level 1, 3, 5, then
// all-time level 1, 3, 5.
struct PersonalBoards {
    static constexpr std::size_t kBoards = 6;
    // A list that is null, missing or not an array is not there: the screen keeps its own.
    std::array<std::optional<std::vector<PersonalLeaderBoardData>>, kBoards> lists;
    // The player's own entry; the placeholder own row when it is null, missing or no object.
    std::array<PersonalLeaderBoardData, kBoards> own;
};
PersonalBoards personalBoards(const platform::JsonReader& data, const PersonalLeaderBoardData& placeholderOwn);

}  // namespace game
