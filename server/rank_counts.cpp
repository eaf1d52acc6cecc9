/*
 * Ranks a score by counting the entries that beat it: those with more runs, from prefix sums built
 * once, plus those with equal runs and fewer balls, whose sums better_than fetches through
 * balls_of on first need and keeps per runs value.
 */
#include "rank_counts.hpp"

#include <algorithm>

namespace leaderboard {

BoardCounts::Totals::Totals(CountRows rows) {
  std::sort(rows.begin(), rows.end());
  values.reserve(rows.size());
  before.reserve(rows.size() + 1);
  before.push_back(0);
  for (const auto& [value, entries] : rows) {
    values.push_back(value);
    before.push_back(before.back() + entries);
  }
}

// Rows (10,2), (20,3), (30,1) give before = 0, 2, 5, 6: above 20 lie 6 - 5 = 1 entries, and
// less_than(20) gives 2.
std::int64_t BoardCounts::Totals::greater_than(std::int64_t value) const {
  const auto first_greater = std::upper_bound(values.begin(), values.end(), value);
  return before.back() - before[static_cast<std::size_t>(first_greater - values.begin())];
}

std::int64_t BoardCounts::Totals::less_than(std::int64_t value) const {
  const auto first_not_less = std::lower_bound(values.begin(), values.end(), value);
  return before[static_cast<std::size_t>(first_not_less - values.begin())];
}

BoardCounts::BoardCounts(const CountRows& per_runs) : runs_(per_runs) {}

std::int64_t BoardCounts::better_than(std::int64_t runs, std::int64_t balls,
                                      const std::function<CountRows(std::int64_t runs)>& balls_of) {
  const auto more_runs = runs_.greater_than(runs);
  {
    std::lock_guard lock(balls_mutex_);
    const auto it = balls_.find(runs);
    if (it != balls_.end()) return more_runs + it->second.less_than(balls);
  }
  // Read without the lock, so other ranks of the board go on meanwhile.
  Totals read(balls_of(runs));
  // Two threads may both have read the same runs value; try_emplace keeps whichever came first,
  // and the later one is dropped.
  std::lock_guard lock(balls_mutex_);
  return more_runs + balls_.try_emplace(runs, std::move(read)).first->second.less_than(balls);
}

}  // namespace leaderboard
