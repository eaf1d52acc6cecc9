// The advertising policy end to end: interstitial chances on the returns to the menu and
// at game over, the rewarded video standing in for an interstitial, and the two
// rewarded-video buttons of the game scene.

#include "tests/services/service_port.hpp"

#ifdef CRICKET_SERVICES_E2E

namespace services_test {
namespace {

// Drives the running game with text commands and checks what it shows, counts, logs and stores
// about advertising. The frequencies come either from a served feed, which must have loaded before
// a test goes on, or from a saved record passed at the start. Each test then creates chances by
// returning to the menu or ending an innings, and reads the counter and the showing state after
// each one. The coin and wicket tests instead set a video's outcome before tapping its button.
class Advertising : public ServicePort {
protected:
    // A one-wicket league challenge played without a shot until its game-over panel shows.
    void playChallengeToGameOver() {
        send("start challenge 1 1");
        send("frames 3");
        // Polls the panel before each further "run 2", at most 90 times, so a wicket that never
        // falls ends in a failure below and not in an endless loop.
        for (int i = 0; i < 90 && !send("find panel_gameOverteamSupport")["active"].get<bool>(); ++i) send("run 2");
        ASSERT_TRUE(send("find panel_gameOverteamSupport")["active"].get<bool>()) << "no wicket fell";
    }
    Json singleton() { return state()["Singleton"]; }
    int coins() { return state()["GameData.coins"].get<int>(); }
};

TEST_F(Advertising, MenuReturnInterstitialOnEveryThirdChanceAndTheNextLoadsAfterAClose) {
    Json f = fiveEntryFeed();
    f["Intertialfrequency"] = 3;
    serveFeed(f);
    startGame();
    ASSERT_TRUE(waitForFeedLoad());
    ASSERT_EQ(record()["Intertialfrequency"], 3);

    // With a frequency of 3, the first two chances only raise the counter to 1 and 2; the third
    // shows the ad and sets the counter back to 0.
    for (int chance = 1; chance <= 2; ++chance) {
        playAndReturnToMenu();
        EXPECT_FALSE(interstitialShowing()) << "chance " << chance;
        EXPECT_EQ(record()["IntertialfrequencyCurentCount"], chance);
    }
    // Taken before the ad is shown, so that only a load after this point can satisfy the wait that
    // follows the close.
    int loadsBefore = logCount("HandleInterstitialLoaded event received");
    playAndReturnToMenu();
    EXPECT_TRUE(interstitialShowing());
    EXPECT_EQ(record()["IntertialfrequencyCurentCount"], 0);
    EXPECT_TRUE(logContains("ShowInterstitialAds:3 / 3"));

    send("ads close");
    ASSERT_TRUE(frameUntil([&] { return logCount("HandleInterstitialLoaded event received") > loadsBefore; }, 5));
    EXPECT_EQ(logCount("HandleInterstitialClosed event received"), 1);

    // Counting starts over after a show, so this return is chance 1 again.
    playAndReturnToMenu();
    EXPECT_FALSE(interstitialShowing());
    EXPECT_EQ(record()["IntertialfrequencyCurentCount"], 1);
}

// The counter is compared for equality with the frequency, not for having reached it. Starting
// from 5 with a frequency of 3, four returns give 6, 7, 8 and 9, and none shows an ad.
TEST_F(Advertising, ACounterPastALoweredFrequencyNeverMatchesAgain) {
    Json f = fiveEntryFeed();
    f["Intertialfrequency"] = 3;
    serveFeed(f);
    startGame(Json::parse(R"({"DataGame": {"IntertialfrequencyCurentCount": 5}})"));
    ASSERT_TRUE(waitForFeedLoad());
    for (int chance = 1; chance <= 4; ++chance) {
        playAndReturnToMenu();
        EXPECT_FALSE(interstitialShowing()) << "chance " << chance;
    }
    EXPECT_EQ(record()["IntertialfrequencyCurentCount"], 9);
}

TEST_F(Advertising, AReadyRewardedVideoStandsInWhenTovexAdsIsOn) {
    Json f = fiveEntryFeed();
    // A frequency of 1 makes each return to the menu due, so the two returns below differ only in
    // whether a video is ready.
    f["Intertialfrequency"] = 1;
    f["TovexAdsIsOn"] = 1;
    serveFeed(f);
    startGame();
    ASSERT_TRUE(waitForFeedLoad());

    playAndReturnToMenu();
    EXPECT_TRUE(send("video")["showing"].get<bool>());
    EXPECT_FALSE(interstitialShowing());
    send("run 4");
    EXPECT_TRUE(logContains("Video completed - Offer a reward to the player"));
    EXPECT_EQ(coins(), 0);  // the stand-in pays nothing

    // With no video ready, the same due chance falls back to the interstitial.
    send("video unready");
    send("frames 2");
    playAndReturnToMenu();
    EXPECT_FALSE(send("video")["showing"].get<bool>());
    EXPECT_TRUE(interstitialShowing());
}

TEST_F(Advertising, OfflineMenuReturnsAreNotCountedButGameOverChancesAre) {
    // Both frequencies come from the saved record, as the game starts without a connection.
    startGame(Json::parse(R"({"DataGame": {"Intertialfrequency": 2, "IntertialfrequencyGameOver": 2}})"), "offline");
    send("run 1");
    for (int i = 0; i < 3; ++i) playAndReturnToMenu();
    EXPECT_EQ(record()["IntertialfrequencyCurentCount"], 0);
    EXPECT_FALSE(interstitialShowing());

    // The game-over panel offers close only when the innings ends online; the connection
    // drops before the tap, and the chance still counts.
    for (int chance = 1; chance <= 2; ++chance) {
        send("network online");
        playChallengeToGameOver();
        send("network offline");
        send("tap panel_gameOverteamSupport_btnClose");
        // With a frequency of 2, the first chance leaves the counter at 1 and the second shows the
        // ad and leaves it at 0, which is what chance % 2 gives.
        EXPECT_EQ(record()["IntertialfrequencyGameOverCurentCount"], chance % 2) << "chance " << chance;
        EXPECT_EQ(interstitialShowing(), chance == 2) << "chance " << chance;
    }
}

TEST_F(Advertising, AFinishedCoinVideoPaysExactlyTwentyAndStoresThemAtOnce) {
    startGame({}, "offline");
    send("run 1");
    send("start practice");
    send("frames 3");
    send("tap btn_more_coins");
    send("frames 2");

    send("tap btn_watch_video_coins");
    EXPECT_TRUE(send("video")["showing"].get<bool>());
    EXPECT_EQ(coins(), 0);  // nothing before the video has finished
    send("run 4");
    EXPECT_EQ(coins(), 20);
    // The stored preference is read besides the live total, so a reward held only in memory would
    // fail here.
    EXPECT_EQ(send("prefs")["prefs"]["coins"], 20);
    EXPECT_EQ(send("text panel_moreCoins/box/txt_moreCoins")["text"], "20");

    // Both outcomes run after the paid one, so the total must stay at 20; a wrong payment would
    // make it 40.
    for (const char* result : {"skipped", "failed"}) {
        send(std::string("video result ") + result);
        send("tap btn_watch_video_coins");
        send("run 4");
        EXPECT_EQ(coins(), 20) << result;
        EXPECT_EQ(send("prefs")["prefs"]["coins"], 20) << result;
    }
    EXPECT_TRUE(logContains("Video was skipped - Do NOT reward the player"));
    EXPECT_TRUE(logContains("Video failed to show"));
}

TEST_F(Advertising, TheWicketVideoContinuesTheInningsOnlyWhenFinished) {
    startGame({}, "offline");
    send("run 1");
    // The outcome is set ahead of the tap, since the video ends with whatever result is set for
    // it.
    send("video result skipped");
    playChallengeToGameOver();
    send("tap panel_gameOverteamSupport/panel/WatchVideoAdd");
    send("run 4");
    // A skipped video leaves the limit at 1 and the panel open, so the same button can be tapped
    // again below without playing another innings.
    EXPECT_EQ(singleton()["wicket_limit"], 1);
    EXPECT_TRUE(send("find panel_gameOverteamSupport")["active"].get<bool>());

    send("video result finished");
    send("tap panel_gameOverteamSupport/panel/WatchVideoAdd");
    send("run 4");
    // The finished video raises the limit from 1 to 2, which lets the innings go on after its
    // first wicket, and the panel closes.
    EXPECT_EQ(singleton()["wicket_limit"], 2);
    EXPECT_FALSE(send("find panel_gameOverteamSupport")["active"].get<bool>());
}

}  // namespace
}  // namespace services_test

#endif
