// A team board reply is rendered once for the totals a thread saw last: the same totals again
// answer with it, other totals or another service's team list are rendered afresh.

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

#include "clock.hpp"
#include "leaderboard_service.hpp"
#include "service_process.hpp"
#include "sqlite_store.hpp"

namespace leaderboard {
namespace {

// Two services with different team lists share one SQLite store here, and a test compares the
// boards that each returns through handle. Both boards are read while the store is empty, then one
// service registers a player and posts two scores, then both boards are read again. The
// back-to-back reads matter: they give a reused reply the chance to show up under the wrong
// service.
struct FixedClock final : Clock {
    std::int64_t now_utc_seconds() const override { return 1'700'000'000; }
};

// The board's rows as "Team=Score".
std::vector<std::string> rows(const Reply& reply) {
    std::vector<std::string> out;
    const auto doc = nlohmann::json::parse(reply.body);
    for (const auto& row : doc.at("data").at("leaderboard"))
        out.push_back(row.at("Team").get<std::string>() + "=" + row.at("Score").get<std::string>());
    return out;
}

TEST(TeamReply, RepeatedTotalsReuseTheReplyButNewTotalsAndOtherTeamListsDoNot) {
    const auto dir = std::filesystem::temp_directory_path() / ("team-reply-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        // Store, clock and services live in this inner block so that the database is closed before
        // its directory is removed.
        SqliteStore store((dir / "lb.db").string());
        FixedClock clock;
        LeaderboardService first(store, TeamLists{{"Mumbai", "Delhi"}, {"India"}}, clock, WriteLimits{});
        LeaderboardService second(store, TeamLists{{"Chennai"}, {"India"}}, clock, WriteLimits{});

        EXPECT_EQ(rows(first.handle(Endpoint::get_leaderboard, "{}", "127.0.0.1")),
                  (std::vector<std::string>{"Mumbai=0", "Delhi=0"}));
        // The same (empty) totals, another service: its own teams.
        EXPECT_EQ(rows(second.handle(Endpoint::get_leaderboard, "{}", "127.0.0.1")),
                  (std::vector<std::string>{"Chennai=0"}));

        const auto registered = nlohmann::json::parse(
            first.handle(Endpoint::register_player, R"({"uid":"u1","pName":"ravi"})", "127.0.0.1").body);
        const std::string id = registered.at("data").at("dId");
        const std::string key = registered.at("data").at("key");
        // Each pass posts 5 for Delhi, so its total goes 0, 5, 10 and it moves above Mumbai, which
        // led only by list order at 0 each. The two unq values differ in their last digit, and
        // both posts count. The hash covers the score text followed directly by the key from
        // registration.
        for (const auto& [score, unq, expected] :
             {std::tuple{"5", "202311142213300000", std::vector<std::string>{"Delhi=5", "Mumbai=0"}},
              std::tuple{"5", "202311142213300001", std::vector<std::string>{"Delhi=10", "Mumbai=0"}}}) {
            const nlohmann::json body{
                {"dId", id}, {"hash", server_test::sha1_hex(score + key)}, {"score", score}, {"tName", "Delhi"}};
            EXPECT_EQ(rows(first.handle(Endpoint::update_score, body.dump(), "127.0.0.1", unq)), expected);
        }
        EXPECT_EQ(rows(first.handle(Endpoint::get_leaderboard, "{}", "127.0.0.1")),
                  (std::vector<std::string>{"Delhi=10", "Mumbai=0"}));
        // Delhi's 10 is in the shared store, yet this service lists only its own team.
        EXPECT_EQ(rows(second.handle(Endpoint::get_leaderboard, "{}", "127.0.0.1")),
                  (std::vector<std::string>{"Chennai=0"}));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace leaderboard
