// Retries that change nothing, the daily caps, and the operator's tools on the audit record.

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "store_fixture.hpp"

namespace server_test {
namespace {

using nlohmann::ordered_json;

using Integrity = StoreTest;

std::string team_body(const Player& p, const std::string& score, const std::string& team) {
    return ordered_json{
        {"dId", p.id}, {"hash", sha1_hex(score + p.key)}, {"score", score}, {"pName", p.name}, {"tName", team}}
        .dump();
}

std::string personal_body(const Player& p, int runs, int balls, int level) {
    const auto score = std::to_string(runs);
    return ordered_json{{"dId", p.id},    {"hash", sha1_hex(score + p.key)}, {"pName", p.name},
                        {"score", score}, {"ball", std::to_string(balls)},   {"level", std::to_string(level)},
                        {"daily", "1"}}
        .dump();
}

HttpReply post_through(int port, const std::string& path, const std::string& body, const std::string& unq) {
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(20);
    const auto result = http.Post((path + "?unq=" + unq).c_str(), body, "application/json");
    HttpReply reply;
    if (!result) return reply;
    reply.status = result->status;
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    return reply;
}

TEST_P(Integrity, ARequestRepeatedAfterItsReplyWasLostIsAnsweredAsTheFirstAndCountsOnce) {
    const auto service = start();
    const Client client(*service);
    const auto player = client.register_player("device-1", "batter");
    const ReplyDroppingProxy proxy(service->port());
    const std::string stamp = "202612231015001234";

    // The first attempt reaches the service, but its reply is lost; the game's HTTP client sends it again.
    EXPECT_EQ(post_through(proxy.port(), "/update_score", team_body(player, "5", "Mumbai"), stamp).status, 0);
    ASSERT_EQ(proxy.replies_dropped(), 1);
    for (int retry = 0; retry < 3; ++retry) {
        const auto again = service->post_with_unq("/update_score", team_body(player, "5", "Mumbai"), stamp);
        ASSERT_TRUE(accepted(again));
        EXPECT_EQ(team_rows(again).at(0), (TeamRow{"Mumbai", "5"}));
    }
    // The same stamp on another path is another request; a new stamp is a new innings.
    ASSERT_TRUE(accepted(service->post_with_unq("/update_score_cwc", team_body(player, "5", "India"), stamp)));
    ASSERT_TRUE(accepted(service->post_with_unq("/update_score", team_body(player, "5", "Mumbai"), stamp + "1")));
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Mumbai", "10"}));
    EXPECT_EQ(team_rows(client.team_board(true)).at(0), (TeamRow{"India", "5"}));

    // A personal retry gets the first reply's flags back, though the best is already recorded.
    EXPECT_EQ(post_through(proxy.port(), "/update_score_personal", personal_body(player, 40, 30, 1), stamp).status, 0);
    const auto retried = service->post_with_unq("/update_score_personal", personal_body(player, 40, 30, 1), stamp);
    ASSERT_TRUE(accepted(retried));
    EXPECT_EQ(retried.body.at("data").at("dailyBest"), true);
    EXPECT_EQ(retried.body.at("data").at("allTimeBest"), true);
    const auto fresh = service->post_with_unq("/update_score_personal", personal_body(player, 40, 30, 1), stamp + "2");
    EXPECT_EQ(fresh.body.at("data").at("allTimeBest"), false);
}

TEST_P(Integrity, DailyCapsStopOnePlayerOrAddressFromFloodingTheBoards) {
    const auto service = start({"--team-daily-count", "3", "--team-daily-runs", "100", "--registrations-per-address",
                                "3", "--reregistrations-per-device", "2"});
    const Client client(*service);
    const auto a = client.register_player("device-a", "first");
    const auto b = client.register_player("device-b", "second");

    ASSERT_TRUE(accepted(client.team_score(false, a, "60", "Delhi")));
    const auto over_runs = client.team_score(false, a, "41", "Delhi");
    EXPECT_FALSE(accepted(over_runs));
    EXPECT_EQ(over_runs.body.value("message", ""), "too many team runs from this player today");
    ASSERT_TRUE(accepted(client.team_score(true, a, "40", "India")));  // both boards count together
    ASSERT_TRUE(accepted(client.team_score(false, a, "0", "Delhi")));
    const auto over_count = client.team_score(false, a, "0", "Delhi");
    EXPECT_EQ(over_count.body.value("message", ""), "too many team scores from this player today");
    // A first contribution of the day past the runs cap is refused and counts nothing.
    const auto too_big = client.team_score(false, b, "101", "Delhi");
    EXPECT_EQ(too_big.body.value("message", ""), "too many team runs from this player today");
    EXPECT_TRUE(accepted(client.team_score(false, b, "10", "Delhi")));  // another player's own allowance
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "70"}));

    // Three new players from this address today, and then no more; a known device may come
    // back twice a day for a new key.
    client.register_player("device-c", "third");
    const auto fourth = service->post("/register", nlohmann::json{{"uid", "device-d"}, {"pName", "fourth"}});
    EXPECT_EQ(fourth.body.value("message", ""), "too many new players from this address today");
    client.register_player("device-a", "first");
    client.register_player("device-a", "first again");
    const auto third_time = service->post("/register", nlohmann::json{{"uid", "device-a"}, {"pName", "first"}});
    EXPECT_EQ(third_time.body.value("message", ""), "this device has registered too often today");
}

struct AdminRun {
    int exit_code;
    std::string output;
};

TEST_P(Integrity, AnOperatorCanFindBanAndUndoAVandal) {
    const auto service = start();
    const Client client(*service);
    const auto honest = client.register_player("device-h", "honest");
    const auto vandal = client.register_player("device-v", "vandal");
    ASSERT_TRUE(accepted(client.team_score(false, honest, "30", "Pune")));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(accepted(client.team_score(false, vandal, "2000", "Delhi")));
    ASSERT_TRUE(accepted(client.team_score(true, vandal, "100", "Kenya")));
    ASSERT_TRUE(accepted(client.personal_score(vandal, 400, 100, 1)));
    ASSERT_TRUE(accepted(client.personal_score(honest, 50, 30, 1)));
    EXPECT_FALSE(accepted(client.personal_score(vandal, 700, 100, 1)));  // over 6 a ball: refused, and audited
    ASSERT_EQ(personal_rows(client.personal_boards(""), "leaderboard", 1).at(1).name, "honest");
    client.register_player("device-h", "honest renamed");  // shows in the history, and on a board already read
    EXPECT_EQ(personal_rows(client.personal_boards(""), "leaderboard", 1).at(1).name, "honest renamed");
    // The honest player's own rank follows every change the operator makes from another process,
    // on the first read after it and on the reads that follow (which a store may answer from
    // counts it kept).
    const auto honest_rank = [&] {
        return own_position(client.personal_boards(honest.id), "leaderboard", 1).at("rank").get<std::string>();
    };
    const auto ranks_read_thrice = [&] { return honest_rank() + honest_rank() + honest_rank(); };
    EXPECT_EQ(ranks_read_thrice(), "222");

    const auto admin = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"admin", "--store", store_spec()});
        const auto result = run_service_to_exit(args);
        return AdminRun{result.exit_code, result.stdout_text + result.stderr_text};
    };
    // Refused lines reach the record within about a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto suspicious = admin({"suspicious"});
    ASSERT_EQ(suspicious.exit_code, 0) << suspicious.output;
    const auto vandal_line = suspicious.output.find("\n" + vandal.id + " ");
    ASSERT_NE(vandal_line, std::string::npos) << suspicious.output;
    EXPECT_LT(vandal_line, suspicious.output.find("\n" + honest.id + " ")) << suspicious.output;
    EXPECT_NE(suspicious.output.find("10100"), std::string::npos) << suspicious.output;  // the vandal's team runs
    const auto history = admin({"history", honest.id});
    EXPECT_NE(history.output.find("renamed from \"honest\" to \"honest renamed\""), std::string::npos)
        << history.output;

    ASSERT_EQ(admin({"ban", vandal.id}).exit_code, 0);
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Pune", "30"}));
    EXPECT_EQ(team_rows(client.team_board(true)).at(0).score, "0");
    EXPECT_EQ(personal_rows(client.personal_boards(""), "leaderboard", 1),
              (std::vector<PersonalRow>{{"honest renamed", "50", "30"}}));
    EXPECT_EQ(ranks_read_thrice(), "111");
    const auto banned = client.team_score(false, vandal, "1", "Delhi");
    EXPECT_EQ(banned.body.value("message", ""), "player is banned");
    EXPECT_FALSE(accepted(client.personal_score(vandal, 1, 1, 1)));

    ASSERT_EQ(admin({"unban", vandal.id}).exit_code, 0);
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "10000"}));
    EXPECT_EQ(personal_rows(client.personal_boards(""), "leaderboard", 1).at(0), (PersonalRow{"vandal", "400", "100"}));
    EXPECT_EQ(personal_rows(client.personal_boards(""), "leaderboardDaily", 1).size(), 2u);
    EXPECT_EQ(ranks_read_thrice(), "222");

    ASSERT_EQ(admin({"delete-entries", vandal.id}).exit_code, 0);
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Pune", "30"}));
    EXPECT_EQ(personal_rows(client.personal_boards(""), "leaderboardDaily", 1).size(), 1u);
    EXPECT_EQ(ranks_read_thrice(), "111");
    ASSERT_EQ(admin({"recompute-teams"}).exit_code, 0);
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Pune", "30"}));
    EXPECT_EQ(team_rows(client.team_board(true)).at(0).score, "0");
    EXPECT_NE(admin({"ban", "424242"}).exit_code, 0);
}

RUN_ON_EVERY_STORE(Integrity);

}  // namespace
}  // namespace server_test
