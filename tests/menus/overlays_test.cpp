// What covers the screen is modal: a tap on something visible behind a panel, a board or
// a full-screen ad never reaches it; a result panel shows without a run pop-up over it.

#include <functional>

#include "tests/menus/menu_game.hpp"

namespace {

using menus_test::Game;
using menus_test::Json;
using menus_test::registeredPrefs;

// Each case starts a fresh game, puts its cover up and taps a button still visible beside it. The
// tap's return value names the object that took it, so the test can tell a tap the cover swallowed
// from one that went through.
TEST(Overlays, NothingBehindACoveringPanelTakesATap) {
    struct Case {
        const char* name;
        std::function<void(Game&)> cover;
        const char* behind;       // a button still visible beside the cover's card
        const char* takenBy;      // what takes the tap instead
        const char* mustStayOff;  // what the button behind would have opened
    };
    const Case cases[] = {
        {"settings over the menu",
         [](Game& g) {
             g.tap("OpenSettings");
             g.send("run 0.5");
         },
         "ExitClickButton", "settingsVeil", "UIExitWithOutImagePanel"},
        {"a board over the menu",
         [](Game& g) {
             g.send("network online");
             g.tap("MoveButtonWithAnimation");
             g.send("run 0.5");
             g.tap("btn_personal");
             g.send("frames 2");
         },
         "OpenSettings", "Personal_LeaderboardPanel", "settingsVeil"},
        {"pause over the match",
         [](Game& g) {
             g.send("start practice");
             g.send("run 1");
             g.tap("Pause");
         },
         "soundBtn", "panel_pause", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g(registeredPrefs());
        g.send("frames 2");
        c.cover(g);
        // Read once the cover is up, so that a change the cover itself makes to the sound is not
        // put down to the button behind.
        Json sound = g.state()["UIHandler"]["audio_paused"];
        EXPECT_EQ(g.tap(c.behind), c.takenBy);
        g.send("frames 2");
        // The pause case has nullptr here: its button is a sound button, so the audio check below
        // is what would show a press.
        if (c.mustStayOff) {
            EXPECT_FALSE(g.active(c.mustStayOff));
        }
        EXPECT_EQ(g.state()["UIHandler"]["audio_paused"], sound) << "a sound button behind was pressed";
    }
}

// The tap must be refused, not merely ignored: the coins stay at 150 both under the video and
// after it, so the second wicket can only have come from the video.
TEST(Overlays, NoTapReachesTheGameUnderARewardedVideo) {
    Game g(registeredPrefs({{"coins", 150}}));
    g.send("start challenge 1 1");
    ASSERT_TRUE(g.runUntil([&] { return g.active("panel_gameOverteamSupport"); }, 120)) << "no wicket fell";
    g.send("frames 2");
    g.tap("WatchVideoAdd");
    ASSERT_TRUE(g.send("video")["showing"].get<bool>());
    // The raw reply is kept because it is an error to be examined. The default of true makes a
    // reply without an "ok" member fail the test too.
    Json refused = g.raw("tap PayCoins");
    EXPECT_FALSE(refused.value("ok", true));
    EXPECT_NE(refused.value("error", "").find("rewarded video"), std::string::npos) << refused.dump();
    EXPECT_EQ(g.state()["GameData.coins"], 150) << "charged under the video";
    // The video's own continue still comes, once.
    ASSERT_TRUE(g.runUntil([&] { return !g.send("video")["showing"].get<bool>(); }, 60));
    g.send("frames 2");
    EXPECT_EQ(g.singleton()["wicket_limit"], 2);
    EXPECT_EQ(g.state()["GameData.coins"], 150);
}

TEST(Overlays, TheWinPanelShowsWithoutARunPopUp) {
    // Declared before the game, so it is destroyed after it and the config and catalogue files
    // outlast the run.
    support_test::TempDir data{"cricket-overlays"};
    auto catalogue = menus_test::writeCatalogue(data.path(), 2);
    Game g(registeredPrefs(), {"--config", menus_test::writeConfig(data.path(), catalogue).string()});
    g.send("start top 1");
    g.send("autoplay on");
    ASSERT_TRUE(g.runUntil([&] { return g.active("panel_gameOverTopMatch"); }, 60, 1.0 / 60)) << "not won";
    for (const char* pop : {"scr1", "scr2", "scr3", "scr4", "scr6", "scrOut"}) EXPECT_FALSE(g.active(pop)) << pop;
    // The first loop looks when the panel is first seen; two more seconds catch a pop-up that
    // comes up late.
    g.send("run 2");
    for (const char* pop : {"scr1", "scr2", "scr3", "scr4", "scr6", "scrOut"}) EXPECT_FALSE(g.active(pop)) << pop;
}

}  // namespace
