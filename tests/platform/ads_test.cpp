/*
 * Drives the local ad networks by hand, with poll standing in for frames, and checks which events
 * arrive, in what order and on which poll. Display ads go through create, load, a poll that
 * delivers the outcome, then show; nothing is reported inside load itself. Video ads go through
 * initialize and show, and hand back one result when the countdown ends. The settings objects
 * decide fill, duration and result, so a test changes them before the step that reads them.
 */
#include "platform/ads.hpp"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Writes the events of several ads into one list, so their order across ads can be compared. The
// callbacks hold a pointer to the recorder, which must therefore stay alive and in place while an
// ad can still report; the unit name is copied into each.
struct Recorder {
    std::vector<std::string> events;
    AdEvents for_(const std::string& unit) {
        AdEvents e;
        e.loaded = [this, unit] { events.push_back(unit + " loaded"); };
        e.failedToLoad = [this, unit](const std::string& m) { events.push_back(unit + " failed: " + m); };
        e.opening = [this, unit] { events.push_back(unit + " opening"); };
        e.closed = [this, unit] { events.push_back(unit + " closed"); };
        return e;
    }
};

TEST(DisplayAds, BannerLoadsOnTheNextFrameAndShowsWhereItWasPlaced) {
    LocalDisplayAdNetwork net;
    Recorder rec;
    auto banner = net.createBanner("banner-unit", AdSize::banner(), AdPosition::top, rec.for_("banner"));
    auto rect = net.createBanner("rect-unit", AdSize::mediumRectangle(), AdPosition::bottomLeft, rec.for_("rect"));
    AdRequest req;
    req.keywords = {"game"};
    req.extras["color_bg"] = "9B30FF";
    banner->load(req);
    // Hidden before it loads: loading must not bring it back on screen.
    rect->hide();
    rect->load(req);
    EXPECT_TRUE(rec.events.empty());  // events come on a later frame, as from a real network
    EXPECT_FALSE(net.bannerVisible());
    net.poll(1.0 / 60);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"banner loaded", "rect loaded"}));
    EXPECT_TRUE(banner->visible());
    EXPECT_FALSE(rect->visible());  // loaded while hidden stays hidden
    EXPECT_TRUE(rect->loaded());
    auto r = net.bannerRect(AdSize::banner());
    ASSERT_TRUE(r);
    // Positions are centres, measured from the middle of a screen 1280 by 720. The top edge is at
    // 360 and the banner is 50 high, so its centre lies at 335.
    EXPECT_FLOAT_EQ(r->y, 360 - 25);
    EXPECT_FLOAT_EQ(r->width, 320);
    // A loaded but hidden banner has no rectangle; it gets one after show.
    EXPECT_FALSE(net.bannerRect(AdSize::mediumRectangle()));
    rect->show();
    auto rr = net.bannerRect(AdSize::mediumRectangle());
    ASSERT_TRUE(rr);
    // The 300 by 250 rectangle sits in the bottom left corner: -640 + 150 = -490 across and -360 +
    // 125 = -235 up.
    EXPECT_FLOAT_EQ(rr->x, -640 + 150);
    EXPECT_FLOAT_EQ(rr->y, -360 + 125);
    EXPECT_EQ(net.placeholders().size(), 2u);
    EXPECT_EQ(net.lastRequests().at("rect-unit").extras.at("color_bg"), "9B30FF");
    banner->hide();
    rect.reset();  // dropping the view destroys it
    EXPECT_FALSE(net.bannerVisible());
    EXPECT_TRUE(net.placeholders().empty());
}

TEST(DisplayAds, WithoutFillLoadsFailAndADestroyedUnitHearsNothing) {
    LocalDisplayAdNetwork net;
    net.settings().fill = false;
    Recorder rec;
    auto banner = net.createBanner("b", AdSize::banner(), AdPosition::top, rec.for_("banner"));
    auto inter = net.createInterstitial("i", rec.for_("inter"));
    banner->load({});
    inter->load({});
    auto gone = net.createInterstitial("g", rec.for_("gone"));
    gone->load({});
    // Dropped between load and poll, while its answer is still due. The event list below has no
    // entry for it.
    gone.reset();
    net.poll(0.02);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"banner failed: No fill", "inter failed: No fill"}));
    EXPECT_FALSE(inter->isLoaded());
    inter->show();  // nothing to show
    EXPECT_FALSE(net.interstitialShowing());
    // Fill is looked at again for a later load, so the same interstitial object can recover from a
    // failure.
    net.settings().fill = true;
    inter->load({});
    net.poll(0.02);
    EXPECT_TRUE(inter->isLoaded());
}

TEST(DisplayAds, InterstitialShowsOnceAndClosesAfterItsTimeOrWhenClosed) {
    LocalDisplayAdNetwork net;
    net.settings().interstitialSeconds = 1.0;
    Recorder rec;
    std::shared_ptr<InterstitialAd> inter;
    // As the game does: on close, a fresh interstitial replaces the closed one.
    int created = 0;
    // The lambda calls itself through the std::function, so it captures by reference and the
    // variable must outlive the callbacks. Assigning inter in the closed callback lets go of the
    // very ad that is reporting, which the network has to withstand.
    std::function<void()> request = [&] {
        AdEvents e = rec.for_("inter");
        // Replaces the recorder's own closed callback, hence the push by hand to keep the event in
        // the list.
        e.closed = [&] {
            rec.events.push_back("inter closed");
            request();
        };
        inter = net.createInterstitial("i" + std::to_string(++created), e);
        inter->load({});
    };
    request();
    net.poll(0.02);
    ASSERT_TRUE(inter->isLoaded());
    inter->show();
    EXPECT_TRUE(net.interstitialShowing());
    EXPECT_FALSE(inter->isLoaded());  // a showing ad cannot be shown again
    net.poll(0.5);
    EXPECT_TRUE(net.interstitialShowing());
    EXPECT_EQ(net.placeholders().at(0).kind, "interstitial");
    // 0.5 + 0.6 = 1.1 seconds, past the 1.0 set above.
    net.poll(0.6);
    EXPECT_FALSE(net.interstitialShowing());
    // The replacement was requested during the last poll, so its loaded event needs one more.
    net.poll(0.02);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"inter loaded", "inter opening", "inter closed", "inter loaded"}));
    EXPECT_EQ(created, 2);
    inter->show();
    net.poll(0.02);
    net.closeInterstitial();
    net.poll(0.02);
    EXPECT_FALSE(net.interstitialShowing());
    // One ad at the start, one after the timeout and one after the close by hand: both ways of
    // closing run the same callback.
    EXPECT_EQ(created, 3);
}

// An unready network gives failed even though the setting says finished, and no video shows. In
// each case the callback comes exactly once.
TEST(VideoAds, ResultFollowsTheSettingAfterTheCountdown) {
    struct Case {
        ShowResult setting;
        bool ready;
        ShowResult expected;
    };
    const Case cases[] = {
        {ShowResult::finished, true, ShowResult::finished},
        {ShowResult::skipped, true, ShowResult::skipped},
        {ShowResult::failed, true, ShowResult::failed},
        {ShowResult::finished, false, ShowResult::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.expected));
        LocalVideoAdNetwork net;
        EXPECT_FALSE(net.isReady("rewardedVideo"));  // not before initialisation
        net.initialize("game-id", true);
        net.settings().ready = c.ready;
        EXPECT_EQ(net.isReady("rewardedVideo"), c.ready);
        std::vector<ShowResult> results;
        net.show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
        EXPECT_EQ(net.videoShowing(), c.ready);
        net.settings().result = c.setting;  // set while it plays: read when it ends
        // 179 frames are about 2.98 seconds and the two below bring it to about 3.02, so the end
        // of the video is pinned to the 3 second mark within a frame or so.
        for (int frame = 0; frame < 179; ++frame) net.poll(1.0 / 60);
        if (c.ready) {
            EXPECT_TRUE(results.empty());
            EXPECT_GT(net.videoSecondsLeft(), 0);
            EXPECT_EQ(net.placeholders().size(), 1u);
        }
        for (int frame = 0; frame < 2; ++frame) net.poll(1.0 / 60);
        EXPECT_EQ(results, std::vector<ShowResult>{c.expected});
        EXPECT_FALSE(net.videoShowing());
    }
}

}  // namespace
