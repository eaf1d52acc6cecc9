// The game scene's buttons through the automation port: the two continues, pause and the
// more-coins button, and the sound setting across a restart of the program.

#include "tests/menus/menu_game.hpp"

namespace {

using menus_test::Game;
using menus_test::Json;
using menus_test::registeredPrefs;

// Starts a one-wicket league challenge with no batting and waits for its game-over panel.
void loseOneWicketChallenge(Game& g) {
    // The port takes the side and then the wicket limit, so here the first wicket already ends the
    // innings.
    g.send("start challenge 1 1");
    // A failed ASSERT leaves only this helper, not the test that called it. The wait covers up to
    // 120 seconds in steps of a quarter second, so at most 480 steps.
    ASSERT_TRUE(g.runUntil([&] { return g.active("panel_gameOverteamSupport"); }, 120)) << "no wicket fell";
    ASSERT_EQ(g.singleton()["wickets"], 1);
}

// Exactly 100 coins is the edge of what the continue costs: the overlay is off and the balance
// drops to 0, while the test below with 99 finds the overlay on.
TEST(Continue, ForCoinsWithOneHundredLeavesNoneAndOneMoreWicket) {
    Game g(registeredPrefs({{"coins", 100}}));
    loseOneWicketChallenge(g);
    EXPECT_FALSE(g.active("PayCoins/Disable"));
    EXPECT_EQ(g.tap("PayCoins"), "PayCoins");
    Json s = g.state();
    EXPECT_EQ(s["GameData.coins"], 0);
    EXPECT_EQ(s["Singleton"]["wicket_limit"], 2);
    EXPECT_EQ(s["Singleton"]["game_over"], false);
    EXPECT_FALSE(g.active("panel_gameOverteamSupport"));
    EXPECT_TRUE(g.active("btn_hit"));
    // The innings goes on to the next wicket, with the first one still counted.
    ASSERT_TRUE(g.runUntil([&] { return g.active("panel_gameOverteamSupport"); }, 120));
    // The limit rose from 1 to 2, so the second wicket ends the innings again; with 0 coins left
    // the overlay now covers the button.
    EXPECT_EQ(g.singleton()["wickets"], 2);
    EXPECT_TRUE(g.active("PayCoins/Disable"));
}

TEST(Continue, WithNinetyNineCoinsTheOverlayTakesTheTap) {
    Game g(registeredPrefs({{"coins", 99}}));
    loseOneWicketChallenge(g);
    EXPECT_TRUE(g.active("PayCoins/Disable"));
    // tap returns the name of the object that took the tap, so the answer Disable shows that the
    // overlay caught it and the button beneath did not.
    EXPECT_EQ(g.tap("PayCoins"), "Disable");
    Json s = g.state();
    EXPECT_EQ(s["GameData.coins"], 99);
    EXPECT_EQ(s["Singleton"]["wicket_limit"], 1);
    EXPECT_TRUE(g.active("panel_gameOverteamSupport"));
}

TEST(Continue, AfterAFinishedVideoGivesOneMoreWicketForNoCoins) {
    // Thirty coins are too few for the paid continue, so the extra wicket can come only from the
    // video.
    Game g(registeredPrefs({{"coins", 30}}));
    loseOneWicketChallenge(g);
    g.send("video ready");
    // The outcome is chosen before the button is tapped, and the next video ends with it.
    g.send("video result skipped");
    g.send("frames 2");  // the button is pressable on frames where a video is ready
    g.tap("WatchVideoAdd");
    ASSERT_TRUE(g.runUntil([&] { return !g.send("video")["showing"].get<bool>(); }, 60));
    EXPECT_EQ(g.singleton()["wicket_limit"], 1) << "a skipped video pays nothing";
    EXPECT_TRUE(g.active("panel_gameOverteamSupport"));

    // The panel is still up after the skipped video, so the same button is tried again with the
    // other outcome, and only this one raises the limit from 1 to 2.
    g.send("video result finished");
    g.send("frames 2");
    g.tap("WatchVideoAdd");
    ASSERT_TRUE(g.runUntil([&] { return !g.send("video")["showing"].get<bool>(); }, 60));
    g.send("frames 2");
    Json s = g.state();
    EXPECT_EQ(s["Singleton"]["wicket_limit"], 2);
    EXPECT_EQ(s["GameData.coins"], 30);
    EXPECT_FALSE(g.active("panel_gameOverteamSupport"));
}

TEST(GameOverClose, OnlineClosesThePanelAndShowsTheSidesBoard) {
    struct Case {
        const char* start;
        const char* board;
        const char* other;
    };
    // Side 2 is a league team and side 15 a world cup team, so each row names the board that must
    // appear and the one that must stay away.
    for (const Case& c : {Case{"start challenge 2 1", "LeaderBoardPanel", "CWC_LeaderboardPanel"},
                          Case{"start challenge 15 1", "CWC_LeaderboardPanel", "LeaderBoardPanel"}}) {
        SCOPED_TRACE(c.start);
        Game g(registeredPrefs({{"coins", 7}}));
        g.send("network online");  // no service answers: the submissions fail and are logged
        g.send(c.start);
        ASSERT_TRUE(g.runUntil([&] { return g.active("panel_gameOverteamSupport"); }, 120));
        EXPECT_FALSE(g.active("panel_gameOverteamSupport_btnHome"));
        g.tap("panel_gameOverteamSupport_btnClose");
        Json s = g.state();
        EXPECT_FALSE(g.active("panel_gameOverteamSupport"));
        EXPECT_EQ(s["time_scale"], 1.0);
        EXPECT_EQ(s["Singleton"]["score"], 0);
        EXPECT_EQ(s["Singleton"]["wickets"], 0);
        EXPECT_EQ(s["Singleton"]["game_over"], false);
        EXPECT_EQ(g.send("prefs")["prefs"]["coins"], 7);
        EXPECT_TRUE(g.send("find " + std::string(c.board))["on_screen"].get<bool>());
        EXPECT_FALSE(g.send("find " + std::string(c.other))["on_screen"].get<bool>());
    }
}

TEST(Pause, FreezesTheDeliveryAndTheMoreCoinsButtonUntilResumed) {
    Game g(registeredPrefs());
    g.send("start practice");
    g.send("run 2.5");
    // Without a ball already bowled the comparison after the pause could pass on zeros.
    ASSERT_GE(g.singleton()["noOfBalls"].get<int>(), 1);
    g.tap("Pause");
    Json before = g.state();
    EXPECT_EQ(before["time_scale"], 0.0);
    EXPECT_TRUE(g.active("panel_pause"));
    EXPECT_EQ(before["UIHandler"]["btn_more_coins_interactable"], false);
    // Ten seconds at time scale 0 must bowl nothing, although 2.5 seconds were enough for a ball
    // before.
    g.send("run 10");
    Json after = g.singleton();
    EXPECT_EQ(after["noOfBalls"], before["Singleton"]["noOfBalls"]);
    EXPECT_EQ(after["balls_left"], before["Singleton"]["balls_left"]);

    g.tap("Resume");
    EXPECT_EQ(g.state()["UIHandler"]["btn_more_coins_interactable"], true);
    EXPECT_FALSE(g.active("panel_pause"));
    g.send("run 6");
    // noOfBalls counts within the over and goes back to 0 when one is complete, so the total is
    // rebuilt as balls plus six per over: 2 balls before and 1 over with 0 balls after compare as
    // 6 > 2.
    EXPECT_GT(g.singleton()["noOfBalls"].get<int>() + 6 * g.singleton()["noOfOvers"].get<int>(),
              before["Singleton"]["noOfBalls"].get<int>());
}

TEST(MoreCoins, ThePanelStopsTimeUntilClosed) {
    Game g(registeredPrefs());
    g.send("start practice");
    g.send("run 1");
    g.tap("btn_more_coins");
    EXPECT_TRUE(g.active("panel_moreCoins"));
    EXPECT_EQ(g.state()["time_scale"], 0.0);
    g.tap("CloseMoreCoins");
    EXPECT_FALSE(g.active("panel_moreCoins"));
    EXPECT_EQ(g.state()["time_scale"], 1.0);
}

TEST(Coins, SaturateAtTheLargestBalanceInPlayAndFromTheVideo) {
    // The largest signed 32-bit value: one coin more would overflow, so each payment has to leave
    // the balance where it is.
    const int top = 2147483647;
    Game g(registeredPrefs({{"coins", top}}));
    g.send("start practice");
    g.send("autoplay on");
    // Enough runs for the coin rule to pay at least once.
    ASSERT_TRUE(g.runUntil([&] { return g.singleton()["score"].get<int>() >= 14; }, 300, 1));
    EXPECT_EQ(g.state()["GameData.coins"], top);
    EXPECT_EQ(g.send("prefs")["prefs"]["coins"], top);

    g.send("autoplay off");
    g.tap("btn_more_coins");
    g.send("frames 2");
    g.tap("btn_watch_video_coins");
    ASSERT_TRUE(g.runUntil([&] { return !g.send("video")["showing"].get<bool>(); }, 60));
    g.send("frames 2");
    EXPECT_EQ(g.state()["GameData.coins"], top);
    EXPECT_EQ(g.send("prefs")["prefs"]["coins"], top);
    EXPECT_EQ(g.text("txt_moreCoins"), std::to_string(top));
}

TEST(Sound, MutingStoresOneAndSurvivesARestartOfTheProgram) {
    Game g(registeredPrefs());
    EXPECT_FALSE(g.send("prefs")["prefs"].contains("soundOn")) << "a fresh install stores nothing";
    EXPECT_EQ(g.state()["UIHandler"]["audio_paused"], false);
    g.tap("soundBtn2");
    // The stored value runs against its name: 1 means muted and 0 means the sound is on.
    EXPECT_EQ(g.send("prefs")["prefs"]["soundOn"], 1);
    EXPECT_EQ(g.state()["UIHandler"]["audio_paused"], true);
    EXPECT_EQ(g.state()["UIHandler"]["sound_icon"], "icon_soundOff");

    // The restart reuses the data directory, so the setting can only come back from the stored
    // preferences.
    g.restart();
    Json ui = g.state()["UIHandler"];
    EXPECT_EQ(ui["audio_paused"], true);
    EXPECT_EQ(ui["sound_icon"], "icon_soundOff");
    // The game scene starts muted too, with its own button showing it.
    g.send("start practice");
    g.send("frames 2");
    EXPECT_EQ(g.state()["UIHandler"]["sound_icon"], "icon_soundOff");
    g.tap("soundBtn");
    EXPECT_EQ(g.send("prefs")["prefs"]["soundOn"], 0);
    EXPECT_EQ(g.state()["UIHandler"]["audio_paused"], false);
}

TEST(Restart, ALostTopMatchStartsAgainFromItsCatalogueRow) {
    support_test::TempDir data{"cricket-catalogue"};
    // Row 1 wants 101 from 100 with a single ball left, and nobody bats, so that ball loses the
    // match.
    auto catalogue = menus_test::writeCatalogue(data.path(), 3, /*balls=*/1);
    Game g(registeredPrefs(), {"--config", menus_test::writeConfig(data.path(), catalogue).string()});
    g.send("start top 1");
    ASSERT_TRUE(g.runUntil([&] { return g.active("btn_restart"); }, 30)) << "the last ball did not end the match";
    Json lost = g.singleton();
    EXPECT_EQ(lost["balls_left"], 0);
    g.tap("btn_restart");
    EXPECT_TRUE(g.active("loadingText"));
    g.send("frames 1");
    EXPECT_EQ(g.state()["scene"], "GameScene");
    Json again = g.singleton();
    EXPECT_EQ(again["balls_left"], 1);
    EXPECT_EQ(again["wickets"], 0);
    EXPECT_EQ(again["score"], 100);
    EXPECT_EQ(again["game_over"], false);
    // Of 120 balls 119 are gone, which is 19 full overs and 5 balls.
    EXPECT_EQ(again["noOfOvers"], 19);
    EXPECT_EQ(again["noOfBalls"], 5);
    EXPECT_EQ(again["currMatchId"], 1);
}

TEST(GoToMainMenu, ResetsTheInningsAndTimeAndKeepsTheCoins) {
    Game g(registeredPrefs({{"coins", 40}}));
    g.send("start challenge 13 5");
    g.send("run 6");
    // Leaving from the pause panel means the time scale is 0 at that point, so the 1.0 below shows
    // that the way out restores it.
    g.tap("Pause");
    g.tap("GoToMainMenu");
    g.send("frames 2");
    Json s = g.state();
    EXPECT_EQ(s["scene"], "MenuScene");
    EXPECT_EQ(s["time_scale"], 1.0);
    for (const char* f : {"score", "noOfBalls", "wickets", "noOfOvers", "currWicket_score"})
        EXPECT_EQ(s["Singleton"][f], 0) << f;
    EXPECT_EQ(s["Singleton"]["score_list"], Json::array());
    EXPECT_EQ(s["GameData.coins"], 40);
    EXPECT_EQ(g.send("prefs")["prefs"]["coins"], 40);
}

}  // namespace
