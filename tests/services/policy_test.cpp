// The counting rules of the ad policy and the rate-us prompt, in a menu scene built in
// process over the local ad networks and dialogs.

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "engine/world.hpp"
#include "menus/UIHandler.hpp"
#include "platform/services.hpp"
#include "services/DataGame.hpp"
#include "services/KestrinMobileAdsDemoScript.hpp"
#include "services/NativeRateUsManager.hpp"
#include "services/ThirdPartyManager.hpp"
#include "services/TovexVideoAdsManager.hpp"
#include "services/VarnelManager.hpp"
#include "tests/support/driver_process.hpp"

namespace {

using game::DataGame;

// Each test gets its own world, services and record. Tests set up a rule by writing to `record`
// directly, call a manager, then look at the local ad network or dialogs to see what came of it.
class PolicyWorld : public ::testing::Test {
protected:
    PolicyWorld() {
        platform::Options o;
        o.dataDir = dir.path();
        o.logToStderr = false;
        o.forceNetwork = true;
        // The services have to exist before the scene loads, because the components' starts and ad
        // loads run in the frames right after it.
        services = std::make_unique<platform::Services>(world, o);
        world.registerScene("MenuScene", [this](engine::World& w) {
            // The scene's components get the address of the fixture's record, so a value a test
            // writes there is what the next call reads.
            w.create("UIHandler").addComponent<game::UIHandler>().dataGame = &record;
            auto& ads = w.create("VarnelManager");
            ads.addComponent<game::VarnelManager>();
            ads.addComponent<game::KestrinMobileAdsDemoScript>();
            w.create("TovexVideoAdsManager").addComponent<game::TovexVideoAdsManager>();
            w.create("ThirdPartyManager").addComponent<game::ThirdPartyManager>().dataGame = &record;
            w.create("NativeRateUsManager").addComponent<game::NativeRateUsManager>();
        });
        world.loadScene("MenuScene");
        frames(3);  // starts, then the three ad units' load events
    }
    // Fixed steps of a sixtieth of a second make the outcome independent of real time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(1.0 / 60);
    }
    // Dereferenced without a check, so it may be used only once the constructor has loaded the
    // scene.
    game::VarnelManager& ads() { return *game::VarnelManager::Instance; }
    platform::LocalDisplayAdNetwork& display() { return services->localDisplayAds(); }

    // Runs `chance` n times; counts the interstitials it showed (each is closed again,
    // and the next one loads, before the next chance).
    int shownOver(int n, const std::function<void()>& chance) {
        int shown = 0;
        for (int i = 0; i < n; ++i) {
            chance();
            if (display().interstitialShowing()) {
                ++shown;
                // An interstitial left open would be counted again at the next chance. The frames
                // after closing let a new one load; without them the next due chance could find
                // nothing to show.
                display().closeInterstitial();
                frames(3);
            }
        }
        return shown;
    }

    // Members are destroyed in reverse order, so the services go before the world they were built
    // with, and the directory goes last.
    support_test::TempDir dir{"cricket-services-policy"};
    engine::World world{7};
    std::unique_ptr<platform::Services> services;
    DataGame record;
};

TEST_F(PolicyWorld, InterstitialChancesCountByEquality) {
    // The counter goes up first and is then compared with the frequency; a match shows the ad and
    // sets it back to 0. With frequency 3 from 0, four chances count 1, 2, 3 (shown, back to 0),
    // 1. From 5 they count 6, 7, 8 and pass no match, so nothing shows.
    struct Case {
        int frequency, counter, chances, shown, counterAfter;
    } cases[] = {
        {1, 0, 3, 3, 0},   // every chance
        {3, 0, 4, 1, 1},   // the third, then a new count
        {0, 4, 3, 0, 4},   // off: the counter is not touched
        {-2, 0, 3, 0, 3},  // never matches
        {3, 5, 3, 0, 8},   // already past a lowered frequency
    };
    for (auto& c : cases) {
        SCOPED_TRACE("frequency " + std::to_string(c.frequency) + " from " + std::to_string(c.counter));
        record.Intertialfrequency = c.frequency;
        // The same record serves the whole table, so both the frequency and the counter are set
        // anew for each case.
        record.IntertialfrequencyCurentCount = c.counter;
        EXPECT_EQ(shownOver(c.chances, [&] { ads().ShowInterstitialAds(); }), c.shown);
        EXPECT_EQ(record.IntertialfrequencyCurentCount, c.counterAfter);

        record.IntertialfrequencyGameOver = c.frequency;
        record.IntertialfrequencyGameOverCurentCount = c.counter;
        EXPECT_EQ(shownOver(c.chances, [&] { ads().ShowInterstitialAdsOfGameOver(); }), c.shown);
        EXPECT_EQ(record.IntertialfrequencyGameOverCurentCount, c.counterAfter);
        EXPECT_EQ(record.IntertialfrequencyCurentCount, c.counterAfter);  // the kinds count apart
    }
}

TEST_F(PolicyWorld, ADueChanceWithoutALoadedInterstitialIsUsedUp) {
    display().settings().fill = false;
    game::KestrinMobileAdsDemoScript& wrapper = *ads().kestrinAds;
    // The constructor's frames have already loaded an interstitial, so switching fill off is not
    // enough: a new request has to run and come back empty.
    wrapper.RequestInterstitialAds();
    frames(2);
    record.Intertialfrequency = 1;
    ads().ShowInterstitialAds();
    EXPECT_FALSE(display().interstitialShowing());
    // The counter went from 0 to 1, matched, and was reset although nothing appeared. A missed ad
    // is not carried over to the next chance.
    EXPECT_EQ(record.IntertialfrequencyCurentCount, 0);
}

TEST_F(PolicyWorld, BannerSwitchesAreOnOnlyAtOne) {
    for (int value : {1, 0, 2, -1}) {
        record.Banneringameon = value;
        // The two switches are paired so that at most one is on: 1 gives 1 and 0, 0 gives 0 and 1,
        // while 2 gives 2 and -1 and -1 gives -1 and 2, which turn on neither.
        record.Banneroutgameon = 1 - value;
        ads().ShowInGameBannerAds();
        EXPECT_EQ(display().bannerVisible(), value == 1) << value;
        // A switch that is off has to hide the banner, not just leave it alone: with value 1 the
        // call above has just shown it.
        ads().ShowOutGameBannerAds();
        EXPECT_EQ(display().bannerVisible(), 1 - value == 1) << value;
    }
}

TEST_F(PolicyWorld, RateUsCountsMomentsByEquality) {
    // The same counting as for interstitials. With frequency 3, seven moments show the prompt at
    // the third and sixth and leave the counter at 1.
    struct Case {
        int frequency, counter, moments, shown, counterAfter;
    } cases[] = {
        {1, 0, 3, 3, 0},  {3, 0, 7, 2, 1}, {0, 2, 3, 0, 2},  // off: the counter is not touched
        {-1, 0, 2, 0, 2},                                    // never matches
        {2, 4, 3, 0, 7},                                     // the feed lowered 5 to 2 after the fourth moment
    };
    auto& dialogs = services->dialogs();
    for (auto& c : cases) {
        SCOPED_TRACE("frequency " + std::to_string(c.frequency) + " from " + std::to_string(c.counter));
        record.rateUsCount = c.frequency;
        record.rateUsCurentCount = c.counter;
        int shown = 0;
        for (int i = 0; i < c.moments; ++i) {
            game::ThirdPartyManager::Instance->ShowNativeRateUsPopUp();
            if (dialogs.current()) {
                ++shown;
                EXPECT_EQ(dialogs.current()->kind, "rate");
                // Answering closes the dialog; left open, it would be counted again at the next
                // moment.
                dialogs.answer("Rate Us");
            }
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(record.rateUsCurentCount, c.counterAfter);
    }
}

}  // namespace

namespace {

TEST_F(PolicyWorld, ShareSendsTheStoreLinkAsHtmlTextAndNothingWhenItIsEmpty) {
    auto* handler = world.findObjectOfType<game::UIHandler>();
    ASSERT_NE(handler, nullptr);
    // The empty link goes first, while nothing has been shared yet, so the single entry found
    // later can come only from the second call.
    handler->shareLinkAndroid.clear();
    handler->ShareGameHandler();
    EXPECT_TRUE(services->share().shared().empty());

    handler->shareLinkAndroid = "https://store.test/app";
    handler->ShareGameHandler();
    ASSERT_EQ(services->share().shared().size(), 1u);
    const platform::ShareRequest& sent = services->share().shared().back();
    EXPECT_EQ(sent.text, "https://store.test/app");
    // The text is the bare link, yet it is sent with the HTML type.
    EXPECT_EQ(sent.mimeType, "text/html");
    EXPECT_EQ(sent.subject, "");
    EXPECT_EQ(sent.chooserTitle, "");
}

}  // namespace
