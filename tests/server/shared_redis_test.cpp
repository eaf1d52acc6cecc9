// Several service processes on one Redis serve the same boards and honour each other's keys.

#include <gtest/gtest.h>

#include "store_fixture.hpp"

namespace server_test {
namespace {

TEST(SharedRedis, TwoProcessesAgreeOnPlayersBoardsAndKeys) {
    const RedisProcess redis;
    const auto args = without_limits({"--store", redis.store_spec()});
    const ServiceProcess first(args);
    const ServiceProcess second(args);
    const Client one(first);
    const Client two(second);

    const auto player = one.register_player("device-1", "shared");
    ASSERT_TRUE(accepted(two.team_score(false, player, "25", "Pune")));
    ASSERT_TRUE(accepted(one.team_score(false, player, "5", "Pune")));
    ASSERT_TRUE(accepted(two.personal_score(player, 60, 30, 5)));
    EXPECT_EQ(team_rows(one.team_board(false)), team_rows(two.team_board(false)));
    EXPECT_EQ(team_rows(one.team_board(false))[0], (TeamRow{"Pune", "30"}));
    EXPECT_EQ(one.personal_boards(player.id).body, two.personal_boards(player.id).body);
    EXPECT_EQ(own_position(one.personal_boards(player.id), "leaderboard", 5).at("highscore"), "60");

    // Re-registered through the second process: the first has the old key cached and must not
    // refuse the new one; the old one still signs until three newer keys have been issued.
    const auto renewed = two.register_player("device-1", "renamed");
    EXPECT_EQ(renewed.id, player.id);
    ASSERT_TRUE(accepted(one.team_score(false, renewed, "1", "Pune")));
    for (int i = 0; i < 2; ++i) two.register_player("device-1", "renamed");
    EXPECT_FALSE(accepted(one.team_score(false, player, "100", "Pune")));
    EXPECT_EQ(team_rows(two.team_board(false))[0], (TeamRow{"Pune", "31"}));
    EXPECT_EQ(personal_rows(one.personal_boards(""), "leaderboard", 5),
              (std::vector<PersonalRow>{{"renamed", "60", "30"}}));
}

}  // namespace
}  // namespace server_test

namespace server_test {
namespace {

TEST(SharedRedis, RequestsFailCleanlyWhileRedisIsGone) {
    auto redis = std::make_unique<RedisProcess>();
    const ServiceProcess service(without_limits({"--store", redis->store_spec()}));
    const Client client(service);
    const auto player = client.register_player("device-1", "ppp");
    redis.reset();
    for (const auto& reply : {client.team_score(false, player, "5", "Delhi"), client.personal_boards(player.id),
                              service.post("/register", nlohmann::json{{"uid", "device-2"}, {"pName", "qqq"}})}) {
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.body.value("result", true), false);
    }
    httplib::Client http("127.0.0.1", service.port());
    const auto health = http.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

}  // namespace
}  // namespace server_test
