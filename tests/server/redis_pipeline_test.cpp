// Identical shared reads of one batch go out once, and the one reply still comes after every
// command queued before each of them; the calls of a batched script that meet in one batch are
// one run of it (one per set of run arguments), each answered with its own part of the reply.

#include "redis_pipeline.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "store_fixture.hpp"

namespace server_test {
namespace {

using leaderboard::redis::Connection;
using leaderboard::redis::format_command;
using leaderboard::redis::Pipeline;
using leaderboard::redis::Reply;

long long calls_of(Connection& redis, const std::string& command) {
    const auto stats = redis.command({"INFO", "commandstats"});
    const std::string text(stats->str, stats->len);
    const auto field = "cmdstat_" + command + ":calls=";
    const auto at = text.find(field);
    return at == std::string::npos ? 0 : std::stoll(text.substr(at + field.size()));
}

long long get_calls(Connection& redis) { return calls_of(redis, "get"); }

TEST(RedisPipeline, IdenticalSharedReadsOfABatchGoOutOnceAndSeeTheWritesBeforeEach) {
    const RedisProcess redis;
    Connection operator_connection(redis.address());
    Pipeline pipeline(redis.address());

    // Redis holds the first batch, so everything below queues up as the next one.
    operator_connection.command({"CLIENT", "PAUSE", "1000"});
    std::counting_semaphore<16> answered{0};
    std::vector<std::string> seen(6);
    const auto keep = [&](std::size_t i) {
        return [&, i](Reply reply, std::exception_ptr error) {
            seen[i] = error ? "error" : reply->type == REDIS_REPLY_NIL ? "nil" : std::string(reply->str, reply->len);
            answered.release();
        };
    };
    pipeline.submit({"PING"}, [&](Reply, std::exception_ptr) { answered.release(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the PING is on the wire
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

// Each call adds its argument to its own counter and to the shared total; its answer is its
// counter, and the run's last element the total.
constexpr const char* counting_script = R"lua(
local out = {}
for i = 1, #ARGV do
  redis.call('INCRBY', KEYS[1], ARGV[i])
  out[i] = redis.call('INCRBY', KEYS[i + 1], ARGV[i])
end
out[#out + 1] = redis.call('GET', KEYS[1])
return out
)lua";

TEST(RedisPipeline, BatchedCallsOfABatchAreOneRunAndEachGetsItsOwnPartOfTheReply) {
    const RedisProcess redis;
    Connection operator_connection(redis.address());
    Pipeline pipeline(redis.address());
    const leaderboard::redis::BatchScript script(counting_script, sha1_hex(counting_script), {"total"});

    std::counting_semaphore<16> answered{0};
    std::vector<std::string> seen(8);
    const auto add = [&](std::size_t slot, const std::string& counter, const std::string& amount) {
        leaderboard::redis::BatchCall call;
        call.key(counter);
        call.arg(amount);
        pipeline.submit_batched(
            script, std::move(call), [&, slot](const Reply& whole, std::size_t index, std::exception_ptr error) {
                if (error || whole->type != REDIS_REPLY_ARRAY) {
                    seen[slot] = "error";
                } else {
                    const auto* own = whole->element[index];
                    const auto* total = whole->element[whole->elements - 1];
                    seen[slot] = std::to_string(own->integer) + "/" + std::string(total->str, total->len);
                }
                answered.release();
            });
    };
    // Redis does not know the script yet: the run goes again with its text.
    add(0, "a", "1");
    answered.acquire();
    EXPECT_EQ(seen[0], "1/1");

    // Redis holds the first batch, so the calls below meet in the next one; a read queued behind
    // the first of them sees what all of them wrote.
    const auto runs_before = calls_of(operator_connection, "evalsha");
    operator_connection.command({"CLIENT", "PAUSE", "1000"});
    pipeline.submit({"PING"}, [&](Reply, std::exception_ptr) { answered.release(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the PING is on the wire
    add(1, "a", "10");
    pipeline.submit({"GET", "total"}, [&](Reply reply, std::exception_ptr) {
        seen[4] = std::string(reply->str, reply->len);
        answered.release();
    });
    add(2, "b", "100");
    add(3, "a", "1000");
    for (int i = 0; i < 5; ++i) answered.acquire();
    EXPECT_EQ(seen[1], "11/1111");
    EXPECT_EQ(seen[2], "100/1111");
    EXPECT_EQ(seen[3], "1011/1111");
    EXPECT_EQ(seen[4], "1111");
    EXPECT_EQ(calls_of(operator_connection, "evalsha") - runs_before, 1);

    // A script Redis has forgotten is sent again.
    operator_connection.command({"SCRIPT", "FLUSH"});
    add(5, "b", "5");
    answered.acquire();
    EXPECT_EQ(seen[5], "105/1116");
}

// The run's first argument multiplies what each call adds; the calls' own arguments follow it.
// The run's key (after the shared one) counts the runs made with it.
constexpr const char* scaled_script = R"lua(
local out = {}
for i = 2, #ARGV do out[i - 1] = redis.call('INCRBY', KEYS[i + 1], ARGV[1] * ARGV[i]) end
redis.call('INCR', KEYS[2])
out[#out + 1] = ARGV[1] .. ' ' .. KEYS[2]
return out
)lua";

TEST(RedisPipeline, BatchedCallsWithDifferentRunKeysOrArgumentsAreRunsOfTheirOwn) {
    const RedisProcess redis;
    Connection operator_connection(redis.address());
    Pipeline pipeline(redis.address());
    const leaderboard::redis::BatchScript script(scaled_script, sha1_hex(scaled_script), {"unused"});
    operator_connection.command({"SCRIPT", "LOAD", scaled_script});

    std::counting_semaphore<8> answered{0};
    std::vector<std::string> seen(5);
    const auto add = [&](std::size_t slot, const std::string& tally, const std::string& counter,
                         const std::string& scale, const std::string& amount) {
        leaderboard::redis::BatchCall call;
        call.run_key(tally);
        call.key(counter);
        call.run_arg(scale);
        call.arg(amount);
        pipeline.submit_batched(script, std::move(call),
                                [&, slot](const Reply& whole, std::size_t index, std::exception_ptr error) {
                                    if (error || whole->type != REDIS_REPLY_ARRAY) {
                                        seen[slot] = "error";
                                    } else {
                                        const auto* run_seen = whole->element[whole->elements - 1];
                                        seen[slot] = std::to_string(whole->element[index]->integer) + " x" +
                                                     std::string(run_seen->str, run_seen->len);
                                    }
                                    answered.release();
                                });
    };
    // All five meet in one batch; two scales and two tallies make three runs, each call in its
    // own run's reply, each run where its first call stood (so the last call counts before the
    // third).
    operator_connection.command({"CLIENT", "PAUSE", "1000"});
    pipeline.submit({"PING"}, [&](Reply, std::exception_ptr) { answered.release(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the PING is on the wire
    add(0, "t1", "a", "2", "1");
    add(1, "t1", "b", "3", "1");
    add(2, "t2", "a", "2", "10");
    add(3, "t1", "b", "3", "10");
    add(4, "t1", "a", "2", "100");
    for (int i = 0; i < 6; ++i) answered.acquire();
    EXPECT_EQ(seen, (std::vector<std::string>{"2 x2 t1", "3 x3 t1", "222 x2 t2", "33 x3 t1", "202 x2 t1"}));
    EXPECT_EQ(calls_of(operator_connection, "evalsha"), 3);
    EXPECT_EQ(operator_connection.command({"GET", "t1"})->str, std::string("2"));
    EXPECT_EQ(operator_connection.command({"GET", "t2"})->str, std::string("1"));
}

TEST(RedisPipeline, SharedReadsAndBatchedCallsFailWithTheirBatchWhenRedisIsGone) {
    auto redis = std::make_unique<RedisProcess>();
    Pipeline pipeline(redis->address());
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
    const leaderboard::redis::BatchScript script(counting_script, sha1_hex(counting_script), {"total"});
    leaderboard::redis::BatchCall call;
    call.key("a");
    call.arg("1");
    pipeline.submit_batched(script, std::move(call), [&](const Reply&, std::size_t, std::exception_ptr error) {
        if (error) ++failures;
        answered.release();
    });
    for (int i = 0; i < 4; ++i) answered.acquire();
    EXPECT_EQ(failures, 4);
}

TEST(RedisPipeline, ATeamSubmissionAfterRedisForgotItsScriptsCountsOnceWithItsTotals) {
    const RedisProcess redis;
    const ServiceProcess service(without_limits({"--store", redis.store_spec()}));
    const Client client(service);
    const auto player = client.register_player("device-flushed", "flushed");
    ASSERT_TRUE(accepted(client.team_score(false, player, "5", "Delhi")));
    Connection operator_connection(redis.address());
    operator_connection.command({"SCRIPT", "FLUSH"});

    const auto again = client.team_score(false, player, "7", "Delhi");
    ASSERT_TRUE(accepted(again)) << again.body.dump();
    EXPECT_EQ(team_rows(again).at(0), (TeamRow{"Delhi", "12"}));
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "12"}));
}

}  // namespace
}  // namespace server_test
