// A request waiting for the store leaves its event loop free: with one loop, other requests are
// answered while a submission waits for a Redis that has stopped answering for a while; and the
// submissions a loop takes while one batch is with Redis go out together as the next.

#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <string>
#include <thread>
#include <vector>

#include "redis_connection.hpp"
#include "store_fixture.hpp"

namespace server_test {
namespace {

using Clock = std::chrono::steady_clock;

TEST(EventLoop, ASubmissionWaitingForTheStoreHoldsUpNoOtherRequest) {
    const RedisProcess redis;
    const ServiceProcess service(without_limits({"--store", redis.store_spec(), "--threads", "1"}));
    const Client client(service);
    const auto player = client.register_player("device-waiting", "waiter");

    // Redis holds every command for two seconds: the submission's script waits in Redis.
    leaderboard::redis::Connection operator_connection("127.0.0.1", redis.port());
    operator_connection.command({"CLIENT", "PAUSE", "2000"});
    Clock::time_point submitted_at;
    HttpReply submission;
    std::thread submitter([&] {
        submission = client.team_score(false, player, "12", "Delhi");
        submitted_at = Clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the submission is with Redis

    httplib::Client http("127.0.0.1", service.port());
    const auto health = http.Get("/health");
    const auto feed = http.Get("/feed");
    const auto answered_at = Clock::now();
    submitter.join();

    ASSERT_TRUE(health && feed);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(feed->status, 200);
    EXPECT_LT(answered_at, submitted_at) << "the loop waited for the store before answering";
    EXPECT_TRUE(accepted(submission)) << submission.body.dump();
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "12"}));
}

long long script_runs(leaderboard::redis::Connection& redis) {
    const auto stats = redis.command({"INFO", "commandstats"});
    const std::string text(stats->str, stats->len);
    long long runs = 0;
    for (const std::string field : {"cmdstat_evalsha:calls=", "cmdstat_eval:calls="}) {
        const auto at = text.find(field);
        if (at != std::string::npos) runs += std::stoll(text.substr(at + field.size()));
    }
    return runs;
}

TEST(EventLoop, SubmissionsThatMeetWhileABatchIsWithRedisAreOneScriptRun) {
    const RedisProcess redis;
    const ServiceProcess service(without_limits({"--store", redis.store_spec(), "--threads", "1"}));
    const Client client(service);
    std::vector<Player> players;
    for (int i = 0; i < 8; ++i)
        players.push_back(client.register_player("device-batch-" + std::to_string(i), "batcher"));
    ASSERT_TRUE(accepted(client.team_score(false, players[0], "1", "Delhi")));  // Redis knows the script

    leaderboard::redis::Connection operator_connection("127.0.0.1", redis.port());
    const auto runs_before = script_runs(operator_connection);
    operator_connection.command({"CLIENT", "PAUSE", "800"});
    std::vector<HttpReply> replies(players.size());
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < players.size(); ++i) {
        senders.emplace_back([&, i] { replies[i] = client.team_score(false, players[i], "2", "Delhi"); });
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the first is on the wire
    }
    for (auto& sender : senders) sender.join();

    for (const auto& reply : replies) EXPECT_TRUE(accepted(reply)) << reply.body.dump();
    // The first alone, the seven that came while it waited together: two runs.
    EXPECT_EQ(script_runs(operator_connection) - runs_before, 2);
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "17"}));
}

}  // namespace
}  // namespace server_test
