// A store split over several Redis processes answers as one store: team totals are the sum of
// the shards' parts, personal boards rank across shards (equal scores by when they were
// recorded), an address's registrations count once whichever shard a device lands on, the
// operator tools reach every shard, a shard that is down fails the requests that need it, and
// a shard refuses to open in a layout other than its own.

#include <ctime>
#include <gtest/gtest.h>
#include <map>

#include "redis_connection.hpp"
#include "shard_routing.hpp"
#include "store_fixture.hpp"

namespace server_test {
namespace {

using leaderboard::shard_of_player;
using leaderboard::shard_of_text;

// A command's reply on one shard as text: a string or a number; "" for nil.
std::string shard_reply(const RedisShards& shards, int shard, const std::vector<std::string>& command) {
    leaderboard::redis::Connection redis(leaderboard::RedisAddress::tcp("127.0.0.1", shards.port(shard)));
    const auto reply = redis.command(command);
    if (reply->type == REDIS_REPLY_INTEGER) return std::to_string(reply->integer);
    if (reply->type == REDIS_REPLY_STRING) return std::string(reply->str, reply->len);
    return "";
}

// Registers players with fresh uids until every shard holds `per_shard` of them: by shard.
std::vector<std::vector<Player>> players_on_every_shard(const Client& client, int shards, std::size_t per_shard) {
    std::vector<std::vector<Player>> by_shard(static_cast<std::size_t>(shards));
    for (int n = 0; n < 500; ++n) {
        const auto player = client.register_player("device-" + std::to_string(n), "player " + std::to_string(n));
        auto& on_shard = by_shard.at(static_cast<std::size_t>(shard_of_player(player.id, shards)));
        if (on_shard.size() < per_shard) on_shard.push_back(player);
        bool full = true;
        for (const auto& list : by_shard) full = full && list.size() == per_shard;
        if (full) return by_shard;
    }
    throw std::runtime_error("registrations did not reach every shard");
}

// The uid players_on_every_shard registered a player with.
std::string uid_of(const Player& player) { return "device-" + player.name.substr(std::string("player ").size()); }

std::string score_of(const std::vector<TeamRow>& rows, const std::string& team) {
    for (const auto& row : rows)
        if (row.team == team) return row.score;
    return "absent";
}

TEST(ShardedRedis, NewPlayersLiveOnTheShardOfTheirDeviceWithIdsOfThatShard) {
    RedisShards shards(3);
    const ServiceProcess service(without_limits({"--store", shards.store_spec()}));
    const Client client(service);
    for (int n = 0; n < 12; ++n) {
        const auto uid = "device-" + std::to_string(n);
        const auto player = client.register_player(uid, "player " + std::to_string(n));
        const int shard = shard_of_text(uid, 3);
        EXPECT_EQ(shard_of_player(player.id, 3), shard) << uid << " got id " << player.id;
        EXPECT_EQ(shard_reply(shards, shard, {"HGET", "{lb}:devices", uid}), player.id);
        EXPECT_EQ(client.register_player(uid, "player again").id, player.id);
    }
}

TEST(ShardedRedis, TeamTotalsAreTheSumOfEveryShardsPart) {
    RedisShards shards(3);
    const ServiceProcess service(without_limits({"--store", shards.store_spec()}));
    const Client client(service);
    const auto players = players_on_every_shard(client, 3, 1);
    // Each write's reply holds the totals with every shard's part, its own write included.
    const char* expected_pune[] = {"10", "30", "60"};
    for (int shard = 0; shard < 3; ++shard) {
        const auto reply = client.team_score(false, players[shard][0], std::to_string(10 * (shard + 1)), "Pune");
        ASSERT_TRUE(accepted(reply)) << reply.body.dump();
        EXPECT_EQ(score_of(team_rows(reply), "Pune"), expected_pune[shard]);
    }
    ASSERT_TRUE(accepted(client.team_score(false, players[2][0], "7", "Delhi")));
    const auto after = client.team_score(false, players[0][0], "1", "Delhi");
    EXPECT_EQ(score_of(team_rows(after), "Pune"), "60");
    EXPECT_EQ(score_of(team_rows(after), "Delhi"), "8");
    const auto board = team_rows(client.team_board(false));
    EXPECT_EQ(board.at(0), (TeamRow{"Pune", "60"}));
    EXPECT_EQ(score_of(board, "Delhi"), "8");
    EXPECT_EQ(score_of(team_rows(client.team_board(true)), "India"), "0");  // the other board untouched
    // Each shard holds its own players' part only.
    EXPECT_EQ(shard_reply(shards, 0, {"ZSCORE", "{lb}:team:league", "Pune"}), "10");
    EXPECT_EQ(shard_reply(shards, 1, {"ZSCORE", "{lb}:team:league", "Pune"}), "20");
    EXPECT_EQ(shard_reply(shards, 2, {"ZSCORE", "{lb}:team:league", "Pune"}), "30");
    EXPECT_EQ(shard_reply(shards, 1, {"ZSCORE", "{lb}:team:league", "Delhi"}), "");
}

TEST(ShardedRedis, PersonalBoardsRankAcrossShardsAndEqualScoresByRecordTime) {
    RedisShards shards(2);
    const ServiceProcess service(without_limits({"--store", shards.store_spec()}));
    const Client client(service);
    const auto players = players_on_every_shard(client, 2, 2);
    const auto& a = players[0][0];  // shard 0
    const auto& b = players[1][0];  // shard 1
    const auto& c = players[0][1];
    const auto& d = players[1][1];
    // Level 3: a records first, then b the same score; level 5 the other way round.
    ASSERT_TRUE(accepted(client.personal_score(a, 50, 20, 3)));
    ASSERT_TRUE(accepted(client.personal_score(b, 50, 20, 3)));
    ASSERT_TRUE(accepted(client.personal_score(b, 50, 20, 5)));
    ASSERT_TRUE(accepted(client.personal_score(a, 50, 20, 5)));
    // Level 1: more runs, then fewer balls, wherever they live.
    ASSERT_TRUE(accepted(client.personal_score(c, 40, 30, 1)));
    ASSERT_TRUE(accepted(client.personal_score(d, 60, 30, 1)));
    ASSERT_TRUE(accepted(client.personal_score(a, 40, 20, 1)));
    ASSERT_TRUE(accepted(client.personal_score(b, 10, 5, 1)));

    const auto boards = client.personal_boards(c.id);
    const auto names = [&](const char* period, int level) {
        std::vector<std::string> out;
        for (const auto& row : personal_rows(boards, period, level)) out.push_back(row.name);
        return out;
    };
    for (const char* period : {"leaderboard", "leaderboardDaily"}) {
        EXPECT_EQ(names(period, 1), (std::vector<std::string>{d.name, a.name, c.name, b.name})) << period;
        EXPECT_EQ(names(period, 3), (std::vector<std::string>{a.name, b.name})) << period;
        EXPECT_EQ(names(period, 5), (std::vector<std::string>{b.name, a.name})) << period;
        EXPECT_EQ(own_position(boards, period, 1).at("rank"), "3") << period;
    }
    const auto rank = [&](const Player& p, int level) {
        return own_position(client.personal_boards(p.id), "leaderboard", level).at("rank").get<std::string>();
    };
    EXPECT_EQ(rank(b, 3), "2");
    EXPECT_EQ(rank(a, 3), "1");
    EXPECT_EQ(rank(a, 5), "2");
    EXPECT_EQ(rank(b, 1), "4");
    EXPECT_EQ(rank(d, 1), "1");
    // A better score moves the entry on the next read, on every shard's answer.
    ASSERT_TRUE(accepted(client.personal_score(b, 70, 30, 1)));
    EXPECT_EQ(rank(b, 1), "1");
    EXPECT_EQ(rank(d, 1), "2");
    EXPECT_EQ(personal_rows(client.personal_boards(""), "leaderboard", 1).at(0).name, b.name);
}

// A uid of the shard `shard` of 3 not used before: "<prefix>-<n>".
std::string uid_on(int shard, const std::string& prefix, int& n) {
    for (;; ++n) {
        auto uid = prefix + "-" + std::to_string(n);
        if (shard_of_text(uid, 3) == shard) {
            ++n;
            return uid;
        }
    }
}

TEST(ShardedRedis, AnAddressesRegistrationsCountOnceWhicheverShardTheDevicesLandOn) {
    RedisShards shards(3);
    const ServiceProcess service(without_limits({"--store", shards.store_spec(), "--registrations-per-address", "3"}));
    const Client client(service);
    const int address_shard = shard_of_text("127.0.0.1", 3);
    const int other = (address_shard + 1) % 3;
    const int third = (address_shard + 2) % 3;
    int n = 0;
    const auto first = uid_on(other, "dev", n);
    client.register_player(first, "first");
    client.register_player(uid_on(address_shard, "dev", n), "second");
    client.register_player(uid_on(third, "dev", n), "third");
    const auto day = std::to_string(std::time(nullptr) / 86400);
    EXPECT_EQ(shard_reply(shards, address_shard, {"HGET", "{lb}:registrations:" + day, "a:127.0.0.1"}), "3");
    // Past the cap: refused whichever shard the device would live on, and nothing is written.
    for (const int shard : {other, address_shard, third}) {
        const auto uid = uid_on(shard, "late", n);
        const auto refused = service.post("/register", nlohmann::json{{"uid", uid}, {"pName", "late"}});
        EXPECT_FALSE(accepted(refused)) << uid;
        EXPECT_EQ(refused.body.value("message", ""), "too many new players from this address today");
        EXPECT_EQ(shard_reply(shards, shard, {"HEXISTS", "{lb}:devices", uid}), "0");
    }
    EXPECT_EQ(shard_reply(shards, address_shard, {"HGET", "{lb}:registrations:" + day, "a:127.0.0.1"}), "3");
    // A known device registers again at the cap: it is no new player.
    EXPECT_EQ(client.register_player(first, "first again").name, "first again");
}

struct AdminRun {
    int exit_code;
    std::string output;
};

TEST(ShardedRedis, OperatorToolsReachThePlayersShardAndSumOverAll) {
    RedisShards shards(3);
    const ServiceProcess service(without_limits({"--store", shards.store_spec()}));
    const Client client(service);
    const auto players = players_on_every_shard(client, 3, 1);
    const auto admin = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"admin", "--store", shards.store_spec()});
        const auto result = run_service_to_exit(args);
        return AdminRun{result.exit_code, result.stdout_text + result.stderr_text};
    };
    for (int shard = 0; shard < 3; ++shard) {
        ASSERT_TRUE(accepted(client.team_score(false, players[shard][0], std::to_string(100 * (shard + 1)), "Pune")));
        ASSERT_TRUE(accepted(client.personal_score(players[shard][0], 10 * (shard + 1), 10, 1)));
    }
    // Most team runs first, from every shard.
    const auto suspicious = admin({"suspicious"});
    ASSERT_EQ(suspicious.exit_code, 0) << suspicious.output;
    const auto line_of = [&](int shard) { return suspicious.output.find("\n" + players[shard][0].id + " "); };
    ASSERT_NE(line_of(0), std::string::npos) << suspicious.output;
    EXPECT_LT(line_of(2), line_of(1)) << suspicious.output;
    EXPECT_LT(line_of(1), line_of(0)) << suspicious.output;
    EXPECT_EQ(admin({"suspicious", "--top", "1"}).output.find("\n" + players[1][0].id + " "), std::string::npos);

    const auto& banned = players[1][0];
    ASSERT_EQ(admin({"ban", banned.id}).exit_code, 0);
    EXPECT_EQ(score_of(team_rows(client.team_board(false)), "Pune"), "400");
    EXPECT_EQ(personal_rows(client.personal_boards(""), "leaderboard", 1).size(), 2u);
    EXPECT_EQ(client.team_score(false, banned, "1", "Pune").body.value("message", ""), "player is banned");
    EXPECT_NE(admin({"history", banned.id}).output.find("banned"), std::string::npos);
    ASSERT_EQ(admin({"recompute-teams"}).exit_code, 0);
    EXPECT_EQ(score_of(team_rows(client.team_board(false)), "Pune"), "400");
    ASSERT_EQ(admin({"unban", banned.id}).exit_code, 0);
    EXPECT_EQ(score_of(team_rows(client.team_board(false)), "Pune"), "600");

    ASSERT_EQ(admin({"delete-entries", players[2][0].id}).exit_code, 0);
    EXPECT_EQ(score_of(team_rows(client.team_board(false)), "Pune"), "300");
    EXPECT_EQ(personal_rows(client.personal_boards(""), "leaderboard", 1).at(0).name, players[1][0].name);
    ASSERT_EQ(admin({"recompute-teams"}).exit_code, 0);
    EXPECT_EQ(score_of(team_rows(client.team_board(false)), "Pune"), "300");
    EXPECT_NE(admin({"ban", "424242"}).exit_code, 0);
}

TEST(ShardedRedis, AShardThatIsDownFailsTheRequestsThatNeedItAndNoOthers) {
    RedisShards shards(3);
    const ServiceProcess service(
        without_limits({"--store", shards.store_spec(), "--registrations-per-address", "100"}));
    const Client client(service);
    const auto players = players_on_every_shard(client, 3, 1);
    const int down = shard_of_text("127.0.0.1", 3);  // the address's shard
    const int up = (down + 1) % 3;
    const auto& live = players[up][0];
    shards.stop(down);

    for (const auto& reply : {client.team_board(false), client.personal_boards(live.id), client.personal_boards(""),
                              client.personal_score(players[down][0], 5, 5, 1)}) {
        EXPECT_EQ(reply.status, 503) << reply.body.dump();
        EXPECT_EQ(reply.body.value("result", true), false);
    }
    // A team write needs every shard's part for its reply: it fails. Its player's shard has kept
    // it, with its stamp, so a resend is answered as a repeat and counted once.
    EXPECT_EQ(client.team_score(false, live, "5", "Pune").status, 503);
    EXPECT_EQ(shard_reply(shards, up, {"ZSCORE", "{lb}:team:league", "Pune"}), "5");
    // A new device of a live shard needs the address's shard for its count: refused, and nothing
    // is written on the device's shard.
    int n = 0;
    const auto uid = uid_on(up, "while-down", n);
    EXPECT_EQ(service.post("/register", nlohmann::json{{"uid", uid}, {"pName", "newcomer"}}).status, 503);
    EXPECT_EQ(shard_reply(shards, up, {"HEXISTS", "{lb}:devices", uid}), "0");
    // What touches live shards only still works.
    EXPECT_TRUE(accepted(client.personal_score(live, 5, 5, 1)));
    EXPECT_EQ(client.register_player(uid_of(live), "renamed").id, live.id);
}

TEST(ShardedRedis, AShardRefusesToOpenInAnotherLayout) {
    RedisShards shards(2);
    const auto a = "127.0.0.1:" + std::to_string(shards.port(0));
    const auto b = "127.0.0.1:" + std::to_string(shards.port(1));
    const auto open = [](const std::string& spec) {
        return run_service_to_exit({"admin", "--store", spec, "recompute-teams"});
    };
    ASSERT_EQ(open("redis://" + a + "," + b).exit_code, 0);
    ASSERT_EQ(open("redis://" + a + "," + b).exit_code, 0);  // the same layout opens again
    // Refused, naming the first Redis whose layout differs and the layout it holds.
    const struct {
        std::string spec, named, held;
    } refusals[] = {
        {"redis://" + b + "," + a, b, "1/2"},
        {"redis://" + a, a, "0/2"},
        {"redis://" + a + "," + b + ",127.0.0.1:1", a, "0/2"},
    };
    for (const auto& r : refusals) {
        const auto refused = open(r.spec);
        EXPECT_NE(refused.exit_code, 0) << r.spec;
        EXPECT_NE(refused.stderr_text.find(r.named + " holds shard layout " + r.held), std::string::npos)
            << r.spec << ": " << refused.stderr_text;
    }
    const auto twice = open("redis://" + a + "," + a);
    EXPECT_NE(twice.exit_code, 0);
    EXPECT_NE(twice.stderr_text.find("twice"), std::string::npos) << twice.stderr_text;

    // A store used whole by one Redis, with players, cannot become a shard of a split store.
    const RedisProcess whole;
    {
        const ServiceProcess service(without_limits({"--store", whole.store_spec()}));
        Client(service).register_player("device-w", "whole");
    }
    const auto whole_address = "127.0.0.1:" + std::to_string(whole.port());
    const RedisProcess fresh;
    const auto split = open("redis://" + whole_address + ",127.0.0.1:" + std::to_string(fresh.port()));
    EXPECT_NE(split.exit_code, 0);
    EXPECT_NE(split.stderr_text.find(whole_address), std::string::npos) << split.stderr_text;
}

}  // namespace
}  // namespace server_test

namespace server_test {
namespace {

TEST(ShardedRedis, AShardOnTcpAndOneOnAUnixSocketAnswerAsOneStore) {
    const RedisProcess on_tcp;
    const RedisProcess on_socket(RedisListens::on_unix_socket);
    const auto spec = "redis://" + on_tcp.address().text() + "," + on_socket.address().text();
    {
        const ServiceProcess service(without_limits({"--store", spec}));
        const Client client(service);
        const auto players = players_on_every_shard(client, 2, 1);
        ASSERT_TRUE(accepted(client.team_score(false, players[0][0], "10", "Pune")));
        const auto both = client.team_score(false, players[1][0], "5", "Pune");
        ASSERT_TRUE(accepted(both));
        EXPECT_EQ(score_of(team_rows(both), "Pune"), "15");
        ASSERT_TRUE(accepted(client.personal_score(players[0][0], 30, 10, 1)));
        ASSERT_TRUE(accepted(client.personal_score(players[1][0], 50, 10, 1)));
        const auto boards = client.personal_boards(players[0][0].id);
        EXPECT_EQ(personal_rows(boards, "leaderboard", 1).at(0).name, players[1][0].name);
        EXPECT_EQ(own_position(boards, "leaderboard", 1).at("rank"), "2");
        // Each shard holds its own player's part.
        for (const auto* redis : {&on_tcp, &on_socket}) {
            leaderboard::redis::Connection raw(redis->address());
            const auto part = raw.command({"ZSCORE", "{lb}:team:league", "Pune"});
            EXPECT_EQ(std::string(part->str, part->len), redis == &on_tcp ? "10" : "5");
        }
    }
    // The layout check names the socket by its path.
    const auto swapped = run_service_to_exit({"admin", "--store",
                                              "redis://" + on_socket.address().text() + "," + on_tcp.address().text(),
                                              "recompute-teams"});
    EXPECT_NE(swapped.exit_code, 0);
    EXPECT_NE(swapped.stderr_text.find("Redis at " + on_socket.address().text() + " holds shard layout 1/2"),
              std::string::npos)
        << swapped.stderr_text;
}

}  // namespace
}  // namespace server_test
