// A new game starts from a clean delivery state, whichever way it was entered: one ball
// per delivery, the overs counting one ball at a time, a first contact scored as its own,
// and nothing bowled or asked for once a game is over.

#include <gtest/gtest.h>
#include <optional>
#include <regex>

#include "match_port.hpp"

using namespace game_test;

namespace {

struct Contact {
    std::string kind;
    int runs;
};

std::optional<Contact> firstContact(const std::vector<std::string>& lines) {
    static const std::regex re(R"(^contact: (\w+) (\d+)$)");
    std::smatch m;
    for (auto& l : lines)
        if (std::regex_match(l, m, re)) return Contact{m[1], std::stoi(m[2])};
    return std::nullopt;
}

// "10.3" -> 63 balls.
int ballsOf(const std::string& overs) {
    auto dot = overs.find('.');
    return std::stoi(overs.substr(0, dot)) * 6 + std::stoi(overs.substr(dot + 1));
}

struct Watched {
    int deliveries = 0;                   // how many times the overs label moved on
    std::optional<Contact> contact;       // the first contact seen
    int scoreBefore = 0, scoreAfter = 0;  // around that contact, once its ball was gone
};

// Plays for `seconds` in steps of 3 frames, checking every sample: at most one ball
// object in play (bowled or struck), the overs label moving one ball at a time, wickets
// falling one at a time. Stops early when the game is over.
Watched watchDeliveries(MatchGame& g, double seconds) {
    Watched w;
    g.log();
    Json first = g.singleton();
    std::string overs = g.text("txt_balls");
    int wickets = first["wickets"];
    int score = first["score"];
    bool waitingForArrival = false;
    for (int frame = 0; frame < seconds * 60; frame += 3) {
        g.frames(3);
        Json st = g.state();
        Json s = st["Singleton"];
        int bowled = st["balls"]["bowled"], struck = st["balls"]["struck"];
        EXPECT_LE(bowled + struck, 1) << "balls in play at frame " << frame << " (overs " << overs << ")";
        std::string now = g.text("txt_balls");
        if (now != overs) {
            EXPECT_EQ(ballsOf(now), ballsOf(overs) + 1) << "overs went from " << overs << " to " << now;
            overs = now;
            ++w.deliveries;
        }
        EXPECT_LE(s["wickets"].get<int>() - wickets, 1) << "two wickets at once, overs " << overs;
        wickets = s["wickets"];
        if (!w.contact) {
            w.contact = firstContact(g.log());
            if (w.contact) {
                w.scoreBefore = score;
                waitingForArrival = true;
            }
        }
        if (waitingForArrival && struck == 0 && !s["shotMoving"].get<bool>() && !s["scoopShot"].get<bool>()) {
            w.scoreAfter = s["score"];
            waitingForArrival = false;
        }
        score = s["score"];
        if (s["game_over"].get<bool>()) break;
    }
    EXPECT_FALSE(waitingForArrival) << "the first contact's ball never arrived";
    return w;
}

// The first contact of a game adds its own runs, and its ball arrives.
void expectNormalFirstContact(const Watched& w) {
    ASSERT_TRUE(w.contact) << "no contact";
    EXPECT_EQ(w.scoreAfter - w.scoreBefore, w.contact->runs) << "first contact " << w.contact->kind;
}

// Catalogue: five easy rows (row 5 is won by the first run) and a long chase as row 6.
std::string schedule() {
    std::vector<Row> rows;
    for (int id = 1; id <= 4; ++id) rows.push_back({id, 1, 2, 150, 100, 60, 10, 1});
    rows.push_back({5, 3, 4, 101, 100, 60, 10, 1});
    rows.push_back({6, 5, 6, 400, 100, 60, 10, 1});
    return catalogue(rows);
}

void winMatchFive(MatchGame& g) {
    g.ok("start top 5");
    g.ok("autoplay on");
    for (int i = 0; i < 300 && !g.active("panel_gameOverTopMatch"); ++i) g.ok("run 0.1");
    ASSERT_TRUE(g.active("panel_gameOverTopMatch/panel/Win"));
    g.ok("run 2");
    Json s = g.singleton();
    EXPECT_TRUE(s["game_over"].get<bool>());
    EXPECT_FALSE(s["startBall"].get<bool>()) << "a ball was asked for after the win";
    EXPECT_EQ(g.state()["balls"], (Json{{"bowled", 0}, {"struck", 0}}));
}

TEST(CleanStart, NextMatchAfterAWinBowlsOneBallPerDelivery) {
    MatchGame g(Setup::withCatalogue(schedule()));
    winMatchFive(g);
    g.ok("tap btn_next");
    g.frames(2);
    g.ok("tap PlayMatch");
    g.frames(1);
    ASSERT_EQ(g.state()["scene"], "GameScene");
    EXPECT_EQ(g.text("txt_balls"), "10.0");
    Watched w = watchDeliveries(g, 25);
    EXPECT_GE(w.deliveries, 5);
    expectNormalFirstContact(w);
}

TEST(CleanStart, ChallengeAfterAWinLosesOneWicketAndThenStops) {
    MatchGame g(Setup::withCatalogue(schedule()));
    winMatchFive(g);
    g.ok("tap panel_gameOverTopMatch/panel/GoToMainMenu");
    g.frames(2);
    g.ok("start challenge 6 1");
    g.frames(1);
    Watched w = watchDeliveries(g, 20);
    EXPECT_GE(w.deliveries, 3);
    expectNormalFirstContact(w);

    g.ok("autoplay off");
    watchDeliveries(g, 60);
    Json s = g.singleton();
    ASSERT_TRUE(s["game_over"].get<bool>());
    EXPECT_EQ(s["wickets"], 1);
    g.ok("run 1.5");
    EXPECT_TRUE(g.active("panel_gameOverteamSupport"));
    // Over: nothing more is bowled or asked for.
    std::string overs = g.text("txt_balls");
    g.ok("run 5");
    EXPECT_EQ(g.text("txt_balls"), overs);
    EXPECT_FALSE(g.singleton()["startBall"].get<bool>());
    EXPECT_EQ(g.state()["balls"], (Json{{"bowled", 0}, {"struck", 0}}));
}

// Waits (up to a minute of play) for the next contact.
std::optional<Contact> nextContact(MatchGame& g) {
    for (int i = 0; i < 1800; ++i) {
        g.frames(2);
        if (auto c = firstContact(g.log())) return c;
    }
    return std::nullopt;
}

// Pause -> Home while a struck ball flies, then a new game, again and again until a
// scooped ball and an ordinary one have both been left in flight. Each game's first
// contact scores its own runs and its ball arrives; the second is left in flight.
TEST(CleanStart, LeavingDuringAShotsFlightLeavesNothingForTheNextGame) {
    MatchGame g;
    bool leftScoop = false, leftOther = false;
    for (int game = 0; game < 80 && !(leftScoop && leftOther); ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        g.ok(game % 2 ? "start practice" : "start challenge 3 5");
        g.ok("autoplay on");
        g.frames(1);
        g.log();
        int before = g.singleton()["score"];
        auto first = nextContact(g);
        ASSERT_TRUE(first) << "no contact";
        Json s = g.singleton();
        EXPECT_EQ(s["score"].get<int>() - before, first->runs) << first->kind;
        for (int i = 0; i < 120 && g.state()["balls"]["struck"] != 0; ++i) g.frames(1);
        EXPECT_EQ(g.state()["balls"]["struck"], 0) << "the first " << first->kind << " never arrived";

        auto second = nextContact(g);
        ASSERT_TRUE(second) << "no second contact";
        s = g.singleton();
        ASSERT_TRUE(s["shotMoving"].get<bool>() || s["scoopShot"].get<bool>()) << "not in flight";
        g.ok("tap Pause");
        g.ok("tap GoToMainMenu");
        g.frames(2);
        (second->kind == "scoop" ? leftScoop : leftOther) = true;
    }
    EXPECT_TRUE(leftScoop && leftOther) << "no scoop was left in flight in 80 games";
    // The game after the last one plays on.
    g.ok("start practice");
    g.frames(1);
    Watched w = watchDeliveries(g, 15);
    EXPECT_GE(w.deliveries, 3);
    expectNormalFirstContact(w);
}

}  // namespace
