/*
 * Turns one catalogue row into the state of a chase already under way. The position is checked
 * before the first write, so a refusal leaves no half-loaded match.
 */
#include "match/TopMatchSetUp.hpp"

#include <cstdlib>

#include "engine/log.hpp"
#include "match/Singleton.hpp"

namespace game {

bool TopMatchSetUp(Singleton& s, int position) {
    if (position < 0 || position >= static_cast<int>(s.list.size())) {
        engine::log::error("top match " + std::to_string(position + 1) + " is not in the catalogue (" +
                           std::to_string(s.list.size()) + " rows)");
        return false;
    }
    const HistoryData& row = s.list[static_cast<std::size_t>(position)];
    s.balls_left = row.remaining_balls;
    s.isThisTopMatch = true;
    s.isThisPractise = false;
    // With 75 balls remaining, 45 are bowled: 45 / 6 gives 7 overs and 45 % 6 gives 3 balls.
    int bowled = 120 - row.remaining_balls;  // of a 20-over innings
    s.noOfBalls = bowled % 6;
    s.noOfOvers = std::abs(bowled / 6);
    s.wicket_limit = 10;
    s.wickets = 10 - row.remaining_wickets;
    s.score = row.curr_score;
    s.target_score = row.target_score;
    s.selected_team = row.team2_id;
    return true;
}

}  // namespace game
