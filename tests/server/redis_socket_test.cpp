// A Redis reached by its Unix socket serves the whole store: the event loops' connections, the
// blocking ones of the operator tools, and the start-up checks. The Redis here listens on no TCP
// port at all, so anything that tried TCP would fail.

#include <gtest/gtest.h>

#include "redis_connection.hpp"
#include "store_fixture.hpp"

namespace server_test {
namespace {

TEST(RedisSocket, AStoreOnOneSocketRegistersScoresReadsBoardsAndTakesOperatorCommands) {
    const RedisProcess redis(RedisListens::on_unix_socket);
    ASSERT_EQ(redis.port(), 0);
    const auto spec = redis.store_spec();
    ASSERT_TRUE(spec.starts_with("redis://unix:/")) << spec;
    const ServiceProcess service(without_limits({"--store", spec}));
    const Client client(service);

    const auto batter = client.register_player("device-s1", "batter");
    const auto vandal = client.register_player("device-s2", "vandal");
    ASSERT_TRUE(accepted(client.team_score(false, batter, "12", "Pune")));
    const auto second = client.team_score(false, vandal, "30", "Pune");
    ASSERT_TRUE(accepted(second));
    EXPECT_EQ(team_rows(second).at(0), (TeamRow{"Pune", "42"}));  // the write's reply holds both
    ASSERT_TRUE(accepted(client.personal_score(batter, 40, 20, 3)));
    ASSERT_TRUE(accepted(client.personal_score(vandal, 90, 30, 3)));
    EXPECT_EQ(personal_rows(client.personal_boards(batter.id), "leaderboard", 3),
              (std::vector<PersonalRow>{{"vandal", "90", "30"}, {"batter", "40", "20"}}));
    EXPECT_EQ(own_position(client.personal_boards(batter.id), "leaderboard", 3).at("rank"), "2");

    // Operator tools work on connections of their own, through the same socket.
    const auto ban = run_service_to_exit({"admin", "--store", spec, "ban", vandal.id});
    ASSERT_EQ(ban.exit_code, 0) << ban.stderr_text;
    EXPECT_EQ(personal_rows(client.personal_boards(batter.id), "leaderboard", 3),
              (std::vector<PersonalRow>{{"batter", "40", "20"}}));
    const auto recompute = run_service_to_exit({"admin", "--store", spec, "recompute-teams"});
    ASSERT_EQ(recompute.exit_code, 0) << recompute.stderr_text;
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Pune", "12"}));

    // What the store wrote is in that Redis.
    leaderboard::redis::Connection raw(redis.address());
    const auto total = raw.command({"ZSCORE", "{lb}:team:league", "Pune"});
    EXPECT_EQ(std::string(total->str, total->len), "12");
}

}  // namespace
}  // namespace server_test
