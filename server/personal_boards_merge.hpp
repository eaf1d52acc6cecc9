#pragma once
// A personal board read on a store split into shards: the player's own shard answers with its
// top entries and the player's entries ranked inside it; every other shard with its top entries
// and how many of its entries rank above the player's. Merged, they are the board of the whole
// store.

#include <vector>

#include "store.hpp"

namespace leaderboard {

// True when a ranks above b: more runs, then fewer balls, then recorded earlier (a larger
// record order; an empty one, from a store that keeps none, ranks last among equals).
bool ranks_above(const PersonalEntry& a, const PersonalEntry& b);

// home: the player's shard's answer; others: the other shards' (boards in the same order).
// Each board keeps the best top entries of all, and the player's rank counts every shard.
PersonalBoards merge_personal_boards(PersonalBoards home, const std::vector<PersonalBoards>& others,
                                     int top);

}  // namespace leaderboard
