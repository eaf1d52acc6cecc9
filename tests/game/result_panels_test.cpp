// The result panels hold the innings they end: runs, wickets and overs, and in a chase
// the target; a won chase's target line says so instead of asking for 0 runs.

#include <functional>
#include <gtest/gtest.h>

#include "match_port.hpp"

using namespace game_test;

namespace {

// Builds the text the panel should show from the Singleton part of the state, so an innings whose
// length varies can still be checked exactly. A chase at 100 for 0 after 20 overs and 0 balls with
// a target of 150 gives "100/0 in 20.0 overs, target 150".
std::string innings(const Json& s) {
    std::string line = std::to_string(s["score"].get<int>()) + "/" + std::to_string(s["wickets"].get<int>()) + " in " +
                       std::to_string(s["noOfOvers"].get<int>()) + "." + std::to_string(s["noOfBalls"].get<int>()) +
                       " overs";
    if (s["isThisTopMatch"].get<bool>()) line += ", target " + std::to_string(s["target_score"].get<int>());
    return line;
}

TEST(ResultPanels, ShowTheInningsTheyEnd) {
    struct Case {
        const char* name;
        const char* start;
        bool bat;
        const char* panel;
        const char* expected;  // null: from the state
    };
    // The first chase needs 1 run (target 101, score 100), so autoplay wins it quickly. The second
    // starts with 0 balls left, so its text is fixed in advance.
    const Case cases[] = {
        {"a won chase", "start top 1", true, "panel_gameOverTopMatch", nullptr},
        {"a chase out of balls", "start top 2", false, "panel_gameOverTopMatch", "100/0 in 20.0 overs, target 150"},
        {"a lost challenge", "start challenge 2 1", false, "panel_gameOverteamSupport", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchGame g(Setup::withCatalogue(catalogue({{1, 1, 2, 101, 100, 60, 10, 1}, {2, 3, 4, 150, 100, 0, 10, 1}})));
        g.ok(c.start);
        if (c.bat) g.ok("autoplay on");
        // Looks before each run and stops at the panel, after at most 1200 runs of 0.1, so the
        // state read below belongs to the ended innings.
        for (int i = 0; i < 1200 && !g.active(c.panel); ++i) g.ok("run 0.1");
        ASSERT_TRUE(g.active(c.panel));
        Json s = g.singleton();
        std::string shown = g.text(std::string(c.panel) + "/panel/txt_innings");
        EXPECT_EQ(shown, c.expected ? std::string(c.expected) : innings(s));
        if (c.bat) {
            EXPECT_EQ(g.text("txt_toWin"), "won with " + std::to_string(s["balls_left"].get<int>()) + " balls left");
        }
    }
}

}  // namespace
