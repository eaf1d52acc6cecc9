#pragma once
// How many entries of a personal board rank above a score, from the board's counts of entries
// per run total and per (run total, balls), summed once into running totals. A rank is then two
// binary searches instead of a sum over every run total above the player (hundreds of rows)
// and over every ball count of theirs (hundreds more on a large board).
//
// The counts of one run total's ball counts are read the first time a rank needs them, so a
// board with many distinct scores costs only what its readers ask about.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace leaderboard {

// (value, entries) rows of a count table, in any order.
using CountRows = std::vector<std::pair<std::int64_t, std::int64_t>>;

class BoardCounts {
 public:
  // per_runs: (run total, entries with that total).
  explicit BoardCounts(const CountRows& per_runs);

  // Entries with more runs, plus entries with as many runs in fewer balls. balls_of(runs):
  // the (balls, entries) rows of the entries with that run total, called when a rank first
  // needs them (should two threads ask at once, both read and the first answer is kept).
  std::int64_t better_than(std::int64_t runs, std::int64_t balls,
                           const std::function<CountRows(std::int64_t runs)>& balls_of);

 private:
  // Values ascending, with running totals of their entries.
  struct Totals {
    std::vector<std::int64_t> values;
    std::vector<std::int64_t> before;  // before[i]: entries of values[0..i); one more than values
    explicit Totals(CountRows rows);
    std::int64_t greater_than(std::int64_t value) const;
    std::int64_t less_than(std::int64_t value) const;
  };

  Totals runs_;
  std::mutex balls_mutex_;
  std::map<std::int64_t, Totals> balls_;  // per run total, filled as ranks ask
};

// The summed counts of the boards of one version of a store's boards, per (period, level),
// summed as reads first need them.
struct RankCache {
  explicit RankCache(std::int64_t of_version) : version(of_version) {}
  const std::int64_t version;
  std::mutex mutex;
  std::map<std::pair<std::int64_t, int>, std::shared_ptr<BoardCounts>> boards;
};

}  // namespace leaderboard
