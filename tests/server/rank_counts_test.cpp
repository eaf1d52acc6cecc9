// A board's summed rank counts: the entries above a score agree with counting the board entry
// by entry, and each run total's ball counts are read once.

#include "rank_counts.hpp"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace leaderboard {
namespace {

struct Board {
    std::vector<std::pair<std::int64_t, std::int64_t>> entries;  // runs, balls

    CountRows per_runs() const {
        std::map<std::int64_t, std::int64_t> counts;
        for (const auto& [runs, balls] : entries) ++counts[runs];
        return {counts.begin(), counts.end()};
    }
    CountRows balls_of(std::int64_t of_runs) const {
        std::map<std::int64_t, std::int64_t> counts;
        for (const auto& [runs, balls] : entries)
            if (runs == of_runs) ++counts[balls];
        return {counts.begin(), counts.end()};
    }
    std::int64_t better_than(std::int64_t runs, std::int64_t balls) const {
        std::int64_t better = 0;
        for (const auto& [r, b] : entries) better += r > runs || (r == runs && b < balls);
        return better;
    }
};

TEST(RankCounts, EntriesAboveAScoreAgreeWithCountingEntryByEntry) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> runs(0, 40), balls(1, 12);
    Board board;
    for (int i = 0; i < 2000; ++i) board.entries.emplace_back(runs(random), balls(random));
    BoardCounts counts(board.per_runs());
    std::map<std::int64_t, int> reads;
    const auto balls_of = [&](std::int64_t of_runs) {
        ++reads[of_runs];
        return board.balls_of(of_runs);
    };
    // Every score on the board, and scores between, below and above all of them.
    for (std::int64_t r = -1; r <= 42; ++r) {
        for (std::int64_t b = 0; b <= 13; ++b) {
            ASSERT_EQ(counts.better_than(r, b, balls_of), board.better_than(r, b)) << r << " runs, " << b << " balls";
        }
    }
    for (const auto& [of_runs, times] : reads) EXPECT_EQ(times, 1) << of_runs;
}

TEST(RankCounts, AnEmptyBoardOrAnUnknownRunTotalHasNoneAbove) {
    BoardCounts empty({});
    const auto none = [](std::int64_t) { return CountRows{}; };
    EXPECT_EQ(empty.better_than(10, 5, none), 0);

    // A run total with no entries of its own (as a read racing no write ever sees, but the
    // counts must still hold): only the greater totals count.
    BoardCounts sparse({{5, 2}, {9, 3}});
    EXPECT_EQ(sparse.better_than(7, 1, none), 3);
    EXPECT_EQ(sparse.better_than(9, 1, [](std::int64_t) { return CountRows{{4, 2}, {6, 1}}; }), 0);
    EXPECT_EQ(sparse.better_than(9, 7, none), 3);  // the ball counts of 9 were read already
}

}  // namespace
}  // namespace leaderboard
