// Identical shared reads of one batch go out once, and the one reply still comes after every
// command queued before each of them; a team submission reads its totals that way.

#include "redis_pipeline.hpp"

#include <gtest/gtest.h>
#include <semaphore>
#include <string>
#include <vector>

#include "store_fixture.hpp"

namespace server_test {
namespace {

using leaderboard::redis::Connection;
using leaderboard::redis::format_command;
using leaderboard::redis::Pipeline;
using leaderboard::redis::Reply;

long long get_calls(Connection& redis) {
    const auto stats = redis.command({"INFO", "commandstats"});
    const std::string text(stats->str, stats->len);
    const auto at = text.find("cmdstat_get:calls=");
    return at == std::string::npos ? 0 : std::stoll(text.substr(at + 18));
}

TEST(RedisPipeline, IdenticalSharedReadsOfABatchGoOutOnceAndSeeTheWritesBeforeEach) {
    const RedisProcess redis;
    Connection operator_connection("127.0.0.1", redis.port());
    Pipeline pipeline("127.0.0.1", redis.port());

    // Redis holds the first batch, so everything below queues up as the next one.
    operator_connection.command({"CLIENT", "PAUSE", "300"});
    std::counting_semaphore<16> answered{0};
    std::vector<std::string> seen(6);
    const auto keep = [&](std::size_t i) {
        return [&, i](Reply reply, std::exception_ptr error) {
            seen[i] = error ? "error" : reply->type == REDIS_REPLY_NIL ? "nil" : std::string(reply->str, reply->len);
            answered.release();
        };
    };
    pipeline.submit({"PING"}, [&](Reply, std::exception_ptr) { answered.release(); });
    pipeline.submit({"SET", "runs", "1"}, [&](Reply, std::exception_ptr) { answered.release(); });
    pipeline.submit_shared_read(format_command({"GET", "runs"}), keep(0));
    pipeline.submit_shared_read(format_command({"GET", "other"}), keep(1));
    pipeline.submit({"INCR", "runs"}, [&](Reply, std::exception_ptr) { answered.release(); });
    pipeline.submit_shared_read(format_command({"GET", "runs"}), keep(2));
    pipeline.submit({"GET", "runs"}, keep(3));  // not shared: answered as it stands
    pipeline.submit({"INCR", "runs"}, [&](Reply, std::exception_ptr) { answered.release(); });
    pipeline.submit_shared_read(format_command({"GET", "runs"}), keep(4));
    pipeline.submit_shared_read(format_command({"GET", "other"}), keep(5));
    for (int i = 0; i < 10; ++i) answered.acquire();

    EXPECT_EQ(seen, (std::vector<std::string>{"3", "nil", "3", "2", "3", "nil"}));
    // Two shared reads went out (one per distinct read) and the plain one: three GETs.
    EXPECT_EQ(get_calls(operator_connection), 3);
}

TEST(RedisPipeline, SharedReadsFailWithTheirBatchWhenRedisIsGone) {
    auto redis = std::make_unique<RedisProcess>();
    Pipeline pipeline("127.0.0.1", redis->port());
    ASSERT_TRUE(pipeline.call({"PING"}));
    redis.reset();
    std::counting_semaphore<4> answered{0};
    int failures = 0;
    for (int i = 0; i < 3; ++i) {
        pipeline.submit_shared_read(format_command({"GET", "runs"}), [&](Reply, std::exception_ptr error) {
            if (error) ++failures;
            answered.release();
        });
    }
    for (int i = 0; i < 3; ++i) answered.acquire();
    EXPECT_EQ(failures, 3);
}

TEST(RedisPipeline, ATeamSubmissionAfterRedisForgotItsScriptsCountsOnceWithItsTotals) {
    const RedisProcess redis;
    const ServiceProcess service(without_limits({"--store", redis.store_spec()}));
    const Client client(service);
    const auto player = client.register_player("device-flushed", "flushed");
    ASSERT_TRUE(accepted(client.team_score(false, player, "5", "Delhi")));
    Connection operator_connection("127.0.0.1", redis.port());
    operator_connection.command({"SCRIPT", "FLUSH"});

    const auto again = client.team_score(false, player, "7", "Delhi");
    ASSERT_TRUE(accepted(again)) << again.body.dump();
    EXPECT_EQ(team_rows(again).at(0), (TeamRow{"Delhi", "12"}));
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "12"}));
}

}  // namespace
}  // namespace server_test
