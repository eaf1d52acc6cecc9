/*
 * Folds the other shards' answers into the home shard's: their top entries are pooled and sorted
 * by ranks_above, then cut to the wanted length, and their counts are added to the player's rank.
 * The cut comes last, since an entry of any shard may belong in the merged top.
 */
#include "personal_boards_merge.hpp"

#include <algorithm>

namespace leaderboard {

bool ranks_above(const PersonalEntry& a, const PersonalEntry& b) {
  if (a.runs != b.runs) return a.runs > b.runs;
  if (a.balls != b.balls) return a.balls < b.balls;
  // Record orders are digits of one width; a longer one is a larger number.
  if (a.order.size() != b.order.size()) return a.order.size() > b.order.size();
  return a.order > b.order;
}

namespace {

void merge_list(std::vector<PersonalBoard>& into, const std::vector<PersonalBoard>& other) {
  if (other.size() != into.size()) throw StoreError("a shard answered for other boards");
  for (std::size_t b = 0; b < into.size(); ++b) {
    into[b].top.insert(into[b].top.end(), other[b].top.begin(), other[b].top.end());
    // Ranked 3 at home with 2 and 0 entries above it elsewhere, the player ends up at 5; without
    // an entry at home there is nothing to add to.
    if (into[b].own && other[b].own) into[b].own->rank += other[b].own->rank;
  }
}

void keep_best(std::vector<PersonalBoard>& boards, std::size_t top) {
  for (auto& board : boards) {
    std::stable_sort(board.top.begin(), board.top.end(), ranks_above);
    if (board.top.size() > top) board.top.resize(top);
  }
}

}  // namespace

PersonalBoards merge_personal_boards(PersonalBoards home, const std::vector<PersonalBoards>& others,
                                     int top) {
  for (const auto& other : others) {
    merge_list(home.daily, other.daily);
    merge_list(home.all_time, other.all_time);
  }
  const auto keep = static_cast<std::size_t>(std::max(top, 0));
  keep_best(home.daily, keep);
  keep_best(home.all_time, keep);
  return home;
}

}  // namespace leaderboard
