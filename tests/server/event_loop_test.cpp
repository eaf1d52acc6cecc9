// A request waiting for the store leaves its event loop free: with one loop, other requests are
// answered while a submission waits for a Redis that has stopped answering for a while.

#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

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

}  // namespace
}  // namespace server_test
