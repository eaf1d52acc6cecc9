// The menu's side screens end to end: the two exit dialogs, quitting, sharing and the
// store links.

#include <cmath>

#include "tests/services/service_port.hpp"

#ifdef CRICKET_SERVICES_E2E

namespace services_test {
namespace {

using SideScreens = ServicePort;

bool showsMediumRect(const Json& ads) {
    for (auto& a : ads["showing"])
        if (a["rect"]["width"] == 300 && a["rect"]["height"] == 250) return true;
    return false;
}

TEST_F(SideScreens, ExitDialogCarriesTheAdOnlyWhenAllowedOnlineAndLoaded) {
    // The feed is not reachable here, so the record keeps the configured switch.
    struct Case {
        int nativeAdsExitOn;
        const char* network;
        bool fill;
        bool withAd;
    } cases[] = {
        {1, "online", true, true},   {1, "online", false, false},  // the medium rectangle never loaded
        {1, "offline", true, false}, {0, "online", true, false},
        {2, "online", true, false},  // a switch is on only at 1
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nativeAdsExitOn) + " " + c.network + (c.fill ? " fill" : " no fill"));
        lines.clear();
        Json config;
        config["DataGame"]["NativeAdsExitOn"] = c.nativeAdsExitOn;
        config["DisplayAdNetwork"]["fill"] = c.fill;
        startGame(config, c.network);
        send("run 1");
        EXPECT_EQ(state()["services"]["isMediumRectBannerLoaded"], c.fill);
        EXPECT_FALSE(showsMediumRect(send("ads")));  // never by itself after loading

        send("tap ExitClickButton");
        EXPECT_EQ(send("find UIExitWithImagePanel")["active"], c.withAd);
        EXPECT_EQ(send("find UIExitWithOutImagePanel")["active"], !c.withAd);
        EXPECT_EQ(showsMediumRect(send("ads")), c.withAd);
        Json shown = send("ads")["showing"];
        if (c.withAd)  // inside the dialog (640 x 560 in the middle), not in a corner of the screen
            for (auto& a : shown)
                if (a["rect"]["width"] == 300) {
                    EXPECT_LE(std::abs(a["rect"]["x"].get<double>()) + 150, 320) << a.dump();
                    EXPECT_LE(std::abs(a["rect"]["y"].get<double>()) + 125, 280) << a.dump();
                }
        EXPECT_FALSE(send("find UserNamePanel")["active"].get<bool>());
        EXPECT_EQ(logContains("Error. Check internet connection!"),
                  c.nativeAdsExitOn == 1 && c.network == std::string("offline"));
        bool online = c.network == std::string("online");
        EXPECT_EQ(countCalls(analyticsCalls(), "setUserProperty", Json::array({"ActiveScreenName", "Exit Screen"})),
                  online ? 1 : 0);

        // Staying closes the dialog (and its ad) and brings the name panel back.
        send(c.withAd ? "tap ExitCloseButton" : "tap ExitWithOutImageCloseButton");
        EXPECT_FALSE(send("find UIExitWithImagePanel")["active"].get<bool>());
        EXPECT_FALSE(send("find UIExitWithOutImagePanel")["active"].get<bool>());
        EXPECT_FALSE(showsMediumRect(send("ads")));
        EXPECT_TRUE(send("find UserNamePanel")["active"].get<bool>());
    }
}

TEST_F(SideScreens, QuitFromEitherDialogEndsTheGame) {
    for (const char* network : {"online", "offline"}) {
        SCOPED_TRACE(network);
        startGame({}, network);
        send("run 1");
        send("tap ExitClickButton");
        send(std::string(network) == "online" ? "tap ExitOkButton" : "tap ExitWithOutImageOkButton");
        // The game ends by itself: the next command finds no one reading it.
        EXPECT_THROW(game->sendRaw("frames 1", std::chrono::seconds(20)), std::runtime_error);
        EXPECT_EQ(game->wait(), 0);
    }
}

TEST_F(SideScreens, ShareAndStoreLinks) {
    startGame({}, "offline");
    send("run 1");
    send("tap OpenSettings");
    send("run 1");
    send("tap ShareGameHandler");
    send("tap AddRatingsHadler");
    send("tap MoreGamesHandler");
    const std::string store = "https://play.google.com/store/apps/details?id=com.sixhitter.cricket";
    EXPECT_EQ(send("shared")["shared"], Json::array({store}));
    EXPECT_EQ(send("urls")["urls"][0], store);
    EXPECT_EQ(send("urls")["urls"].size(), 2u);
}

}  // namespace
}  // namespace services_test

#endif
