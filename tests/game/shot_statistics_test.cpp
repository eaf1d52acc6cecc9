// The runs of a shot: ordinary swings give 1, 2, 3 and 4 at 20/20/20/40 %, scoops and
// helicopter swings 4 and 6 at 2/3 and 1/3, a plate swing always 1, and no contact ever
// gives 5 or 0; a quarter of the deliveries are kind 1, whose swing is plate, scoop or
// helicopter a third each. The odds are checked on many seeded draws in process; one
// short autoplayed game shows its contacts score by those draws.

#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <regex>
#include <set>

#include "match/ShotDraw.hpp"
#include "match_port.hpp"

using namespace game_test;
using game::Contact;

namespace {

template <class Map>
std::set<int> keysOf(const Map& m) {
    std::set<int> out;
    for (auto& [k, v] : m) out.insert(k);
    return out;
}

TEST(ShotDraw, RunsFollowTheKindOfContact) {
    struct Case {
        Contact kind;
        std::map<int, double> percent;  // every outcome there is, and its share
    };
    const Case cases[] = {
        {Contact::Ordinary, {{1, 20.0}, {2, 20.0}, {3, 20.0}, {4, 40.0}}},
        {Contact::Scoop, {{4, 200.0 / 3}, {6, 100.0 / 3}}},
        {Contact::Helicopter, {{4, 200.0 / 3}, {6, 100.0 / 3}}},
        {Contact::Plate, {{1, 100.0}}},
    };
    constexpr int kDraws = 30000;
    for (const auto& k : cases) {
        engine::Random random(11);
        std::map<int, int> seen;
        for (int i = 0; i < kDraws; ++i) ++seen[game::drawRuns(random, k.kind)];
        EXPECT_EQ(keysOf(seen), keysOf(k.percent)) << game::contactName(k.kind);
        for (auto [runs, share] : k.percent)
            EXPECT_NEAR(100.0 * seen[runs] / kDraws, share, 1.0) << game::contactName(k.kind) << " " << runs;
    }
}

TEST(ShotDraw, APlateDrawsNothingSoTheDrawsAfterItStayTheSame) {
    engine::Random withPlate(5), without(5);
    EXPECT_EQ(game::drawRuns(withPlate, Contact::Plate), 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(withPlate.range(0, 1000), without.range(0, 1000));
}

TEST(ShotDraw, DeliveriesComeInFourKindsAQuarterEachWithTwoBallsEach) {
    engine::Random random(13);
    std::map<int, int> kinds, balls;
    constexpr int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i) {
        game::Delivery d = game::drawDelivery(random);
        ++kinds[d.kind];
        ++balls[d.ball];
        ASSERT_TRUE(d.ball == 2 * (d.kind - 1) || d.ball == 2 * (d.kind - 1) + 1) << d.kind << " " << d.ball;
    }
    EXPECT_EQ(keysOf(kinds), (std::set<int>{1, 2, 3, 4}));
    for (auto [kind, n] : kinds) EXPECT_NEAR(100.0 * n / kDraws, 25.0, 1.0) << "kind " << kind;
    EXPECT_EQ(balls.size(), 8u);
    for (auto [ball, n] : balls) EXPECT_NEAR(100.0 * n / kDraws, 12.5, 1.0) << "ball " << ball;
}

TEST(ShotDraw, AKindOneDeliveryGetsPlateScoopAndHelicopterAThirdEach) {
    engine::Random random(12);
    std::map<Contact, int> seen;
    constexpr int kDraws = 30000;
    for (int i = 0; i < kDraws; ++i) ++seen[game::drawKindOneSwing(random)];
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.count(Contact::Ordinary), 0u);
    for (auto [kind, n] : seen) EXPECT_NEAR(100.0 * n / kDraws, 100.0 / 3, 1.0) << game::contactName(kind);
}

// One autoplayed practice game: every contact it logs has runs its kind allows, and
// each kind comes up.
TEST(ShotStatistics, AnAutoplayedGameScoresEachContactAsItsKindAllows) {
    const std::map<std::string, std::set<int>> allowed{
        {"ordinary", {1, 2, 3, 4}}, {"plate", {1}}, {"scoop", {4, 6}}, {"helicopter", {4, 6}}};
    game_test::Setup setup;
    setup.seed = "11";
    MatchGame g(setup);
    g.ok("start practice");
    g.ok("autoplay on");
    static const std::regex re(R"(^contact: (\w+) (\d+)$)");
    std::map<std::string, int> kinds;
    int contacts = 0;
    constexpr int kWanted = 100;
    for (int round = 0; contacts < kWanted && round < 40; ++round) {
        g.ok("run 600");
        std::smatch m;
        for (auto& l : g.log())
            if (std::regex_match(l, m, re)) {
                ASSERT_TRUE(allowed.count(m[1])) << l;
                EXPECT_TRUE(allowed.at(m[1]).count(std::stoi(m[2]))) << l;
                ++kinds[m[1]];
                ++contacts;
            }
    }
    ASSERT_GE(contacts, kWanted);
    for (auto& [kind, runs] : allowed) EXPECT_GT(kinds[kind], 0) << kind << " never came up";
    std::cout << "contacts " << contacts << ": ordinary " << kinds["ordinary"] << ", plate " << kinds["plate"]
              << ", scoop " << kinds["scoop"] << ", helicopter " << kinds["helicopter"] << "\n";
}

}  // namespace
