// Two services on one Redis whose clocks straddle midnight: each shows the caller's own daily
// entry of its own day, though the other has meanwhile written the caller's best of another day.

#include <gtest/gtest.h>

#include "store_fixture.hpp"

namespace server_test {
namespace {

TEST(RedisBoards, AServiceWhoseClockIsBehindStillShowsTheCallersEntryOfItsDay) {
    constexpr long long midnight = 1798070400;  // 2026-12-24T00:00:00Z
    const RedisProcess redis;
    const TempDir dir;
    const auto behind = dir.path() / "behind", ahead = dir.path() / "ahead";
    set_clock(behind, midnight - 1);
    set_clock(ahead, midnight + 1);
    const ServiceProcess late(without_limits({"--store", redis.store_spec(), "--clock-file", behind.string()}));
    const ServiceProcess early(without_limits({"--store", redis.store_spec(), "--clock-file", ahead.string()}));
    const Client on_late(late), on_early(early);
    const auto player = on_late.register_player("device-straddle", "straddle");

    ASSERT_TRUE(accepted(on_late.personal_score(player, 40, 20, 1)));
    ASSERT_TRUE(accepted(on_early.personal_score(player, 10, 20, 1)));  // the next day's best

    const auto before_midnight = on_late.personal_boards(player.id);
    EXPECT_EQ(own_position(before_midnight, "leaderboardDaily", 1).value("highscore", ""), "40");
    EXPECT_EQ(own_position(before_midnight, "leaderboardDaily", 1).value("rank", ""), "1");
    const auto after_midnight = on_early.personal_boards(player.id);
    EXPECT_EQ(own_position(after_midnight, "leaderboardDaily", 1).value("highscore", ""), "10");
    EXPECT_EQ(own_position(after_midnight, "leaderboard", 1).value("highscore", ""), "40");
}

}  // namespace
}  // namespace server_test
