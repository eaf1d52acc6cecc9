// One code per team on every screen: the boards' flags carry the codes of the team
// badges that the select screens, the schedule and the game show, and the world-cup grid
// names each country beside its badge.

#include <string>

#include "scenes/leaderboard_flags.hpp"
#include "scenes/teams.hpp"
#include "tests/menus/menu_game.hpp"

namespace {

TEST(TeamCodes, TheBoardsFlagsCarryTheBadgesCodes) {
    const auto& teams = game::teams();
    struct Board {
        const char* name;
        const std::vector<game::TeamFlag>& flags;
        std::size_t firstTeam;  // index into the table of teams
    };
    const Board boards[] = {{"league", game::leagueFlags(), 0}, {"world cup", game::worldCupFlags(), 11}};
    for (const Board& b : boards)
        for (std::size_t i = 0; i < b.flags.size(); ++i) {
            const auto& team = teams[b.firstTeam + i];
            EXPECT_EQ(b.flags[i].name, team.name) << b.name << " row " << i;
            EXPECT_EQ(b.flags[i].code, team.kitField) << b.name << " " << team.name;
        }
}

TEST(TeamCodes, TheWorldCupGridNamesEachCountry) {
    menus_test::Game g(menus_test::registeredPrefs());
    g.tap("OpenModeSelection");
    g.tap("obj_mode2");
    g.send("frames 2");
    const std::pair<const char*, const char*> cases[] = {
        {"WCTeam12", "India"}, {"WCTeam16", "South Africa"}, {"WCTeam19", "Sri Lanka"}, {"WCTeam27", "Netherlands"}};
    for (auto [button, name] : cases) EXPECT_EQ(g.text(std::string(button) + "/name"), name) << button;
}

}  // namespace
