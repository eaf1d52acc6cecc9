// A request waiting for the store leaves its event loop free: with one loop, other requests are
// answered while a submission waits for a Redis that has stopped answering for a while; and the
// submissions (or board reads) a loop takes while one batch is with Redis go out together as the
// next, each still answered for itself.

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
    leaderboard::redis::Connection operator_connection(redis.address());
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

    leaderboard::redis::Connection operator_connection(redis.address());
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

// Board reads of different players, and of either side of midnight, that meet in one batch each
// show their own day's board and the caller's own entry on it.
TEST(EventLoop, BoardReadsThatMeetInOneRunEachGetTheirOwnBoards) {
    constexpr long long midnight = 1798070400;  // 2026-12-24T00:00:00Z
    const RedisProcess redis;
    const TempDir dir;
    const auto clock = dir.path() / "clock";
    set_clock(clock, midnight - 86400 - 10);
    const ServiceProcess service(
        without_limits({"--store", redis.store_spec(), "--threads", "1", "--clock-file", clock.string()}));
    const Client client(service);
    const auto early = client.register_player("device-early", "early");
    const auto second = client.register_player("device-second", "second");
    const auto late = client.register_player("device-late", "late");
    const auto idle = client.register_player("device-idle", "idle");
    // Redis learns the script, and the service caches the top entries of a day no read below is
    // of, so the reads below all ask for the top entries too.
    ASSERT_EQ(client.personal_boards(idle.id).status, 200);
    set_clock(clock, midnight - 10);
    ASSERT_TRUE(accepted(client.personal_score(early, 40, 20, 1)));
    ASSERT_TRUE(accepted(client.personal_score(second, 30, 20, 1)));
    set_clock(clock, midnight + 10);
    ASSERT_TRUE(accepted(client.personal_score(late, 50, 20, 1)));
    ASSERT_TRUE(accepted(client.personal_score(early, 10, 20, 1)));
    set_clock(clock, midnight - 10);

    // Each read: who, on which side of midnight, and the caller's own entries it must show
    // (daily runs and rank, all-time rank; "" for none).
    struct Read {
        const Player* player;
        bool after_midnight;
        std::string daily_runs, daily_rank, all_time_rank;
        HttpReply reply;
    };
    std::vector<Read> reads{{&second, false, "30", "2", "3", {}}, {&early, false, "40", "1", "2", {}},
                            {&idle, false, "", "", "", {}},       {&early, true, "10", "2", "2", {}},
                            {&late, true, "50", "1", "1", {}},    {&second, true, "", "", "3", {}}};
    leaderboard::redis::Connection operator_connection(redis.address());
    const auto runs_before = script_runs(operator_connection);
    operator_connection.command({"CLIENT", "PAUSE", "800"});
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (i > 0 && reads[i].after_midnight != reads[i - 1].after_midnight) set_clock(clock, midnight + 10);
        readers.emplace_back([&, i] { reads[i].reply = client.personal_boards(reads[i].player->id); });
        // the first goes on the wire alone; each read takes the day of the clock when it came
        std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 200 : 60));
    }
    for (auto& reader : readers) reader.join();
    // The first alone, then the four that came while it waited as one run a day.
    EXPECT_EQ(script_runs(operator_connection) - runs_before, 3);

    const std::vector<PersonalRow> before{{"early", "40", "20"}, {"second", "30", "20"}};
    const std::vector<PersonalRow> after{{"late", "50", "20"}, {"early", "10", "20"}};
    const std::vector<PersonalRow> all_time{{"late", "50", "20"}, {"early", "40", "20"}, {"second", "30", "20"}};
    for (const auto& read : reads) {
        SCOPED_TRACE(read.player->id + (read.after_midnight ? " after midnight" : " before midnight"));
        const auto& reply = read.reply;
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        EXPECT_EQ(personal_rows(reply, "leaderboardDaily", 1), read.after_midnight ? after : before);
        EXPECT_EQ(personal_rows(reply, "leaderboard", 1), all_time);
        const auto& daily = own_position(reply, "leaderboardDaily", 1);
        if (read.daily_runs.empty()) {
            EXPECT_TRUE(daily.is_null()) << daily.dump();
        } else {
            EXPECT_EQ(daily.value("name", ""), read.player->name);
            EXPECT_EQ(daily.value("highscore", ""), read.daily_runs);
            EXPECT_EQ(daily.value("rank", ""), read.daily_rank);
        }
        const auto& ever = own_position(reply, "leaderboard", 1);
        if (read.all_time_rank.empty()) {
            EXPECT_TRUE(ever.is_null()) << ever.dump();
        } else {
            EXPECT_EQ(ever.value("rank", ""), read.all_time_rank);
        }
    }
}

}  // namespace
}  // namespace server_test
