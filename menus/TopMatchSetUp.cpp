#include "menus/TopMatchSetUp.hpp"

#include <cstdlib>
#include <string>

#include "engine/log.hpp"
#include "match/Singleton.hpp"

namespace game {

void TopMatchSetUp(Singleton& state, const HistoryData& row) {
    state.balls_left = row.remaining_balls;
    state.isThisTopMatch = true;
    state.isThisPractise = false;
    // Balls already bowled of the 120; the remainder keeps the sign of the dividend.
    int bowled = 120 - row.remaining_balls;
    state.noOfBalls = bowled % 6;
    state.noOfOvers = std::abs(bowled / 6);
    state.wicket_limit = 10;
    state.wickets = 10 - row.remaining_wickets;
    state.score = row.curr_score;
    state.target_score = row.target_score;
    // The player always bats for the second team of the row.
    state.selected_team = row.team2_id;
}

bool TopMatchSetUp(Singleton& state, int position) {
    if (position < 0 || position >= static_cast<int>(state.list.size())) {
        engine::log::error("top match " + std::to_string(position + 1) + " is not in the catalogue of " +
                           std::to_string(state.list.size()) + " matches");
        return false;
    }
    TopMatchSetUp(state, state.list[static_cast<std::size_t>(position)]);
    return true;
}

}  // namespace game
