// The promotion's display step on the menu's picture, in process (offline, so the feed
// itself never runs and the record holds what the test gives it).

#include <gtest/gtest.h>
#include <memory>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "menus/UIHandler.hpp"
#include "platform/services.hpp"
#include "services/DataGame.hpp"
#include "services/PictureDecoder.hpp"
#include "services/inGamePromotion.hpp"
#include "tests/support/driver_process.hpp"

namespace {

using game::DataGame;

// Holds a record with five complete entries and a menu with one hidden picture. The tests change
// the record, run the display step by hand and compare the picture, the links and the counter.
class PromotionDisplay : public ::testing::Test {
protected:
    PromotionDisplay() {
        platform::Options o;
        o.dataDir = dir.path();
        o.logToStderr = false;
        o.forceNetwork = false;
        services = std::make_unique<platform::Services>(world, o);
        for (int e = 0; e < 5; ++e) {
            auto picture = std::make_shared<engine::Picture>();
            // Each entry has its own width, 1 to 5 pixels, and the pixel buffer matches it at four
            // bytes per pixel.
            picture->width = e + 1;
            picture->height = 1;
            picture->rgba.assign(static_cast<std::size_t>(e + 1) * 4, 0xff);
            record.image(e) = game::PictureDecoder::toSprite(picture, "entry" + std::to_string(e));
            record.linkAndroid(e) = "https://store.test/a/" + std::to_string(e);
            record.linkIOS(e) = "https://store.test/i/" + std::to_string(e);
        }
        world.registerScene("MenuScene", [this](engine::World& w) {
            auto& h = w.create("UIHandler").addComponent<game::UIHandler>();
            h.dataGame = &record;
            auto& canvas = w.create("canvas");
            canvas.addComponent<engine::Canvas>();
            auto& promo = w.create("InGamePromotionImage", &canvas);
            promo.addComponent<engine::Image>();
            // Starting hidden means that a picture found active was turned on by the display step.
            promo.setActive(false);
            h.InGamePromotionImage = promo;
            // The world owns this object; the fixture keeps only a plain pointer, good for as long
            // as this scene stays loaded.
            picture = &promo;
            w.create("inGamePromotion").addComponent<game::inGamePromotion>();
        });
        world.loadScene("MenuScene");
        // `inGameOn` is still 0 during this first frame, so the picture stays hidden and the
        // counter stays at 0 until a test switches the promotion on.
        world.step(1.0 / 60);
    }
    void display() { game::inGamePromotion::Instance->SetUpAndDisplayInGamePromotion(); }
    const engine::SpriteRef& shown() { return picture->getComponent<engine::Image>()->sprite; }

    support_test::TempDir dir{"cricket-services-promotion"};
    engine::World world{7};
    std::unique_ptr<platform::Services> services;
    DataGame record;
    engine::GameObject* picture = nullptr;
};

TEST_F(PromotionDisplay, EachStepShowsTheNextEntryAndWrapsAfterTheFifth) {
    record.inGameOn = 1;
    // The counter names the entry to show next and moves on after it. After entry 4 it becomes (4
    // + 1) % 5 = 0, so the sixth step shows entry 0 again.
    for (int expected : {0, 1, 2, 3, 4, 0}) {
        display();
        EXPECT_EQ(shown(), record.image(expected)) << expected;
        EXPECT_EQ(record.inGameLinkToBeopenedInAndroid, record.linkAndroid(expected));
        EXPECT_EQ(record.inGameLinkToBeopenedInIOS, record.linkIOS(expected));
        EXPECT_EQ(record.inGameDisplaySequenceCounter, (expected + 1) % 5);
    }
    EXPECT_TRUE(picture->activeSelf());
}

TEST_F(PromotionDisplay, ACounterOutOfRangeShowsNothingNewButResets) {
    record.inGameOn = 1;
    // No entry has number 7, so this step leaves the picture and link alone and only brings the
    // counter back to 0, from where the next step can go on.
    record.inGameDisplaySequenceCounter = 7;
    record.inGameLinkToBeopenedInAndroid = "kept";
    display();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(record.inGameLinkToBeopenedInAndroid, "kept");
    EXPECT_FALSE(picture->activeSelf()) << "no picture: no blank tile";
    EXPECT_EQ(record.inGameDisplaySequenceCounter, 0);
}

TEST_F(PromotionDisplay, AnEntryWithoutAPictureIsSkipped) {
    record.inGameOn = 1;
    record.image(1) = nullptr;
    record.image(2) = nullptr;
    // After entry 0 the counter is at 1. The next step passes over 1 and 2 within the same call
    // and shows 3, so an empty entry does not cost a turn; after 4 it wraps to 0 and skips to 3
    // again.
    for (int expected : {0, 3, 4, 0, 3}) {
        display();
        EXPECT_EQ(shown(), record.image(expected)) << expected;
        // The link has to move along with the picture, or a tap would open the store page of a
        // skipped entry.
        EXPECT_EQ(record.inGameLinkToBeopenedInAndroid, record.linkAndroid(expected));
        EXPECT_TRUE(picture->activeSelf());
    }
    // No entry with a picture at all: nothing shows.
    for (int e = 0; e < 5; ++e) record.image(e) = nullptr;
    // The picture is still active from the loop above, so this call has to hide it, and the search
    // has to end although no entry qualifies.
    display();
    EXPECT_FALSE(picture->activeSelf());
}

TEST_F(PromotionDisplay, OnlyOneMeansOn) {
    for (int on : {0, 2, -1}) {
        record.inGameOn = on;
        // Set again on each pass, and not to 0, so that both an advance and a reset would be
        // noticed. While off, the step leaves the counter and the link untouched, and the rotation
        // can later resume at entry 3.
        record.inGameDisplaySequenceCounter = 3;
        display();
        EXPECT_FALSE(picture->activeSelf()) << on;
        EXPECT_EQ(record.inGameDisplaySequenceCounter, 3) << on;
        EXPECT_EQ(record.inGameLinkToBeopenedInAndroid, "") << on;
    }
}

}  // namespace
