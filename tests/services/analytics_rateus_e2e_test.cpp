// Analytics calls and the rate-us prompt end to end, read back through the port.

#include "tests/services/service_port.hpp"

#ifdef CRICKET_SERVICES_E2E

namespace services_test {
namespace {

using AnalyticsAndRateUs = ServicePort;

// Plays through menus and matches, then checks the list of calls the analytics service received,
// the game's log and the rate dialog. Calls are matched by operation and exact arguments, and
// their counts add up from the start of the game, so repeated work shows as a higher number.
// Online and offline runs follow similar paths, which separates the calls that need a connection
// from those sent regardless. The rate-us test gets its frequency from a feed and must wait for it
// to load.
const Json kLogin = Json::array({"login", Json::object()});

TEST_F(AnalyticsAndRateUs, ScreensAndMatchLabelsReachTheServiceOnline) {
    // Written before the start so that the game launches with twelve matches unlocked; top match
    // 12 is started further down.
    writePrefs({{"unlockedMatches", 12}});
    startGame();
    send("run 1");
    Json calls = analyticsCalls();
    EXPECT_EQ(countCalls(calls, "checkDependencies", Json::array({"Available"})), 1);
    EXPECT_EQ(countCalls(calls, "setCollectionEnabled", Json::array({true})), 1);
    EXPECT_EQ(countCalls(calls, "logEvent", kLogin), 1);
    EXPECT_EQ(countCalls(calls, "setUserProperty", Json::array({"sign_up_method", "Custom Login"})), 1);
    // The game state reports "Home" when it is created and again after the scene load.
    EXPECT_EQ(countCalls(calls, "setUserProperty", Json::array({"ActiveScreenName", "Home"})), 2);
    // The registration panel shows the stored name, title-cased, and reports it.
    EXPECT_EQ(countCalls(calls, "setUserId", Json::array({"Tester"})), 1);
    EXPECT_EQ(countCalls(calls, "setUserProperty", Json::array({"ActiveScreenName", "HomeScene_UserProperty"})), 1);
    EXPECT_EQ(countCalls(calls, "logEvent",
                         Json::array({"Active Screen", {{"active_screen", "HomeScene_CrrentScreenCustomEvent"}}})),
              1);
    EXPECT_EQ(countCalls(calls, "setCurrentScreen", Json::array({"HomeScene_CurrentScreenEvent", "Stumps"})), 1);

    send("start practice");
    send("frames 3");
    // The earlier list is a snapshot, so it has to be fetched again to include what the practice
    // match sent.
    calls = analyticsCalls();
    EXPECT_EQ(countCalls(calls, "setUserProperty", Json::array({"ActiveScreenName", "GamePlay"})), 1);
    EXPECT_EQ(countCalls(calls, "setUserProperty", Json::array({"ActiveTeam", "Practice Mode"})), 1);

    struct Case {
        const char* start;
        // Compared as a whole string, so the doubled spaces in the first label are part of what is
        // expected.
        const char* label;
    } cases[] = {{"start top 12", "Top Matches -  Match -  12"}, {"start challenge 1 3", "Delhi - 3 wickets"}};
    for (auto& c : cases) {
        send(c.start);
        send("frames 3");
        EXPECT_EQ(countCalls(analyticsCalls(), "setUserProperty", Json::array({"ActiveTeam", c.label})), 1) << c.start;
    }

    // Every menu load builds another analytics component: its copy checks the
    // dependencies again and sends another login, while the first stays registered.
    send("tap Pause");
    send("tap panel_pause/GoToMainMenu");
    send("frames 3");
    calls = analyticsCalls();
    // One login from the launch and one from the return to the menu; the single onMessageReceived
    // below shows that the handler was registered only once.
    EXPECT_EQ(countCalls(calls, "logEvent", kLogin), 2);
    EXPECT_EQ(countCalls(calls, "checkDependencies", Json::array({"Available"})), 2);
    EXPECT_EQ(countCalls(calls, "onMessageReceived", Json::array()), 1);

    send("analytics message promo-server");
    send("frames 2");
    EXPECT_TRUE(logContains("Received a new message from: promo-server"));
    EXPECT_TRUE(logContains("Received a messaging registration token"));
}

TEST_F(AnalyticsAndRateUs, GuardedOperationsSendNothingOffline) {
    writePrefs({{"unlockedMatches", 12}});
    startGame({}, "offline");
    send("run 1");
    send("start practice");
    send("frames 3");
    send("start top 12");
    send("frames 3");
    send("tap Pause");
    send("tap panel_pause/GoToMainMenu");
    send("frames 3");
    send("tap ExitClickButton");
    // Back online, the lost values are not sent after all.
    send("network online");
    send("frames 3");

    Json calls = analyticsCalls();
    // Checks each call instead of counting known ones, so an unexpected property or event fails
    // too. Only the sign-up property and the login event may pass without a connection.
    for (auto& c : calls) {
        EXPECT_NE(c["op"], "checkDependencies") << c.dump();
        if (c["op"] == "setUserProperty") {
            EXPECT_EQ(c["args"][0], "sign_up_method") << c.dump();
        }
        if (c["op"] == "logEvent") {
            EXPECT_EQ(c["args"][0], "login") << c.dump();
        }
    }
    // The launch and the return to the menu each send a login, even offline.
    EXPECT_EQ(countCalls(calls, "logEvent", kLogin), 2);
    EXPECT_EQ(logCount("Network NotReachable"), 2);
    EXPECT_FALSE(logContains("Enabling data collection."));
}

// Both cases start with status 5 and differ in what the fix leaves behind. A result of 3 is logged
// and kept, and collection stays off; a result of 0 enables collection exactly once.
TEST_F(AnalyticsAndRateUs, DependenciesThatCannotBeFixedLogTheirStatus) {
    struct Case {
        int afterFix;
        const char* logLine;
        int status;
    } cases[] = {{3, "Could not resolve all Loriet dependencies: UnavailableMissing", 3},
                 {0, "Enabling data collection.", 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        // Empties the collected lines so that output from the first case cannot satisfy the checks
        // of the second.
        lines.clear();
        Json config;
        config["Analytics"] = {{"dependencyStatus", 5}, {"statusAfterFix", c.afterFix}};
        startGame(config);
        // The outcome appears some frames after the start, so the state is read only once its log
        // line has arrived.
        ASSERT_TRUE(frameUntil([&] { return logContains(c.logLine); }, 5));
        EXPECT_EQ(state()["services"]["LorietManager.dependencyStatus"], c.status);
        EXPECT_EQ(countCalls(analyticsCalls(), "setCollectionEnabled", Json::array({true})), c.afterFix == 0 ? 1 : 0);
    }
}

// The dialog is due when the counter reaches 3, so twelve moments show it at 3, 6, 9 and 12, once
// for each possible answer.
TEST_F(AnalyticsAndRateUs, RateUsEveryThirdMomentWhateverTheAnswer) {
    Json f = fiveEntryFeed();
    f["RateUsCount"] = 3;
    serveFeed(f);
    startGame();
    ASSERT_TRUE(waitForFeedLoad());
    ASSERT_EQ(record()["rateUsCount"], 3);
    send("tap OpenModeSelection");

    // The answer given at each moment that shows the dialog.
    const std::map<int, std::pair<std::string, std::string>> answers = {
        {3, {"No Thanks", "rate us declined"}},
        {6, {"Rate Us", "rate us!!!"}},
        {9, {"Later", "remind me later"}},
        {12, {"dismiss", "rate us dialog dismissed :("}}};
    for (int moment = 1; moment <= 12; ++moment) {
        SCOPED_TRACE("moment " + std::to_string(moment));
        send("tap obj_mode1");
        Json dialog = send("dialog")["dialog"];
        auto due = answers.find(moment);
        if (due == answers.end()) {
            EXPECT_TRUE(dialog.is_null());
            // Between dialogs the counter is the moment modulo 3: moments 4 and 5 give 1 and 2.
            EXPECT_EQ(record()["rateUsCurentCount"], moment % 3);
        } else {
            ASSERT_FALSE(dialog.is_null());
            EXPECT_EQ(dialog["kind"], "rate");
            EXPECT_EQ(dialog["title"], "Cricket");
            EXPECT_EQ(dialog["message"], "Enjoying the Game? Please give us a Review. Thanks for your support!");
            EXPECT_EQ(dialog["buttons"], Json::array({"Rate Us", "No Thanks", "Later"}));
            // The counter is already back at 0 before an answer is given, so no answer can change
            // when the next dialog comes.
            EXPECT_EQ(record()["rateUsCurentCount"], 0);
            send("answer " + due->second.first);
            EXPECT_TRUE(logContains(due->second.second));
        }
        // Goes back to the mode selection so that the next pass can tap the same mode again.
        send("tap btn_ipl_back");
    }
    EXPECT_EQ(logCount("Show rate us"), 4);
    EXPECT_EQ(logCount("ShowPopUp Rateus"), 4);
    // Four dialogs leave a single address, because only the "Rate Us" answer at moment 6 opens the
    // store page.
    EXPECT_EQ(send("urls")["urls"],
              Json::array({"https://play.google.com/store/apps/details?id=com.sixhitter.cricket"}));
}

}  // namespace
}  // namespace services_test

#endif
