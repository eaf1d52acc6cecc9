// Registration, signed submissions and every board read back through the game's protocol.

#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "store_fixture.hpp"

namespace server_test {
namespace {

using Protocol = StoreTest;

TEST_P(Protocol, RegistrationIssuesAKeyAndReregistrationKeepsThePlayerWithAFreshKey) {
    const auto service = start();
    const Client client(*service);

    const auto alice = client.register_player("device-a", "  alice  ");
    EXPECT_EQ(alice.name, "alice");
    EXPECT_EQ(alice.key.size(), 32u);
    EXPECT_EQ(alice.key.find_first_not_of("0123456789abcdef"), std::string::npos);
    const auto bob = client.register_player("device-b", "bob");
    EXPECT_NE(bob.id, alice.id);
    EXPECT_NE(bob.key, alice.key);

    const auto renamed = client.register_player("device-a", "Alicia Keys-Smith");
    EXPECT_EQ(renamed.id, alice.id);
    EXPECT_EQ(renamed.name, "Alicia Keys-Smith");
    EXPECT_NE(renamed.key, alice.key);

    // A reply that never arrived, or someone else registering the uid, leaves the game with the
    // old key: it keeps signing until three newer keys have been issued.
    ASSERT_TRUE(accepted(client.personal_score(alice, 30, 20, 1)));
    ASSERT_TRUE(accepted(client.personal_score(renamed, 40, 20, 1)));
    client.register_player("device-a", "Alicia Keys-Smith");
    const auto third = client.register_player("device-a", "Alicia Keys-Smith");
    const auto stale = client.personal_score(alice, 40, 20, 1);
    EXPECT_FALSE(accepted(stale));
    EXPECT_EQ(stale.body.value("message", ""), "signature does not match");
    EXPECT_TRUE(accepted(client.personal_score(renamed, 40, 20, 1)));
    EXPECT_TRUE(accepted(client.personal_score(third, 40, 20, 1)));
    const auto boards = client.personal_boards(renamed.id);
    EXPECT_EQ(personal_rows(boards, "leaderboard", 1), (std::vector<PersonalRow>{{"Alicia Keys-Smith", "40", "20"}}));
}

TEST_P(Protocol, TeamScoresAreSummedPerTeamAndEachBoardIsReturnedWholeBestFirst) {
    const auto service = start();
    const Client client(*service);
    const auto a = client.register_player("device-a", "aaa");
    const auto b = client.register_player("device-b", "bbb");

    ASSERT_TRUE(accepted(client.team_score(false, a, "30", "Mumbai")));
    ASSERT_TRUE(accepted(client.team_score(false, b, "45", "CHENNAI")));
    const auto reply = client.team_score(false, b, "20", "mumbai");  // matched ignoring case
    ASSERT_TRUE(accepted(reply));
    ASSERT_TRUE(accepted(client.team_score(true, a, "7", "south africa")));

    const auto league = team_rows(reply);
    ASSERT_EQ(league.size(), 10u);
    EXPECT_EQ(league[0], (TeamRow{"Mumbai", "50"}));
    EXPECT_EQ(league[1], (TeamRow{"Chennai", "45"}));
    // Teams without a score follow in the list's order.
    EXPECT_EQ(league[2], (TeamRow{"Delhi", "0"}));
    EXPECT_EQ(league[9], (TeamRow{"Rajasthan", "0"}));
    EXPECT_EQ(team_rows(client.team_board(false)), league);

    const auto world_cup = team_rows(client.team_board(true));
    ASSERT_EQ(world_cup.size(), 18u);
    EXPECT_EQ(world_cup[0], (TeamRow{"South Africa", "7"}));
    EXPECT_EQ(world_cup[1], (TeamRow{"India", "0"}));
}

TEST_P(Protocol, PersonalBoardsRankByRunsThenBallsThenTheEarlierRecord) {
    const auto service = start();
    const Client client(*service);
    std::vector<Player> players;
    for (int i = 0; i < 12; ++i) {
        players.push_back(client.register_player("device-" + std::to_string(i), "pp" + std::to_string(i)));
    }
    // p0..p9 fill the one-wicket board with 10..100 runs; p10 ties p9 on runs in fewer balls,
    // p11 ties p10 exactly but later, so it ranks below it.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(accepted(client.personal_score(players[i], 10 * (i + 1), 50, 1)));
    ASSERT_TRUE(accepted(client.personal_score(players[10], 100, 40, 1)));
    ASSERT_TRUE(accepted(client.personal_score(players[11], 100, 40, 1)));
    // A worse score keeps the best; equal runs in fewer balls replaces it.
    ASSERT_TRUE(accepted(client.personal_score(players[0], 5, 10, 1)));
    ASSERT_TRUE(accepted(client.personal_score(players[1], 20, 30, 1)));
    ASSERT_TRUE(accepted(client.personal_score(players[2], 8, 8, 3)));

    const auto boards = client.personal_boards(players[0].id);
    const auto top = personal_rows(boards, "leaderboard", 1);
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top[0], (PersonalRow{"pp10", "100", "40"}));
    EXPECT_EQ(top[1], (PersonalRow{"pp11", "100", "40"}));
    EXPECT_EQ(top[2], (PersonalRow{"pp9", "100", "50"}));
    EXPECT_EQ(top[9], (PersonalRow{"pp2", "30", "50"}));
    EXPECT_EQ(personal_rows(boards, "leaderboardDaily", 1), top);

    // The asking player is 12th: outside the list, but the position still says where.
    const auto& own = own_position(boards, "leaderboard", 1);
    ASSERT_TRUE(own.is_object());
    EXPECT_EQ(own.at("rank"), "12");
    EXPECT_EQ(own.at("name"), "pp0");
    EXPECT_EQ(own.at("highscore"), "10");
    EXPECT_EQ(own.at("balls"), "50");
    EXPECT_EQ(own_position(boards, "leaderboardDaily", 1).at("rank"), "12");
    EXPECT_TRUE(own_position(boards, "leaderboard", 3).is_null());
    EXPECT_TRUE(own_position(boards, "leaderboard", 5).is_null());
    EXPECT_EQ(personal_rows(boards, "leaderboard", 3), (std::vector<PersonalRow>{{"pp2", "8", "8"}}));
    EXPECT_TRUE(personal_rows(boards, "leaderboard", 5).empty());

    const auto p1 = client.personal_boards(players[1].id);
    EXPECT_EQ(own_position(p1, "leaderboard", 1).at("balls"), "30");
    EXPECT_EQ(own_position(p1, "leaderboard", 1).at("rank"), "11");

    // Before registration the game asks with an empty id: the boards, and no own entries.
    const auto anonymous = client.personal_boards("");
    ASSERT_TRUE(accepted(anonymous));
    EXPECT_EQ(personal_rows(anonymous, "leaderboard", 1), top);
    EXPECT_TRUE(own_position(anonymous, "leaderboard", 1).is_null());
    EXPECT_TRUE(own_position(client.personal_boards("424242"), "leaderboardDaily", 1).is_null());

    // A best that moves up passes the players between.
    ASSERT_TRUE(accepted(client.personal_score(players[0], 95, 50, 1)));
    EXPECT_EQ(own_position(client.personal_boards(players[0].id), "leaderboard", 1).at("rank"), "4");
    EXPECT_EQ(own_position(client.personal_boards(players[1].id), "leaderboardDaily", 1).at("rank"), "12");
}

// Board reads that arrive together each get the asking player's own entry, before and after
// writes that move everyone's rank and put a first entry on a board that was empty.
TEST_P(Protocol, BoardReadsAtOnceEachSeeTheirOwnPlayersRank) {
    const auto service = start();
    const Client client(*service);
    constexpr int count = 24;
    std::vector<Player> players;
    for (int i = 0; i < count; ++i) {
        players.push_back(client.register_player("device-" + std::to_string(i), "pp" + std::to_string(i)));
        ASSERT_TRUE(accepted(client.personal_score(players[i], 10 * (i + 1), 60, 1)));
    }
    // expected_rank(i): player i's rank on the one-wicket board; on the three-wicket board only
    // the player numbered on_three has an entry, first (none: -1).
    const auto read_all_at_once = [&](const auto& expected_rank, const std::string& leader, int on_three) {
        std::vector<std::string> failures(8);
        std::vector<std::thread> readers;
        for (int t = 0; t < 8; ++t) {
            readers.emplace_back([&, t] {
                for (int j = 0; j < 12; ++j) {
                    const int i = (t * 5 + j * 7) % count;
                    const auto boards = client.personal_boards(players[i].id);
                    const auto want = std::to_string(expected_rank(i));
                    const auto& own = own_position(boards, "leaderboard", 1);
                    const auto& own_daily = own_position(boards, "leaderboardDaily", 1);
                    const auto& three = own_position(boards, "leaderboard", 3);
                    const bool three_right =
                        i == on_three ? three.is_object() && three.at("rank") == "1" : three.is_null();
                    if (!own.is_object() || own.at("rank") != want || own.at("name") != players[i].name ||
                        !own_daily.is_object() || own_daily.at("rank") != want ||
                        personal_rows(boards, "leaderboard", 1).at(0).name != leader || !three_right) {
                        failures[t] += players[i].name + " wanted rank " + want + ": " + boards.body.dump() + "\n";
                    }
                }
            });
        }
        for (auto& reader : readers) reader.join();
        for (const auto& failure : failures) EXPECT_EQ(failure, "");
    };
    read_all_at_once([](int i) { return count - i; }, "pp23", -1);
    ASSERT_TRUE(accepted(client.personal_score(players[0], 250, 60, 1)));
    ASSERT_TRUE(accepted(client.personal_score(players[5], 30, 20, 3)));
    read_all_at_once([](int i) { return i == 0 ? 1 : count - i + 1; }, "pp0", 5);
}

RUN_ON_EVERY_STORE(Protocol);

}  // namespace
}  // namespace server_test
