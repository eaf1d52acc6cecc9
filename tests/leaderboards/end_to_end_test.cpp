// The game against the real leaderboard service: registration through the name box, a
// one-wicket challenge submitted to the boards, the boards from the menu, and offline.

#ifdef CRICKET_BINARY

#include <httplib.h>

#include "tests/leaderboards/game_process.hpp"

namespace leaderboards_test {
namespace {

class EndToEnd : public ::testing::Test {
protected:
    // Each call uses the same data directory and service, so a second game in one test finds the
    // preferences and scores the first one left.
    std::unique_ptr<Game> startGame(const std::string& network = "online") {
        service.writeConfig(dir.path() / "config.json");
        auto game = std::make_unique<Game>(dir.path() / "data", dir.path() / "config.json", network);
        game->ok("run 0.5");
        return game;
    }

    // Registers `name` through the name box and waits for the service's reply.
    void registerName(Game& game, const std::string& name) {
        // The stored m_pname serves as the sign that the reply has been handled. A second call in
        // one test therefore needs a different name; with the same one the wait would end at once,
        // before any reply.
        game.ok("type ipText " + name);
        EXPECT_TRUE(game.active("continueButn"));
        EXPECT_EQ(game.ok("tap continueButn").value("target", ""), "continueButn");
        ASSERT_TRUE(game.waitFor([&] { return game.prefs().value("m_pname", "") == name; })) << game.logText();
    }

    // What the service holds, asked directly.
    Json serviceReply(const std::string& path, const std::string& body) {
        // Goes around the game, so it works while the game is offline. A failed connection gives
        // null, which callers can tell from a reply with is_object().
        httplib::Client client("127.0.0.1", service.port());
        auto res = client.Post(path, body, "application/json");
        if (!res) return nullptr;
        return Json::parse(res->body);
    }

    // The directory is declared before the service because the service is constructed from its
    // path.
    support_test::TempDir dir{"lb-e2e"};
    LeaderboardService service{dir.path()};
};

TEST_F(EndToEnd, RegisteringAndEditingTheNameThroughTheNameBox) {
    auto game = startGame();
    EXPECT_EQ(game->state()["LeaderBoardManager"].value("link_get_leaderboard", ""),
              service.base() + "/get_leaderboard")
        << "the config points the client at the service";
    // A fresh data directory: the name entry is up, the welcome label and edit button hidden.
    EXPECT_TRUE(game->onScreen("RegesterUserScreen"));
    EXPECT_FALSE(game->active("WelcomeText"));
    EXPECT_FALSE(game->active("EditButn"));
    // Two letters are too few: the continue button stays hidden and the hint shows. The four
    // letters of "ravi" are enough in the offline test below.
    game->ok("type ipText ra");
    EXPECT_FALSE(game->active("continueButn"));
    EXPECT_TRUE(game->active("requiredText"));

    registerName(*game, "ravi kumar");
    Json prefs = game->prefs();
    EXPECT_EQ(prefs.value("P_REGISTEREDUSER", 0), 1);
    // The port shows a placeholder for the key, so this proves that a key is stored but not which
    // one.
    EXPECT_EQ(prefs.value("m_key", ""), "<secret>");
    std::string playerId = prefs.value("m_did", "");
    EXPECT_FALSE(playerId.empty());
    EXPECT_FALSE(game->onScreen("RegesterUserScreen"));
    EXPECT_TRUE(game->active("EditButn"));
    // The label capitalises each word, while the preference keeps the name as typed; the check of
    // m_pname further down expects small letters for that reason.
    EXPECT_EQ(game->text("WelcomeText"), "Ravi Kumar");

    // Editing sends the same request again; the service keeps the player's id.
    game->ok("tap EditButn");
    EXPECT_TRUE(game->onScreen("RegesterUserScreen"));
    EXPECT_FALSE(game->active("WelcomeText"));
    registerName(*game, "sachin t");
    // An unchanged id is what shows that the service renamed the same player and did not register
    // a second one.
    EXPECT_EQ(game->prefs().value("m_did", ""), playerId);
    EXPECT_EQ(game->text("WelcomeText"), "Sachin T");
    EXPECT_FALSE(game->onScreen("RegesterUserScreen"));

    // Offline, edit shows the popup and changes nothing.
    game->ok("network offline");
    game->logText();
    // The connection is checked on this tap, before the name box opens, so the old name and label
    // must survive.
    game->ok("tap EditButn");
    Json dialog = game->ok("dialog")["dialog"];
    EXPECT_EQ(dialog.value("title", ""), "No Internet Connection");
    EXPECT_EQ(dialog.value("message", ""), "Please check your internet connection to edit your name.");
    game->ok("answer OK");
    EXPECT_TRUE(game->active("WelcomeText"));
    EXPECT_EQ(game->text("WelcomeText"), "Sachin T");
    EXPECT_FALSE(game->onScreen("RegesterUserScreen"));
    EXPECT_EQ(game->prefs().value("m_pname", ""), "sachin t");

    // The registration is kept across launches.
    game->quit();
    // The first game is ended and its object destroyed before another one opens the same data
    // directory.
    game.reset();
    auto again = startGame();
    // Nothing is typed in this launch, so the label can only come from what the first game stored.
    EXPECT_FALSE(again->onScreen("RegesterUserScreen"));
    EXPECT_EQ(again->text("WelcomeText"), "Sachin T");
    again->quit();
}

TEST_F(EndToEnd, OfflineRegistrationShowsThePopupAndStoresNothing) {
    auto game = startGame("offline");
    EXPECT_TRUE(game->onScreen("RegesterUserScreen"));
    EXPECT_EQ(game->ok("dialog")["dialog"], nullptr) << "no popup before the player confirms";
    game->ok("type ipText ravi");
    game->ok("tap continueButn");
    Json dialog = game->ok("dialog")["dialog"];
    EXPECT_EQ(dialog.value("title", ""), "No Internet Connection");
    EXPECT_EQ(dialog.value("message", ""), "Please check your internet connection to register your name.");
    EXPECT_EQ(dialog["buttons"], Json::array({"OK"}));
    game->ok("answer OK");
    // Gives a late request or write time to show up before the checks that there is none.
    game->ok("run 1");
    Json prefs = game->prefs();
    // Tests that the keys are absent, which a default of 0 or an empty string would not tell apart
    // from a stored value.
    EXPECT_FALSE(prefs.contains("P_REGISTEREDUSER"));
    EXPECT_FALSE(prefs.contains("m_pname"));
    EXPECT_TRUE(game->onScreen("RegesterUserScreen")) << "the panel stays for another try";
    // Missing preferences alone would also fit a request that was sent and failed, so the log is
    // searched too.
    EXPECT_EQ(game->logText().find("POST"), std::string::npos);
    game->quit();
}

TEST_F(EndToEnd, LaterPutsTheNameBoxAwaySoAnOfflinePlayerCanStillPlay) {
    auto game = startGame("offline");
    EXPECT_TRUE(game->onScreen("RegesterUserScreen"));
    // Closes the box without a dialog or a connection. Nothing is stored, which is why the next
    // load of the menu asks for the name again.
    game->ok("tap RegisterLater");
    EXPECT_FALSE(game->onScreen("RegesterUserScreen"));
    EXPECT_EQ(game->ok("tap OpenModeSelection")["target"], "OpenModeSelection");
    game->ok("tap obj_mode3");
    EXPECT_TRUE(game->waitFor([&] { return game->state().value("scene", "") == "GameScene"; }, 10));
    EXPECT_FALSE(game->prefs().contains("P_REGISTEREDUSER")) << "putting it off registers nothing";
    // Back in the menu, the name is asked for again.
    game->ok("run 2");
    game->ok("tap Pause");
    game->ok("tap GoToMainMenu");
    EXPECT_TRUE(game->waitFor([&] { return game->state().value("scene", "") == "MenuScene"; }, 10));
    game->ok("run 0.5");
    EXPECT_TRUE(game->onScreen("RegesterUserScreen"));
    game->quit();
}

// Plays the one-wicket league challenge for team 1 from the menu up to its game over,
// scoring a few runs first. Returns the innings score.
int playOneWicketChallenge(Game& game) {
    // The side is left at its preselected one: the test goes from the mode list to the next button
    // and picks only the wicket count.
    game.ok("tap OpenModeSelection");
    game.ok("tap obj_mode1");
    game.ok("run 0.5");
    game.ok("tap btn_ipl_next");
    game.ok("tap OpenWicket1");
    // This has to be an EXPECT, since the fatal ASSERT macros return without a value and cannot be
    // used in a function that returns int.
    EXPECT_TRUE(game.waitFor([&] { return game.state().value("scene", "") == "GameScene"; }, 10));
    game.ok("autoplay on");
    game.ok("run 25");
    // Autoplay meets every ball and would keep the innings going. With it off nobody swings, and
    // the first ball that ends on the stumps takes the only wicket.
    game.ok("autoplay off");
    EXPECT_TRUE(game.waitFor([&] { return game.active("panel_gameOverteamSupport"); }, 60));
    // A missing score becomes -1, which fails the caller's check for a score above 0.
    return game.state()["Singleton"].value("score", -1);
}

TEST_F(EndToEnd, AOneWicketChallengeReachesTheBoardsAndTheMenuShowsThem) {
    auto game = startGame();
    registerName(*game, "ravi kumar");
    int score = playOneWicketChallenge(*game);
    ASSERT_GT(score, 0) << "autoplay scores runs before the wicket";
    // The state counts completed overs and the balls of the current one, while the board shows
    // plain balls: 2 overs and 3 balls become 15.
    int balls = game->state()["Singleton"].value("noOfBalls", 0) + 6 * game->state()["Singleton"].value("noOfOvers", 0);
    // Online, the panel leads on to the board through Close. Offline it offers Home and Restart
    // instead, as the last test checks.
    EXPECT_TRUE(game->active("panel_gameOverteamSupport_btnClose"));
    EXPECT_FALSE(game->active("panel_gameOverteamSupport_btnHome"));

    // Both submissions go out; the side's reply redraws the league board with its marker.
    ASSERT_TRUE(game->waitFor([&] { return game->active("LeaderBoardPanel/Row1/YourScoreImage"); }));
    game->ok("tap panel_gameOverteamSupport_btnClose");
    EXPECT_TRUE(game->onScreen("LeaderBoardPanel"));
    // Opened after a game, the board offers Home and Retry. Opened from the menu, as further down,
    // it has Close instead.
    EXPECT_TRUE(game->active("LeaderBoardPanel/btnHome"));
    EXPECT_TRUE(game->active("LeaderBoardPanel/btnRetry"));
    EXPECT_FALSE(game->active("LeaderBoardPanel/btnClose"));
    // The marker shows what this game added and the label the side's total. The service starts
    // with every side at 0, so a score of 23 reads "+23" and "23".
    EXPECT_EQ(game->text("LeaderBoardPanel/Row1/YourScoreImage"), "+" + std::to_string(score));
    EXPECT_EQ(game->text("LeaderBoardPanel/Row1/TeamScroeLabel"), std::to_string(score)) << "Delhi leads alone";
    // The other seven sides must stay at 0 without a marker, which shows that the score was
    // credited to one side only.
    for (int row = 2; row <= 8; ++row) {
        EXPECT_FALSE(game->active("LeaderBoardPanel/Row" + std::to_string(row) + "/YourScoreImage")) << row;
        EXPECT_EQ(game->text("LeaderBoardPanel/Row" + std::to_string(row) + "/TeamScroeLabel"), "0") << row;
    }
    // The service has the personal score too.
    Json personal =
        serviceReply("/get_leaderboard_personal", R"({"dId":")" + game->prefs().value("m_did", "") + R"("})");
    ASSERT_TRUE(personal.is_object());
    EXPECT_EQ(personal["data"]["leaderboardDaily"]["level1position"]["highscore"], std::to_string(score));

    // Home: back to the menu, the board screen closes with the scene load.
    game->ok("tap LeaderBoardPanel/btnHome");
    ASSERT_TRUE(game->waitFor([&] { return game->state().value("scene", "") == "MenuScene"; }, 10));
    game->ok("run 0.5");
    EXPECT_FALSE(game->onScreen("LeaderBoardPanel"));

    // The personal board from the menu shows the player's own row.
    game->ok("tap MoveButtonWithAnimation");
    game->ok("run 1");
    game->ok("tap btn_personal");
    EXPECT_TRUE(game->onScreen("Personal_LeaderboardPanel"));
    // The row is filled when the service's reply arrives, so the name is waited for before the
    // other labels are read.
    ASSERT_TRUE(game->waitFor([&] {
        return game->text("Personal_LeaderboardPanel/Row1/PlayerNameLabel") == "ravi kumar";
    })) << game->logText();
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/Row1/RunsLabel"), std::to_string(score));
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/Row1/BallsLabel"), std::to_string(balls));
    // A rank nobody holds is drawn with dashes.
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/Row2/PlayerNameLabel"), "-");
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/OwnRow/RankLabel"), "1");
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/OwnRow/PlayerNameLabel"), "ravi kumar");
    // The patch covers the tab that is not chosen: the board opens on the daily tab, so the
    // all-time one is covered. A tap on the other tab swaps them.
    EXPECT_FALSE(game->active("dailyBlackPatch"));
    EXPECT_TRUE(game->active("allTimeBlackPatch"));

    // The tabs and level buttons draw the stored boards.
    game->ok("tap ThreeWicketButtonClick");
    // The player has no three-wicket score, so the list is empty and the own row falls back to
    // "You" in place of the name.
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/Row1/PlayerNameLabel"), "-");
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/OwnRow/PlayerNameLabel"), "You");
    game->ok("tap AllTimeButtonClick");
    EXPECT_TRUE(game->active("Personal_LeaderboardPanel/DailyButtonClick/dailyBlackPatch"));
    EXPECT_FALSE(game->active("Personal_LeaderboardPanel/AllTimeButtonClick/allTimeBlackPatch"));
    // Three wickets was the chosen level before the tab changed, yet the one-wicket score is back:
    // switching tabs returns to the one-wicket level.
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/Row1/PlayerNameLabel"), "ravi kumar") << "all time, one wicket";
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/OwnRow/RunsLabel"), std::to_string(score));
    game->ok("tap FiveWicketButtonClick");
    EXPECT_EQ(game->text("Personal_LeaderboardPanel/Row1/RunsLabel"), "-");
    game->ok("tap Personal_LeaderboardPanel/btnClose");
    EXPECT_FALSE(game->onScreen("Personal_LeaderboardPanel"));

    // The league board from the menu: close button, no score marker.
    game->ok("tap MoveButtonWithAnimation");
    game->ok("run 1");
    game->ok("tap btn_ipl");
    // The total comes from the service again, now without a game just played, so the board has no
    // gain to mark.
    ASSERT_TRUE(
        game->waitFor([&] { return game->text("LeaderBoardPanel/Row1/TeamScroeLabel") == std::to_string(score); }));
    EXPECT_TRUE(game->active("LeaderBoardPanel/btnClose"));
    EXPECT_FALSE(game->active("LeaderBoardPanel/Row1/YourScoreImage"));
    game->quit();
}

// Both game overs of a continued innings submit a score, but the side may gain only the
// difference. With 20 runs at the first and 32 at the second, the side must go from 20 to 32, not
// to 52, and the marker must read "+12".
TEST_F(EndToEnd, AContinuedInningsAddsItsRunsToTheSideOnce) {
    auto game = startGame();
    registerName(*game, "ravi kumar");
    int first = playOneWicketChallenge(*game);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(game->waitFor([&] { return game->active("LeaderBoardPanel/Row1/YourScoreImage"); }));
    EXPECT_EQ(game->text("LeaderBoardPanel/Row1/TeamScroeLabel"), std::to_string(first));

    // One more wicket for a video, more runs, the second game over of the same innings.
    game->ok("tap WatchVideoAdd");
    // Lets the video run out; the game-over panel going away shows that the innings has resumed.
    game->ok("run 3.5");
    ASSERT_FALSE(game->active("panel_gameOverteamSupport")) << game->logText();
    game->ok("autoplay on");
    game->ok("run 15");
    game->ok("autoplay off");
    ASSERT_TRUE(game->waitFor([&] { return game->active("panel_gameOverteamSupport"); }, 60));
    int total = game->state()["Singleton"].value("score", -1);
    // The second part must add runs, or a board that ignored the second submission would look the
    // same as a correct one.
    ASSERT_GT(total, first);
    ASSERT_TRUE(game->waitFor([&] { return game->active("LeaderBoardPanel/Row1/YourScoreImage"); }));
    EXPECT_EQ(game->text("LeaderBoardPanel/Row1/TeamScroeLabel"), std::to_string(total))
        << "the side holds the innings' runs once, not " << first << " + " << total;
    EXPECT_EQ(game->text("LeaderBoardPanel/Row1/YourScoreImage"), "+" + std::to_string(total - first));

    // A new innings from Retry starts counting again from 0.
    game->ok("tap panel_gameOverteamSupport_btnClose");
    game->ok("tap LeaderBoardPanel/btnRetry");
    // A score of 0 shows that the new innings has replaced the old one, whose score was above 0.
    ASSERT_TRUE(game->waitFor([&] { return game->state()["Singleton"].value("score", -1) == 0; }, 10));
    game->ok("autoplay on");
    game->ok("run 15");
    game->ok("autoplay off");
    ASSERT_TRUE(game->waitFor([&] { return game->active("panel_gameOverteamSupport"); }, 60));
    int again = game->state()["Singleton"].value("score", -1);
    ASSERT_TRUE(game->waitFor([&] { return game->active("LeaderBoardPanel/Row1/YourScoreImage"); }));
    // Nothing is subtracted this time, since the new innings has submitted nothing before: with 32
    // on the board and 10 new runs the side holds 42.
    EXPECT_EQ(game->text("LeaderBoardPanel/Row1/TeamScroeLabel"), std::to_string(total + again));
    game->quit();
}

TEST_F(EndToEnd, RetryFromTheBoardPlaysTheSameChallengeAgain) {
    auto game = startGame();
    // The arguments are the team and the wicket limit, as the state checks below confirm. Autoplay
    // stays off, so the wicket falls without help.
    game->ok("start challenge 14 1");  // Pakistan, a world-cup side, before any registration
    ASSERT_TRUE(game->waitFor([&] { return game->active("panel_gameOverteamSupport"); }, 60));
    // Unregistered, the service refuses the submission: the board keeps its placeholder rows.
    game->ok("run 1");
    game->ok("tap panel_gameOverteamSupport_btnClose");
    // A world-cup side opens its own board, and the league board must stay closed.
    EXPECT_TRUE(game->onScreen("CWC_LeaderboardPanel"));
    EXPECT_FALSE(game->onScreen("LeaderBoardPanel"));
    EXPECT_EQ(game->text("CWC_LeaderboardPanel/Row3/TeamScroeLabel"), "-");
    game->ok("tap CWC_LeaderboardPanel/btnRetry");
    // The loading text shows only between the tap and the scene load, so it has to be checked
    // before the game runs on.
    EXPECT_TRUE(game->active("CWC_LeaderboardPanel/loadingText"));
    game->ok("run 0.5");
    Json state = game->state();
    EXPECT_EQ(state.value("scene", ""), "GameScene");
    // The team and the limit must survive the scene load while the wickets go back to 0. Each
    // default differs from the expected value, so a missing field fails too.
    EXPECT_EQ(state["Singleton"].value("selected_team", 0), 14);
    EXPECT_EQ(state["Singleton"].value("wicket_limit", 0), 1);
    EXPECT_EQ(state["Singleton"].value("wickets", -1), 0);
    EXPECT_TRUE(state["Singleton"].value("isCWC", false));
    EXPECT_FALSE(game->onScreen("CWC_LeaderboardPanel")) << "the scene load hides the board";
    // The text must be switched off again, or it would still be there the next time the board
    // opens.
    EXPECT_FALSE(game->active("CWC_LeaderboardPanel/loadingText"));
    game->quit();
}

TEST_F(EndToEnd, OfflineAtGameOverShowsHomeAndRestartAndSendsNothing) {
    auto game = startGame("offline");
    game->ok("start challenge 1 1");
    ASSERT_TRUE(game->waitFor([&] { return game->active("panel_gameOverteamSupport"); }, 60));
    // With no connection there is no board to lead to, so the panel itself has to offer the way
    // home and the restart.
    EXPECT_TRUE(game->active("panel_gameOverteamSupport_btnHome"));
    EXPECT_TRUE(game->active("panel_gameOverteamSupport_btnRestart"));
    EXPECT_FALSE(game->active("panel_gameOverteamSupport_btnClose"));
    // Leaves time for a delayed submission before the log and the service are checked.
    game->ok("run 2");
    EXPECT_EQ(game->logText().find("POST"), std::string::npos);
    // Only the game is offline; the service still runs and can be asked directly. It is new for
    // this test, so a score other than 0 could only have come from this game.
    Json board = serviceReply("/get_leaderboard", "{}");
    ASSERT_TRUE(board.is_object());
    for (auto& row : board["data"]["leaderboard"]) EXPECT_EQ(row["Score"], "0") << row.dump();
    // The player never registered, so there is no id to ask with. The daily one-wicket list must
    // be empty for everyone, which also rules out a score filed without an id.
    Json personal = serviceReply("/get_leaderboard_personal", R"({"dId":""})");
    EXPECT_TRUE(personal["data"]["leaderboardDaily"]["level1"].empty());
    game->quit();
}

}  // namespace
}  // namespace leaderboards_test

#endif
