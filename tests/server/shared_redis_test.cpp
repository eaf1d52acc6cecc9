// Several service processes on one Redis serve the same boards and honour each other's keys, and
// a Redis that drops its connections or stops answering costs the requests of that time only.

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "redis_connection.hpp"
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

// The service's connections to Redis are dropped (Redis restarted, a proxy timed them out): the
// next requests connect again and are counted once.
TEST(SharedRedis, RequestsAfterRedisDroppedTheConnectionsConnectAgain) {
    const RedisProcess redis;
    const ServiceProcess service(without_limits({"--store", redis.store_spec()}));
    const Client client(service);
    const auto player = client.register_player("device-dropped", "dropped");
    ASSERT_TRUE(accepted(client.team_score(false, player, "5", "Delhi")));
    leaderboard::redis::Connection operator_connection(redis.address());
    operator_connection.command({"CLIENT", "KILL", "TYPE", "normal", "SKIPME", "yes"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    for (const auto& score : {"7", "8"}) {
        const auto reply = client.team_score(false, player, score, "Delhi");
        ASSERT_TRUE(accepted(reply)) << reply.body.dump();
    }
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "20"}));
}

// Redis takes every connection but answers nothing past the command time-out: each request
// waiting for it is answered with the error (whether Redis still runs what it was sent is not
// known), and once Redis answers again so are the requests.
TEST(SharedRedis, ARedisThatStopsAnsweringFailsTheWaitingRequestsAfterTheTimeOut) {
    const RedisProcess redis;
    const ServiceProcess service(without_limits({"--store", redis.store_spec(), "--threads", "1"}));
    const Client client(service);
    const auto player = client.register_player("device-paused", "paused");
    leaderboard::redis::Connection operator_connection(redis.address());
    operator_connection.command({"CLIENT", "PAUSE", "6500"});

    const auto started = std::chrono::steady_clock::now();
    const auto waited = client.team_score(false, player, "5", "Delhi");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(waited.status, 503);
    EXPECT_GE(took, std::chrono::seconds(4));
    EXPECT_LT(took, std::chrono::seconds(6));

    std::this_thread::sleep_for(std::chrono::seconds(2));  // the pause is over
    const auto after = client.team_score(false, player, "7", "Delhi");
    EXPECT_TRUE(accepted(after)) << after.body.dump();
}

}  // namespace
}  // namespace server_test
