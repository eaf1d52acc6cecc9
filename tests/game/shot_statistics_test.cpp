// The runs of a shot over many seeded contacts: ordinary swings give 1, 2, 3 and 4 at
// 20/20/20/40 %, scoops and helicopter swings 4 and 6 at 2/3 and 1/3, a plate swing
// always 1, and no contact ever gives 5. Six autoplayed practice games run side by side.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <thread>

#include "match_port.hpp"

using namespace gametest;

namespace {

using Tally = std::map<std::string, std::map<int, int>>;  // kind -> runs -> count

void play(const std::string& seed, int contactsWanted, Tally& out, std::string& failure) {
    try {
        Setup setup;
        setup.seed = seed;
        MatchGame g(setup);
        g.ok("start practice");
        g.ok("autoplay on");
        static const std::regex re(R"(^contact: (\w+) (\d+)$)");
        int seen = 0;
        for (int round = 0; seen < contactsWanted && round < 200; ++round) {
            g.ok("run 600");
            std::smatch m;
            for (auto& l : g.log())
                if (std::regex_match(l, m, re)) {
                    ++out[m[1]][std::stoi(m[2])];
                    ++seen;
                }
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
}

TEST(ShotStatistics, RunsFollowTheKindOfSwing) {
    const std::vector<std::string> seeds{"11", "12", "13", "14", "15", "16"};
    std::vector<Tally> tallies(seeds.size());
    std::vector<std::string> failures(seeds.size());
    std::vector<std::thread> games;
    for (std::size_t i = 0; i < seeds.size(); ++i)
        games.emplace_back(play, seeds[i], 2600, std::ref(tallies[i]), std::ref(failures[i]));
    for (auto& t : games) t.join();
    for (auto& f : failures) ASSERT_EQ(f, "");

    Tally all;
    for (auto& t : tallies)
        for (auto& [kind, byRuns] : t)
            for (auto& [runs, n] : byRuns) all[kind][runs] += n;
    auto total = [&](const std::vector<std::string>& kinds) {
        int n = 0;
        for (auto& k : kinds)
            for (auto& [runs, c] : all[k]) n += c;
        return n;
    };
    auto share = [&](const std::vector<std::string>& kinds, int runs) {
        int n = 0;
        for (auto& k : kinds) n += all[k][runs];
        return 100.0 * n / total(kinds);
    };
    int contacts = total({"ordinary", "plate", "scoop", "helicopter"});
    ASSERT_GE(contacts, 10000);

    const std::vector<std::string> ordinary{"ordinary"}, boundary{"scoop", "helicopter"};
    EXPECT_NEAR(share(ordinary, 1), 20.0, 2.0);
    EXPECT_NEAR(share(ordinary, 2), 20.0, 2.0);
    EXPECT_NEAR(share(ordinary, 3), 20.0, 2.0);
    EXPECT_NEAR(share(ordinary, 4), 40.0, 2.0);
    EXPECT_NEAR(share(boundary, 4), 200.0 / 3, 2.0);
    EXPECT_NEAR(share(boundary, 6), 100.0 / 3, 2.0);
    EXPECT_EQ(all["plate"][1], total({"plate"}));
    for (auto& [kind, byRuns] : all) {
        EXPECT_EQ(byRuns.count(5), 0u) << kind << " gave 5";
        EXPECT_EQ(byRuns.count(0), 0u) << kind << " gave 0";
    }
    // The kinds come in the proportions of the delivery draw: a quarter are kind 1,
    // shared evenly by plate, scoop and helicopter.
    EXPECT_NEAR(100.0 * total(ordinary) / contacts, 75.0, 2.0);
    EXPECT_NEAR(100.0 * total({"plate"}) / contacts, 25.0 / 3, 2.0);
    RecordProperty("contacts", contacts);
    std::cout << "contacts " << contacts << ": ordinary 1/2/3/4 " << share(ordinary, 1) << "/" << share(ordinary, 2)
              << "/" << share(ordinary, 3) << "/" << share(ordinary, 4) << " %, scoop+helicopter 4/6 "
              << share(boundary, 4) << "/" << share(boundary, 6) << " %\n";
}

}  // namespace
