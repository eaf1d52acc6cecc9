// The promotion feed end to end: the game fetches a feed of the test's own from the
// reference service, downloads the pictures it names and rotates them on the menu.

#include "tests/services/png_fixture.hpp"
#include "tests/services/reply_server.hpp"
#include "tests/services/service_port.hpp"

#ifdef CRICKET_SERVICES_E2E

namespace services_test {
namespace {

using PromotionFeed = ServicePort;

TEST_F(PromotionFeed, RotatesOneEntryPerReturnToTheMenuAndOpensItsStoreLink) {
    serveFeed(fiveEntryFeed());
    startGame();
    ASSERT_TRUE(waitForFeedLoad());
    EXPECT_FALSE(logContains("Error in downloading texture"));

    // Two display steps after the load: entry 1 on screen, the counter at 2.
    Json d = record();
    EXPECT_EQ(d["inGameOn"], 1);
    EXPECT_EQ(d["inGameImage3"], Json::array({256, 128}));
    EXPECT_EQ(d["inGameDisplaySequenceCounter"], 2);
    EXPECT_EQ(d["inGameLinkToBeopenedInAndroid"], androidLink(1));
    EXPECT_EQ(d["inGameLinkToBeopenedInIOS"], "https://store.test/ios/1");
    EXPECT_TRUE(send("find InGamePromotionImage")["active"].get<bool>());

    for (int expected : {2, 3, 4, 0, 1}) {
        playAndReturnToMenu();
        d = record();
        EXPECT_EQ(d["inGameLinkToBeopenedInAndroid"], androidLink(expected));
        EXPECT_EQ(d["inGameDisplaySequenceCounter"], (expected + 1) % 5);
        EXPECT_TRUE(send("find InGamePromotionImage")["active"].get<bool>());
    }

    // The feed is fetched once per process: the returns sent no second request.
    EXPECT_EQ(logCount("inGamePromotion: feed received"), 1);

    // On a desktop (neither Android nor iOS) the tap opens the Android link.
    send("tap InGamePromotionImage");
    EXPECT_EQ(send("urls")["urls"], Json::array({androidLink(1)}));
}

TEST_F(PromotionFeed, ReadsMembersByTheFeedRulesAndHidesThePromotionWhenOff) {
    Json f = fiveEntryFeed();
    f["on"] = 0;
    f["count"] = "7";
    f["Intertialfrequency"] = 2.5;
    f["IntertialfrequencyGameOver"] = "two";
    f["NativeAdsExitOn"] = true;
    f.erase("RateUsCount");
    f["game_Name"] = "  \"Best Game\"  ";
    f["game_Name1"] = "  \"Best Game\"  ";
    f["game_Link_Android2"] = "https://store.test/\"android\"/2?x=\"a b\"";
    f["game_Image4"] = "";  // an entry without a usable picture is skipped
    serveFeed(f);
    startGame(Json::parse(R"({"DataGame": {"rateUsCount": 5, "inGameDisplaySequenceCounter": 3}})"));
    ASSERT_TRUE(frameUntil([&] { return logContains("Error in downloading texture"); }));
    send("frames 10");

    Json d = record();
    EXPECT_EQ(d["inGameCount"], 7);
    EXPECT_EQ(d["Intertialfrequency"], 0);
    EXPECT_EQ(d["IntertialfrequencyGameOver"], 0);
    EXPECT_EQ(d["NativeAdsExitOn"], 0);
    EXPECT_EQ(d["rateUsCount"], 0);  // missing reads as 0
    EXPECT_EQ(d["inGameName"], "Best Game");
    EXPECT_EQ(d["inGameName1"], "  \"Best Game\"  ");
    EXPECT_EQ(d["inGameLink_Andoid2"], "https://store.test/android/2?x=a b");
    // The picture addresses stay with the feed component.
    EXPECT_EQ(d["inGameImageLink"], "");

    // "on" 0: the four usable pictures still download, nothing shows, the counter stays.
    for (const char* k : {"inGameImage", "inGameImage1", "inGameImage2", "inGameImage3"})
        EXPECT_EQ(d[k], Json::array({256, 128})) << k;
    EXPECT_TRUE(d["inGameImage4"].is_null());
    EXPECT_EQ(logCount("Error in downloading texture: entry 4 has no usable picture address"), 1);
    EXPECT_EQ(d["inGameDisplaySequenceCounter"], 3);
    EXPECT_EQ(d["inGameLinkToBeopenedInAndroid"], "");
    EXPECT_FALSE(send("find InGamePromotionImage")["active"].get<bool>());

    playAndReturnToMenu();
    EXPECT_EQ(record()["inGameDisplaySequenceCounter"], 3);
    EXPECT_FALSE(send("find InGamePromotionImage")["active"].get<bool>());
}

TEST_F(PromotionFeed, FailedAndUnreadableRepliesLeaveTheShippedRecord) {
    // 100,000 levels of nesting: refused while parsing, like any unreadable reply.
    const std::string deep = R"({"on":1,"count":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    ReplyServer replies({{"/array", {"[1, 2]", "application/json"}},
                         {"/text", {"<html>busy</html>", "text/html"}},
                         {"/deep", {deep, "application/json"}}});
    struct Case {
        std::string url;
        std::string logLine;
        int counterAfter;  // a failed request still runs the display step twice
    } cases[] = {
        {"http://127.0.0.1:9/feed", "Error While Sending for url: http://127.0.0.1:9/feed\n Error: ", 2},
        {replies.url("/missing"),
         "Error While Sending for url: " + replies.url("/missing") + "\n Error: HTTP error 404", 2},
        {replies.url("/array"), "is not a JSON object", 0},
        {replies.url("/text"), "is not a JSON object", 0},
        {replies.url("/deep"), "is not a JSON object (nested deeper than 64 levels)", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        lines.clear();
        feedUrl = c.url;
        startGame(Json::parse(R"({"DataGame": {"Intertialfrequency": 4, "inGameOn": 1}})"));
        ASSERT_TRUE(frameUntil([&] { return logContains(c.logLine); }));
        send("frames 5");
        Json d = record();
        EXPECT_EQ(d["Intertialfrequency"], 4);
        EXPECT_EQ(d["inGameName"], "");
        EXPECT_EQ(d["inGameDisplaySequenceCounter"], c.counterAfter);
    }
}

TEST_F(PromotionFeed, PicturesThatCannotBeShownAreLoggedAndSkipped) {
    // 4096 x 1 pixels: refused from its declared size, before its pixels are decoded.
    ReplyServer pictures(
        {{"/wide.png", {encodePng(4096, 1), "image/png"}}, {"/page.png", {"<html>not found</html>", "text/html"}}});
    Json f = fiveEntryFeed();
    f["game_Image1"] = pictures.url("/wide.png");
    f["game_Image2"] = pictures.url("/page.png");
    f["game_Image3"] = "file:///etc/passwd";
    serveFeed(f);
    startGame();
    ASSERT_TRUE(frameUntil(
        [&] { return logCount("Error in downloading texture") == 3 && !record()["inGameImage4"].is_null(); }));
    Json d = record();
    EXPECT_EQ(d["inGameImage"], Json::array({256, 128}));
    EXPECT_TRUE(d["inGameImage1"].is_null());
    EXPECT_TRUE(d["inGameImage2"].is_null());
    EXPECT_TRUE(d["inGameImage3"].is_null());
    EXPECT_EQ(d["inGameImage4"], Json::array({256, 128}));
    EXPECT_TRUE(logContains("Error in downloading texture: picture of 4096x1 pixels is over the 2048-pixel limit"));
    EXPECT_TRUE(logContains("Error in downloading texture: not a PNG or JPEG picture"));
    EXPECT_TRUE(logContains("Error in downloading texture: entry 3 has no usable picture address"));
}

TEST_F(PromotionFeed, AStoreLinkTheOpenerDoesNotTakeIsRefused) {
    Json f = fiveEntryFeed();
    f["game_Link_Android1"] = "file:///etc/passwd";
    serveFeed(f);
    startGame();
    ASSERT_TRUE(waitForFeedLoad());
    ASSERT_EQ(record()["inGameLinkToBeopenedInAndroid"], "file:///etc/passwd");  // entry 1 on screen
    send("tap InGamePromotionImage");
    EXPECT_EQ(send("urls")["urls"], Json::array());
    EXPECT_TRUE(logContains("refused to open address: file:///etc/passwd"));
}

TEST_F(PromotionFeed, OfflineAtLaunchSendsNothingAndKeepsTheShippedValues) {
    serveFeed(fiveEntryFeed());
    startGame(Json::parse(R"({"DataGame": {"inGameOn": 1, "rateUsCount": 2}})"), "offline");
    send("run 2");
    Json d = record();
    EXPECT_EQ(d["rateUsCount"], 2);
    EXPECT_TRUE(d["inGameImage"].is_null());
    EXPECT_FALSE(logContains("feed received"));
    EXPECT_FALSE(logContains("Error While Sending"));
    // Coming back online later does not fetch it: the feed runs only from the first start.
    send("network online");
    playAndReturnToMenu();
    send("run 1");
    EXPECT_FALSE(logContains("feed received"));
    // The stored "on" of 1 shows the (empty) picture on later menus and rotates.
    EXPECT_EQ(record()["inGameDisplaySequenceCounter"], 1);
}

}  // namespace
}  // namespace services_test

#endif
