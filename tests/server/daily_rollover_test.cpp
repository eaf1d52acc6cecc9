// The daily boards start empty at UTC midnight of the service's clock; all-time boards carry on.

#include <gtest/gtest.h>

#include "store_fixture.hpp"

namespace server_test {
namespace {

using DailyRollover = StoreTest;

// The service takes its time from a file that the test rewrites, so one running process crosses
// midnight without a real wait. The boards are read at the last second of the day, at midnight
// itself, and after two scores on the new day.
TEST_P(DailyRollover, TheDailyBoardRollsOverAtUtcMidnight) {
    constexpr long long midnight = 1798070400;  // 2026-12-24T00:00:00Z
    const auto clock = dir_.path() / "clock";
    set_clock(clock, midnight - 2);
    const auto service = start({"--clock-file", clock.string()});
    const Client client(*service);
    const auto late = client.register_player("device-late", "late");
    const auto early = client.register_player("device-early", "early");

    ASSERT_TRUE(accepted(client.personal_score(late, 80, 40, 1)));
    // One second before midnight still belongs to the old day, so the score must be on the daily
    // board here.
    set_clock(clock, midnight - 1);
    auto boards = client.personal_boards(late.id);
    EXPECT_EQ(personal_rows(boards, "leaderboardDaily", 1), (std::vector<PersonalRow>{{"late", "80", "40"}}));
    EXPECT_EQ(own_position(boards, "leaderboardDaily", 1).at("rank"), "1");

    // Midnight itself is the new day's first second. Nothing is written before this read, so the
    // clock alone must empty the daily board.
    set_clock(clock, midnight);
    boards = client.personal_boards(late.id);
    EXPECT_TRUE(personal_rows(boards, "leaderboardDaily", 1).empty());
    EXPECT_TRUE(own_position(boards, "leaderboardDaily", 1).is_null());
    EXPECT_EQ(personal_rows(boards, "leaderboard", 1), (std::vector<PersonalRow>{{"late", "80", "40"}}));

    // A lower score is the new day's best, though not the all-time one.
    ASSERT_TRUE(accepted(client.personal_score(early, 30, 20, 1)));
    // Late's 10 ranks second to early's 30 today, while the earlier 80 still leads all time.
    ASSERT_TRUE(accepted(client.personal_score(late, 10, 20, 1)));
    boards = client.personal_boards(late.id);
    EXPECT_EQ(personal_rows(boards, "leaderboardDaily", 1),
              (std::vector<PersonalRow>{{"early", "30", "20"}, {"late", "10", "20"}}));
    EXPECT_EQ(own_position(boards, "leaderboardDaily", 1).at("rank"), "2");
    EXPECT_EQ(personal_rows(boards, "leaderboard", 1),
              (std::vector<PersonalRow>{{"late", "80", "40"}, {"early", "30", "20"}}));
    EXPECT_EQ(own_position(boards, "leaderboard", 1).at("rank"), "1");
}

RUN_ON_EVERY_STORE(DailyRollover);

}  // namespace
}  // namespace server_test
