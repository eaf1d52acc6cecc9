// A Redis store written by the older layout (each kind of player data in one hash for everyone,
// contributions and day counts a key per player) keeps working after the upgrade: players keep
// their keys, kept keys, bans, counts and entries, boards keep their entries, and the audit
// record reads on.

#include <ctime>
#include <gtest/gtest.h>

#include "redis_connection.hpp"
#include "store_fixture.hpp"

namespace server_test {
namespace {

using leaderboard::redis::Connection;

std::string packed(long long runs, long long balls) { return std::to_string(runs * 131072 + (131071 - balls)); }

// A request stamp as the game makes it ("yyyyMMddHHmmssffff"), of the current UTC time.
std::string stamp_of_now() {
    const auto now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &utc);
    return std::string(text) + "1234";
}

// Two players as the older version left them: "veteran" (7) with a newer and a kept key, team
// runs for two boards, two team submissions today and a best of 60 in 30 balls on level 1
// today and for all time; "vandal" (8), banned, with a hidden best and hidden runs.
void write_old_layout(Connection& redis, long long today, const std::string& seen_stamp) {
    const auto day = std::to_string(today);
    const auto best = packed(60, 30);
    const std::string member = "999999999999990:7", hidden_member = "999999999999991:8";
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"HSET", "{lb}:devices", "device-veteran", "7", "device-vandal", "8"},
             {"HSET", "{lb}:names", "7", "veteran", "8", "vandal"},
             {"SET", "{lb}:next_id", "8"},
             {"SET", "{lb}:seq", "9"},
             {"HSET", "{lb}:keys", "7", "newkey7", "8", "key8"},
             {"HSET", "{lb}:oldkeys", "7", "keptkey7"},
             {"HSET", "{lb}:banned", "8", "1"},
             {"HSET", "{lb}:contrib:7", "league|Pune", "40", "worldcup|India", "12"},
             {"HSET", "{lb}:contrib:8", "league|Delhi", "500"},
             {"ZADD", "{lb}:team:league", "40", "Pune", "0", "Delhi"},
             {"ZADD", "{lb}:team:worldcup", "12", "India"},
             {"HSET", "{lb}:teamday:" + day + ":7", "n", "2", "r", "40"},
             {"ZADD", "{lb}:best:all:1", best, member},
             {"HSET", "{lb}:member:all:1", "7", best + "|" + member},
             {"ZADD", "{lb}:best:day:" + day + ":1", best, member},
             {"HSET", "{lb}:member:day:" + day + ":1", "7", best + "|" + member},
             {"HSET", "{lb}:hidden:8", "{lb}:member:all:1", packed(90, 20) + "|" + hidden_member},
             {"SET", "{lb}:seen:7:/update_score:" + seen_stamp, "0"},
             {"XADD",      "{lb}:audit", "*",        "time",      std::to_string(std::time(nullptr)),
              "player",    "7",          "address",  "127.0.0.1", "path",
              "/register", "board",      "",         "team",      "",
              "score",     "-1",         "balls",    "-1",        "level",
              "-1",        "verdict",    "accepted", "reason",    "new player \"veteran\""},
             {"XADD", "{lb}:audit", "*", "line",
              "[" + std::to_string(std::time(nullptr)) +
                  R"(,"7","127.0.0.1","/update_score","league","Pune",40,-1,-1,"accepted",""])"},
         }) {
        redis.command(command);
    }
}

std::string team_body(const Player& p, const std::string& score, const std::string& team) {
    return nlohmann::ordered_json{
        {"dId", p.id}, {"hash", sha1_hex(score + p.key)}, {"score", score}, {"pName", p.name}, {"tName", team}}
        .dump();
}

TEST(RedisLayout, AStoreOfTheOlderLayoutKeepsItsPlayersEntriesAndCountsAfterTheUpgrade) {
    const RedisProcess redis;
    Connection raw(redis.address());
    const auto today = static_cast<long long>(std::time(nullptr) / 86400);
    const auto seen_stamp = stamp_of_now();
    write_old_layout(raw, today, seen_stamp);

    // Two processes start on it at once, as a deployment behind a load balancer would.
    const auto args = without_limits({"--store", redis.store_spec(), "--team-daily-count", "4"});
    const ServiceProcess service(args);
    const ServiceProcess other(args);
    const Client client(service);
    const Player veteran{"7", "newkey7", "veteran"}, kept{"7", "keptkey7", "veteran"};
    const Player vandal{"8", "key8", "vandal"};

    // Before any new write, the best the player brought along shows as their own on both boards.
    const auto first_read = client.personal_boards("7");
    for (const auto* period : {"leaderboard", "leaderboardDaily"}) {
        EXPECT_EQ(own_position(first_read, period, 1).value("highscore", ""), "60") << period;
        EXPECT_EQ(own_position(first_read, period, 1).value("rank", ""), "1") << period;
    }

    // Both keys still sign; the day's two earlier submissions count against the cap of four.
    ASSERT_TRUE(accepted(client.team_score(false, veteran, "5", "Pune")));
    const auto third = Client(other).team_score(false, kept, "1", "Pune");
    ASSERT_TRUE(accepted(third)) << third.body.dump();
    EXPECT_EQ(team_rows(third).at(0), (TeamRow{"Pune", "46"}));
    EXPECT_EQ(client.team_score(false, veteran, "1", "Pune").body.value("message", ""),
              "too many team scores from this player today");
    // A stamp remembered before the upgrade still marks a retry: answered, nothing added.
    ASSERT_TRUE(accepted(service.post_with_unq("/update_score", team_body(veteran, "9", "Pune"), seen_stamp)));
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Pune", "46"}));
    EXPECT_EQ(team_rows(client.team_board(true)).at(0), (TeamRow{"India", "12"}));

    // The best already on the boards is the one to beat; beating it replaces it.
    const auto worse = client.personal_score(veteran, 50, 30, 1);
    ASSERT_TRUE(accepted(worse));
    EXPECT_EQ(worse.body.at("data").at("dailyBest"), false);
    EXPECT_EQ(worse.body.at("data").at("allTimeBest"), false);
    const auto better = client.personal_score(veteran, 70, 30, 1);
    EXPECT_EQ(better.body.at("data").at("dailyBest"), true);
    EXPECT_EQ(better.body.at("data").at("allTimeBest"), true);
    for (const auto* period : {"leaderboard", "leaderboardDaily"}) {
        EXPECT_EQ(personal_rows(client.personal_boards(""), period, 1),
                  (std::vector<PersonalRow>{{"veteran", "70", "30"}}))
            << period;
    }

    // The ban holds; lifting it brings back the hidden best and runs, and the totals rebuild
    // from the contributions the players brought along.
    EXPECT_EQ(client.team_score(false, vandal, "1", "Delhi").body.value("message", ""), "player is banned");
    const auto admin = [&](std::vector<std::string> command) {
        command.insert(command.begin(), {"admin", "--store", redis.store_spec()});
        return run_service_to_exit(command);
    };
    ASSERT_EQ(admin({"unban", "8"}).exit_code, 0);
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "500"}));
    EXPECT_EQ(personal_rows(client.personal_boards(""), "leaderboard", 1).at(0), (PersonalRow{"vandal", "90", "20"}));
    raw.command({"ZADD", "{lb}:team:league", "1", "Pune"});  // vandalised totals
    ASSERT_EQ(admin({"recompute-teams"}).exit_code, 0);
    const auto rebuilt = team_rows(client.team_board(false));
    EXPECT_EQ(rebuilt.at(0), (TeamRow{"Delhi", "500"}));
    EXPECT_EQ(rebuilt.at(1), (TeamRow{"Pune", "46"}));

    // Registration goes on from the last id; the known device keeps its player.
    EXPECT_EQ(client.register_player("device-new", "newcomer").id, "9");
    const auto again = client.register_player("device-veteran", "veteran");
    EXPECT_EQ(again.id, "7");
    ASSERT_TRUE(accepted(client.personal_score(again, 80, 30, 1)));
    EXPECT_EQ(own_position(client.personal_boards("7"), "leaderboard", 1).at("highscore"), "80");

    // The history reads lines of both versions.
    const auto history = admin({"history", "7"});
    for (const auto* line : {"new player \"veteran\"", "/update_score league Pune score 40",
                             "/update_score league Pune score 5", "/update_score_personal personal  score 70"}) {
        EXPECT_NE(history.stdout_text.find(line), std::string::npos) << line << "\n" << history.stdout_text;
    }
    // Nothing is left in the older layout's places.
    for (const auto* key : {"{lb}:keys", "{lb}:oldkeys", "{lb}:contrib:7", "{lb}:contrib:8"}) {
        EXPECT_EQ(raw.command({"EXISTS", key})->integer, 0) << key;
    }
    EXPECT_EQ(raw.command({"EXISTS", "{lb}:teamday:" + std::to_string(today) + ":7"})->integer, 0);
}

// The per-player layout of the last version, whose stamps are keys of their own: each is still
// answered as the first was after the upgrade, and none is left behind as a key.
TEST(RedisLayout, StampsKeptAsKeysStillAnswerTheirRetriesAfterTheUpgrade) {
    const RedisProcess redis;
    Connection raw(redis.address());
    const auto team_stamp = stamp_of_now();
    const std::string personal_stamp = "20000000000000001";
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"SET", "{lb}:layout", "2"},
             {"HSET", "{lb}:devices", "device-seven", "7"},
             {"HSET", "{lb}:names", "7", "seven"},
             {"SET", "{lb}:next_id", "7"},
             {"HSET", "{lb}:player:7", "key", "key7", "c:league|Pune", "40"},
             {"ZADD", "{lb}:team:league", "40", "Pune"},
             {"SET", "{lb}:seen:7:/update_score:" + team_stamp, "0", "EX", "86400"},
             // Its first answer: a best of the day and of all time ("3").
             {"SET", "{lb}:seen:7:/update_score_personal:" + personal_stamp, "3", "EX", "86400"},
         }) {
        raw.command(command);
    }

    const ServiceProcess service(without_limits({"--store", redis.store_spec()}));
    const Player seven{"7", "key7", "seven"};
    const auto team = service.post_with_unq("/update_score", team_body(seven, "9", "Pune"), team_stamp);
    ASSERT_TRUE(accepted(team)) << team.body.dump();
    EXPECT_EQ(team_rows(team).at(0), (TeamRow{"Pune", "40"}));
    const auto personal = service.post_with_unq("/update_score_personal",
                                                nlohmann::ordered_json{{"dId", "7"},
                                                                       {"hash", sha1_hex("30" + seven.key)},
                                                                       {"pName", "seven"},
                                                                       {"score", "30"},
                                                                       {"ball", "20"},
                                                                       {"level", "1"},
                                                                       {"daily", "1"}}
                                                    .dump(),
                                                personal_stamp);
    ASSERT_TRUE(accepted(personal)) << personal.body.dump();
    EXPECT_EQ(personal.body.at("data").at("dailyBest"), true);
    EXPECT_EQ(personal.body.at("data").at("allTimeBest"), true);
    // Answered from the stamp alone: the boards hold no best of the player.
    EXPECT_TRUE(personal_rows(Client(service).personal_boards(""), "leaderboard", 1).empty());
    EXPECT_EQ(raw.command({"KEYS", "{lb}:seen:*"})->elements, 0u);
}

}  // namespace
}  // namespace server_test
