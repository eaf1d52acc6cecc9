// The menu's screen flow through the automation port: the intro and mode screens, the
// four modes with their team and wicket choices, and the top-match schedule.

#include "tests/menus/menu_game.hpp"

namespace {

using menus_test::Game;
using menus_test::Json;
using menus_test::registeredPrefs;

TEST(MenuFlow, IntroFirstThenTheModeScreenWithPopInAndPromotionOnEveryReturn) {
    Game g;  // a fresh data directory
    EXPECT_TRUE(g.active("screen_intro"));
    EXPECT_FALSE(g.active("screen_modeSelection"));
    EXPECT_FALSE(g.logged("asking the in-game promotion"));
    EXPECT_TRUE(g.singleton()["firstTimeDone"].get<bool>());

    // Two rounds show that the animation and the promotion come with each return and not just the
    // first.
    for (int visit = 0; visit < 2; ++visit) {
        g.send("start practice");
        g.send("run 1");
        ASSERT_EQ(g.state()["scene"], "GameScene");
        // Reading the log empties it, so the promotion line found below must have been written on
        // this return.
        g.logLines();
        g.tap("Pause");
        EXPECT_EQ(g.tap("GoToMainMenu"), "GoToMainMenu");
        g.send("frames 2");
        ASSERT_EQ(g.state()["scene"], "MenuScene");
        EXPECT_TRUE(g.active("screen_modeSelection"));
        // The four mode buttons grow from nothing over half a second.
        Json growing = g.state()["UIHandler"]["mode_button_scales"];
        ASSERT_EQ(growing.size(), 4u);
        // Only two frames of the half second have passed, so a scale that started at full size
        // would fail here.
        for (auto& [name, scale] : growing.items()) EXPECT_LT(scale.get<double>(), 0.2) << name;
        EXPECT_TRUE(g.logged("asking the in-game promotion to display itself"));
        g.send("run 0.6");
        Json grown = g.state()["UIHandler"]["mode_button_scales"];
        for (auto& [name, scale] : grown.items()) EXPECT_DOUBLE_EQ(scale.get<double>(), 1.0) << name;
    }
}

// Taps from the intro to a mode; the mode buttons have finished growing.
void openModes(Game& g) {
    g.tap("OpenModeSelection");
    // The wait outlasts the half-second growth, so that taps land on full-size buttons.
    g.send("run 0.6");
    ASSERT_TRUE(g.active("screen_modeSelection"));
}

// Checks only the fields named in expected, which must all exist in s; the rest of s is ignored.
// Each mismatch is reported with its field name, and the loop goes on to the next.
void expectFields(const Json& s, const Json& expected, const std::string& where) {
    for (auto& [field, value] : expected.items()) EXPECT_EQ(s[field], value) << where << ": " << field;
}

TEST(MenuFlow, PracticeStartsTheGameWithNoSideAndNoLimit) {
    Game g(registeredPrefs());
    openModes(g);
    g.tap("obj_mode3");
    g.send("frames 1");
    EXPECT_EQ(g.state()["scene"], "GameScene");
    // In practice 0 stands for no side and no wicket limit; the challenges below store a team and
    // a limit of at least 1.
    expectFields(g.singleton(),
                 {{"selected_team", 0},
                  {"isCWC", false},
                  {"isThisTopMatch", false},
                  {"isThisPractise", true},
                  {"wicket_limit", 0},
                  {"noOfOvers", 0},
                  {"wickets", 0},
                  {"score", 0},
                  {"currWicket_score", 0},
                  {"target_score", 0},
                  {"balls_left", 0}},
                 "practice");
}

// Which league markers show, in order Team1..Team8.
std::vector<bool> leagueMarkers(Game& g) {
    std::vector<bool> out;
    // Team numbers start at 1 and vector positions at 0, so Team3 is at position 2.
    for (int i = 1; i <= 8; ++i) out.push_back(g.active("Team" + std::to_string(i) + "/selected"));
    return out;
}

// Same for the world cup grid, whose 18 teams have ids 12 to 29: WCTeam12 is at position 0 and
// WCTeam20 at position 8.
std::vector<bool> worldCupMarkers(Game& g) {
    std::vector<bool> out;
    for (int id = 12; id <= 29; ++id) out.push_back(g.active("WCTeam" + std::to_string(id) + "/selected"));
    return out;
}

// Builds the expected marker list: only(8, 2) is true for Team3 and false for the other seven. The
// index is not checked, so it must be below count.
std::vector<bool> only(std::size_t count, std::size_t index) {
    std::vector<bool> v(count, false);
    v[index] = true;
    return v;
}

TEST(MenuFlow, LeagueChallengeDefaultsToTeamOneAndMarksTheChosenTeamAlone) {
    struct Case {
        const char* chosen;  // null: keep the default
        int team;
        const char* wicketButton;
        int wickets;
    };
    // The first case taps no team and relies on the default; the last takes the end of the row,
    // Team8. Each wicket button is used once, and its number is the limit it sets.
    for (const Case& c :
         {Case{nullptr, 1, "OpenWicket1", 1}, Case{"Team3", 3, "OpenWicket3", 3}, Case{"Team8", 8, "OpenWicket5", 5}}) {
        SCOPED_TRACE(c.wicketButton);
        Game g(registeredPrefs());
        openModes(g);
        g.tap("obj_mode1");
        g.send("run 0.6");
        EXPECT_EQ(g.singleton()["selected_team"], 1);
        EXPECT_EQ(leagueMarkers(g), only(8, 0));
        if (c.chosen) {
            g.tap(c.chosen);
            // Comparing the whole list also catches a marker left on the earlier team.
            EXPECT_EQ(leagueMarkers(g), only(8, static_cast<std::size_t>(c.team - 1)));
        }
        g.tap("btn_ipl_next");
        g.tap(c.wicketButton);
        // The loading text belongs to the menu being left, so it has to be checked before the
        // frame that brings in the game scene.
        EXPECT_TRUE(g.active("loadingText"));
        g.send("frames 1");
        EXPECT_EQ(g.state()["scene"], "GameScene");
        expectFields(g.singleton(),
                     {{"selected_team", c.team},
                      {"isCWC", false},
                      {"isThisTopMatch", false},
                      {"isThisPractise", false},
                      {"wicket_limit", c.wickets}},
                     c.wicketButton);
    }
}

TEST(MenuFlow, WorldCupChallengeDefaultsToTeamTwelveAndMarksTheChosenTeamAlone) {
    struct Case {
        const char* chosen;
        int team;
        const char* wicketButton;
        int wickets;
    };
    for (const Case& c : {Case{nullptr, 12, "OpenWicket5", 5}, Case{"WCTeam20", 20, "OpenWicket1", 1},
                          Case{"WCTeam29", 29, "OpenWicket3", 3}}) {
        SCOPED_TRACE(c.wicketButton);
        Game g(registeredPrefs());
        openModes(g);
        g.tap("obj_mode2");
        g.send("frames 1");  // the grid is built when its screen first shows
        EXPECT_EQ(g.singleton()["selected_team"], 12);
        EXPECT_EQ(worldCupMarkers(g), only(18, 0));
        if (c.chosen) {
            g.tap(c.chosen);
            // The offset is 12 because the ids start there: team 20 gives position 8 and team 29
            // gives 17, the last of 18.
            EXPECT_EQ(worldCupMarkers(g), only(18, static_cast<std::size_t>(c.team - 12)));
        }
        g.tap("btn_wc_next");
        g.tap(c.wicketButton);
        g.send("frames 1");
        EXPECT_EQ(g.state()["scene"], "GameScene");
        expectFields(g.singleton(),
                     {{"selected_team", c.team},
                      {"isCWC", true},
                      {"isThisTopMatch", false},
                      {"isThisPractise", false},
                      {"wicket_limit", c.wickets}},
                     c.wicketButton);
    }
}

TEST(MenuFlow, TheBackButtonOfTheWicketScreenReturnsToTheTeamScreenItCameFrom) {
    Game g(registeredPrefs());
    openModes(g);
    // Both team screens lead to the same wicket screen within one run, so its back button has to
    // follow the latest visit: a remembered first visit would show the world cup screen again at
    // the end.
    g.tap("obj_mode2");
    g.tap("btn_wc_next");
    g.tap("btn_wicket_back");
    EXPECT_TRUE(g.active("screen_WC_TeamSelection"));
    g.tap("btn_wc_back");
    g.send("run 0.6");
    g.tap("obj_mode1");
    g.tap("btn_ipl_next");
    g.tap("btn_wicket_back");
    EXPECT_TRUE(g.active("screen_IPL_TeamSelection"));
    EXPECT_FALSE(g.active("screen_WC_TeamSelection"));
}

TEST(MenuFlow, ATopMatchFromTheListStartsWithItsRowsSituation) {
    Game g(registeredPrefs());
    openModes(g);
    g.tap("obj_mode4");
    g.send("frames 1");
    // The expectations come from the row the running game loaded, not from fixed numbers, so the
    // test holds for other catalogue contents. Position 0 is match 1.
    Json row = g.singleton()["list"][0];
    g.tap("TopMatchEntry1");
    EXPECT_TRUE(g.active("panel_matchDetail"));
    EXPECT_FALSE(g.active("panel_mode2"));
    EXPECT_EQ(g.text("panel_matchDetail/matchId"), "1");
    EXPECT_EQ(g.text("txt_stadium"), row["ground"]);
    g.tap("PlayMatch");
    g.send("frames 1");
    EXPECT_EQ(g.state()["scene"], "GameScene");
    // An innings is 120 balls, or 20 overs of 6. With 45 balls remaining, 75 have been bowled and
    // noOfOvers is 12.
    int bowled = 120 - row["remaining_balls"].get<int>();
    // The row states what is left while the game counts what is used, so wickets are turned round:
    // 7 in hand means 3 down. The side being played is the second team of the row.
    expectFields(g.singleton(),
                 {{"currMatchId", 1},
                  {"isThisTopMatch", true},
                  {"isThisPractise", false},
                  {"isCWC", false},
                  {"wicket_limit", 10},
                  {"wickets", 10 - row["remaining_wickets"].get<int>()},
                  {"noOfOvers", bowled / 6},
                  {"balls_left", row["remaining_balls"]},
                  {"score", row["curr_score"]},
                  {"target_score", row["target_score"]},
                  {"selected_team", row["team2_id"]}},
                 "top match 1");
}

TEST(MenuFlow, LeaderboardButtonsSlideOutAndBackAndAskForTheInternetWhenOffline) {
    Game g(registeredPrefs());
    auto slidOut = [&] { return g.state()["UIHandler"]["isLeadboardAnimationPlayed"].get<bool>(); };
    g.tap("MoveButtonWithAnimation");
    g.send("run 0.4");
    EXPECT_TRUE(slidOut());
    EXPECT_TRUE(g.send("find btn_personal")["on_screen"].get<bool>());
    g.tap("MoveButtonWithAnimation");
    g.send("run 0.4");
    EXPECT_FALSE(slidOut());

    g.tap("MoveButtonWithAnimation");
    g.send("run 0.4");
    EXPECT_EQ(g.tap("btn_cwc"), "btn_cwc");
    EXPECT_FALSE(slidOut()) << "opening a board slides the buttons back";
    Json dialog = g.send("dialog")["dialog"];
    EXPECT_EQ(dialog["title"], "No Internet Connection");
    EXPECT_EQ(dialog["message"], "Please check your internet connection for Leaderboard.");
    // Empties the log first, so the callback line can come only from the answer sent next.
    g.logLines();
    g.send("answer OK");
    g.send("frames 1");
    EXPECT_TRUE(g.logged("Ok action callback"));
    EXPECT_TRUE(g.active("screen_intro")) << "the menu is otherwise unchanged";
}

TEST(MenuFlow, OnlineTheLeaderboardButtonsOpenTheirBoards) {
    struct Case {
        const char* button;
        const char* panel;
        const char* screenName;
    };
    // Each button gets a game of its own, so the screen name in the log cannot stem from a board
    // opened by another case.
    for (const Case& c : {Case{"btn_ipl", "LeaderBoardPanel", "Leaderboard Screen"},
                          Case{"btn_cwc", "CWC_LeaderboardPanel", "CWC Leaderboard Screen"},
                          Case{"btn_personal", "Personal_LeaderboardPanel", "Personal Leaderboard Screen"}}) {
        SCOPED_TRACE(c.button);
        Game g(registeredPrefs());
        g.send("network online");  // nothing answers: the boards keep their placeholder rows
        g.tap("MoveButtonWithAnimation");
        g.send("run 0.4");
        g.tap(c.button);
        g.send("frames 2");
        EXPECT_TRUE(g.send("find " + std::string(c.panel))["on_screen"].get<bool>());
        EXPECT_TRUE(g.send("dialog")["dialog"].is_null());
        EXPECT_TRUE(g.logged(std::string("ActiveScreenName: ") + c.screenName));
    }
}

TEST(MenuFlow, TheSettingsPanelSlidesInAndOut) {
    Game g(registeredPrefs());
    auto onScreen = [&] { return g.send("find panel_settings")["on_screen"].get<bool>(); };
    EXPECT_FALSE(onScreen());
    EXPECT_FALSE(g.active("UIExitWithImagePanel"));
    EXPECT_FALSE(g.active("UIExitWithOutImagePanel"));
    g.tap("OpenSettings");
    g.send("run 0.4");
    EXPECT_TRUE(onScreen());
    g.tap("CloseSettings");
    g.send("run 0.4");
    EXPECT_FALSE(onScreen());
}

TEST(MenuFlow, TheStoreLinkIsCompletedFromTheConfiguredPackageId) {
    support_test::TempDir data{"cricket-config"};
    auto config = data.path() / "config.json";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the program starts and reads it.
    std::ofstream(config) << Json{{"UIHandler", {{"androidPackageName", "org.example.bat"}}}}.dump();
    Game g(registeredPrefs(), {"--config", config.string()});
    EXPECT_EQ(g.state()["UIHandler"]["shareLinkAndroid"],
              "https://play.google.com/store/apps/details?id=org.example.bat");
    // A second menu completes its own fresh copy of the link, not the completed one.
    g.send("start practice");
    g.send("frames 2");
    g.tap("Pause");
    g.tap("GoToMainMenu");
    g.send("frames 2");
    EXPECT_EQ(g.state()["UIHandler"]["shareLinkAndroid"],
              "https://play.google.com/store/apps/details?id=org.example.bat");
}

// Tests with a catalogue of 17 rows. The directory belongs to the fixture and so outlives the Game
// in each test body, which is given paths inside it.
class Schedule : public ::testing::Test {
protected:
    support_test::TempDir data{"cricket-catalogue"};
    // Writes the catalogue and then the config file that names it, and returns the arguments for
    // Game; as it is called while Game's arguments are being evaluated, both files exist before
    // the program starts.
    std::vector<std::string> config17() {
        auto catalogue = menus_test::writeCatalogue(data.path(), 17);
        return {"--config", menus_test::writeConfig(data.path(), catalogue).string()};
    }
};

TEST_F(Schedule, ALockedRowIsRefusedAndSeventeenRowsMakePagesOfEightEightAndOne) {
    Game g(registeredPrefs(), config17());
    openModes(g);
    g.tap("obj_mode4");
    g.send("frames 1");
    // Seventeen rows at eight to a page: rows 1 to 8, 9 to 16 and 17 alone.
    EXPECT_EQ(g.state()["UIHandler"]["TopMatchNew_pages"], Json::array({8, 8, 1}));
    EXPECT_EQ(g.text("txt_page"), "1 / 3");
    EXPECT_FALSE(g.active("TopMatchEntry1/lock"));
    EXPECT_TRUE(g.active("TopMatchEntry2/lock"));

    // Row 2 holds lock status 2: locked like 0.
    g.logLines();
    EXPECT_EQ(g.tap("TopMatchEntry2"), "TopMatchEntry2");  // its handler ran, and refused
    EXPECT_TRUE(g.logged("This match is locked"));
    EXPECT_FALSE(g.active("panel_matchDetail"));
    EXPECT_TRUE(g.active("panel_mode2"));

    g.tap("btn_page_next");
    g.send("frames 1");
    EXPECT_EQ(g.text("txt_page"), "2 / 3");
    EXPECT_TRUE(g.active("TopMatchEntry9"));
    EXPECT_FALSE(g.active("TopMatchEntry1"));
    // The first tap reaches page 3 and the second must leave it there rather than wrap round or
    // run past the end.
    g.tap("btn_page_next");
    g.tap("btn_page_next");  // already on the last page
    g.send("frames 1");
    EXPECT_EQ(g.text("txt_page"), "3 / 3");
    EXPECT_TRUE(g.active("TopMatchEntry17"));
}

// Plays top match `id` from the schedule with the bot batting, until the result panel.
void winTopMatch(Game& g, int id) {
    // The rows want one run from 60 balls with ten wickets in hand, so the bot needs a single
    // scoring stroke. Only a match with a successor shows btn_next, so the last row cannot be won
    // through this helper.
    g.send("start top " + std::to_string(id));
    g.send("autoplay on");
    ASSERT_TRUE(g.runUntil([&] { return g.active("btn_next"); }, 60)) << "top match " << id << " not won";
    // The bot is switched off so that it does not bat in whatever the test starts next.
    g.send("autoplay off");
}

TEST_F(Schedule, WinningMatchThreeAndPressingNextOpensTheDetailOfMatchFour) {
    Game g(registeredPrefs({{"unlockedMatches", 3}}), config17());
    openModes(g);
    g.tap("obj_mode4");
    g.send("frames 1");
    g.tap("TopMatchEntry3");
    g.tap("PlayMatch");
    g.send("frames 1");
    ASSERT_EQ(g.singleton()["currMatchId"], 3);
    g.send("autoplay on");
    ASSERT_TRUE(g.runUntil([&] { return g.active("btn_next"); }, 60));
    g.tap("btn_next");
    g.send("frames 2");
    EXPECT_EQ(g.state()["scene"], "MenuScene");
    EXPECT_TRUE(g.active("panel_matchDetail"));
    EXPECT_EQ(g.text("panel_matchDetail/matchId"), "4");
    // The catalogue formula gives (4 % 9) + 1 = 5 and ((4 + 4) % 9) + 1 = 9.
    EXPECT_EQ(g.text("txt_teams"), "MUMBAI VS CHENNAI");  // row 4: teams 5 and 9
    EXPECT_EQ(g.text("txt_stadium"), "Ground 4");
    EXPECT_FALSE(g.active("panel_mainMenu"));
    EXPECT_FALSE(g.active("coinPanel"));
    EXPECT_FALSE(g.active("UserNamePanel"));
    // The won match unlocked the next one, which plays from the detail.
    EXPECT_EQ(g.state()["TopMatches.unlockedMatches"], 4);
    g.tap("PlayMatch");
    g.send("frames 1");
    EXPECT_EQ(g.state()["scene"], "GameScene");
    EXPECT_EQ(g.singleton()["currMatchId"], 4);
}

TEST_F(Schedule, AChallengeAfterLeavingTheNextMatchDetailStartsFromNothing) {
    Game g(registeredPrefs({{"unlockedMatches", 5}}), config17());
    winTopMatch(g, 5);
    g.tap("btn_next");
    g.send("frames 2");
    ASSERT_TRUE(g.active("panel_matchDetail"));
    // The won innings is still in the state, row 5 having started at 104, and this is what makes
    // the zeros checked at the end meaningful.
    ASSERT_GT(g.singleton()["score"].get<int>(), 0);
    g.tap("btn_detail_back");
    g.tap("btn_topmatch_back");
    g.send("run 0.6");
    g.tap("obj_mode1");
    g.tap("btn_ipl_next");
    g.tap("OpenWicket3");
    g.send("frames 1");
    expectFields(g.singleton(),
                 {{"score", 0},
                  {"wickets", 0},
                  {"noOfOvers", 0},
                  {"noOfBalls", 0},
                  {"currWicket_score", 0},
                  {"game_over", false},
                  {"wicket_limit", 3},
                  {"isThisTopMatch", false}},
                 "challenge");
}

TEST_F(Schedule, WinningTheLastRowSaysTheScheduleIsCompleteInsteadOfOfferingNext) {
    Game g(registeredPrefs({{"unlockedMatches", 17}}), config17());
    // winTopMatch waits for btn_next, which does not appear after the last row, so the result
    // panel is awaited here instead.
    g.send("start top 17");
    g.send("autoplay on");
    ASSERT_TRUE(g.runUntil([&] { return g.active("panel_gameOverTopMatch"); }, 60)) << "not won";
    EXPECT_TRUE(g.active("panel_gameOverTopMatch/panel/Win"));
    EXPECT_FALSE(g.active("btn_next"));
    EXPECT_TRUE(g.active("txt_scheduleComplete"));
    EXPECT_EQ(g.text("txt_scheduleComplete"), "Schedule complete: every match won!");
    g.tap("panel_gameOverTopMatch/panel/GoToMainMenu");
    g.send("frames 2");
    EXPECT_EQ(g.state()["scene"], "MenuScene");
    EXPECT_FALSE(g.active("panel_matchDetail"));
}

TEST_F(Schedule, TheListReopensOnItsPageStopsItsArrowsAtTheEndsAndSaysWhenAMatchIsLocked) {
    // With 10 matches unlocked, row 10 opens and row 11 is the first locked one, and both are on
    // page 2, which holds rows 9 to 16.
    Game g(registeredPrefs({{"unlockedMatches", 10}}), config17());
    openModes(g);
    g.tap("obj_mode4");
    g.send("frames 1");
    auto arrows = [&] { return g.state()["UIHandler"]["TopMatchNew_arrows"]; };
    // The parentheses round the Json value are needed, as the preprocessor would otherwise split
    // the macro's arguments at the commas inside the braces.
    EXPECT_EQ(arrows(), (Json{{"prev", false}, {"next", true}})) << "first page";
    g.tap("btn_page_next");
    g.send("frames 1");
    EXPECT_EQ(arrows(), (Json{{"prev", true}, {"next", true}}));

    // Row 11 is locked: a note says so on screen, for a moment.
    g.tap("TopMatchEntry11");
    EXPECT_TRUE(g.active("txt_lockedNote"));
    EXPECT_FALSE(g.active("panel_matchDetail"));
    g.send("run 2.5");
    EXPECT_FALSE(g.active("txt_lockedNote"));

    // Match 10 opened from page 2: back from its detail, the list is on page 2 again.
    g.tap("TopMatchEntry10");
    EXPECT_TRUE(g.active("panel_matchDetail"));
    g.tap("btn_detail_back");
    g.send("frames 1");
    EXPECT_EQ(g.text("txt_page"), "2 / 3");
    g.tap("btn_page_next");
    g.send("frames 1");
    EXPECT_EQ(arrows(), (Json{{"prev", true}, {"next", false}})) << "last page";
    // The button still takes the tap on the last page, although its arrow is reported off, and the
    // page stays where it is.
    EXPECT_EQ(g.tap("btn_page_next"), "btn_page_next");
    g.send("frames 1");
    EXPECT_EQ(g.text("txt_page"), "3 / 3");
}

}  // namespace
