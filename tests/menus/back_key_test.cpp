// The back key (Escape, `press Cancel`) on every screen, and input that no step can take:
// a hit pressed while time stands still, a key pressed while a scene loads.

#include <functional>

#include "tests/menus/menu_game.hpp"

namespace {

using menus_test::Game;
using menus_test::Json;
using menus_test::registeredPrefs;

// Plays the game through text commands and taps, checking what one press of the back key does on
// each screen and what becomes of a key pressed when no step can take it. Each case starts its own
// Game, brings it to the wanted state, presses the key and reads object states, the time scale or
// the log. Frames or game time must pass between a press and its check, which is why back() runs
// two frames. Waits for a match to end have a limit, so a stuck match fails instead of hanging.
void back(Game& g) {
    g.send("press Cancel");
    g.send("frames 2");
}

// A catalogue of easy chases (the first run wins) and the flags that load it.
std::vector<std::string> easyChases(const support_test::TempDir& dir) {
    // The catalogue and the config are written into the caller's directory, so that directory must
    // outlive every Game started with these flags.
    auto catalogue = menus_test::writeCatalogue(dir.path(), 3);
    return {"--config", menus_test::writeConfig(dir.path(), catalogue).string()};
}

void winTopMatchOne(Game& g) {
    g.send("start top 1");
    g.send("autoplay on");
    // ASSERT needs a void function and leaves only this helper when it fails; the calling test
    // runs on.
    ASSERT_TRUE(g.runUntil([&] { return g.active("btn_next"); }, 60)) << "not won";
    // Switched off so that autoplay does not carry on into the steps that follow the win.
    g.send("autoplay off");
}

// Autoplay stays off: the match is left to run without a batting key until a wicket ends it.
void loseChallenge(Game& g) {
    g.send("start challenge 1 1");
    ASSERT_TRUE(g.runUntil([&] { return g.active("panel_gameOverteamSupport"); }, 120)) << "no wicket fell";
}

// Asks whether the object can be seen, not whether it is active. The settings panel, the name box
// and the boards are checked this way.
bool onScreen(Game& g, const std::string& name) { return g.send("find " + name)["on_screen"].get<bool>(); }

TEST(BackKey, ClosesTheTopmostThingOnEveryScreen) {
    support_test::TempDir data{"cricket-back-key"};
    struct Case {
        const char* name;
        Json prefs;  // null: a fresh install, asked for a name
        // Brings a fresh game to the state in which the key is pressed; the loop itself does the
        // pressing, once.
        std::function<void(Game&)> setUp;
        std::function<void(Game&)> expect;
    };
    const Case cases[] = {
        {"intro: the exit dialog", registeredPrefs(), [](Game&) {},
         [](Game& g) { EXPECT_TRUE(g.active("UIExitWithOutImagePanel")); }},
        {"modes: the exit dialog, not the intro", registeredPrefs(), [](Game& g) { g.tap("OpenModeSelection"); },
         [](Game& g) {
             // Both must hold: the dialog opens on top, and the mode selection stays beneath it
             // rather than giving way to the intro.
             EXPECT_TRUE(g.active("UIExitWithOutImagePanel"));
             EXPECT_TRUE(g.active("screen_modeSelection"));
         }},
        {"exit dialog: Stay, and the name comes back", registeredPrefs(), [](Game& g) { g.tap("ExitClickButton"); },
         [](Game& g) {
             // The key acts as the dialog's Stay, so the name panel and its edit button must show
             // again too.
             EXPECT_FALSE(g.active("UIExitWithOutImagePanel"));
             EXPECT_TRUE(g.active("UserNamePanel"));
             EXPECT_TRUE(g.active("EditButn"));
         }},
        {"league screen: its Back, to the modes", registeredPrefs(),
         [](Game& g) {
             g.tap("OpenModeSelection");
             g.tap("obj_mode1");
         },
         [](Game& g) {
             EXPECT_FALSE(g.active("screen_IPL_TeamSelection"));
             EXPECT_TRUE(g.active("screen_modeSelection"));
         }},
        {"settings: closed", registeredPrefs(),
         [](Game& g) {
             g.tap("OpenSettings");
             // Gives the panel time to open before the key is pressed; the expectation waits as
             // long again for it to close.
             g.send("run 0.5");
         },
         [](Game& g) {
             g.send("run 0.5");
             EXPECT_FALSE(onScreen(g, "panel_settings"));
             EXPECT_FALSE(g.active("settingsVeil"));
             EXPECT_FALSE(g.active("UIExitWithOutImagePanel"));
         }},
        {"a native dialog: dismissed, nothing else", registeredPrefs(),
         [](Game& g) {
             g.tap("MoveButtonWithAnimation");
             g.send("run 0.5");
             g.tap("btn_ipl");  // offline: the alert
         },
         [](Game& g) {
             // One press closes one thing: the alert goes, and the exit dialog must not open from
             // the same press.
             EXPECT_TRUE(g.send("dialog")["dialog"].is_null());
             EXPECT_FALSE(g.active("UIExitWithOutImagePanel"));
         }},
        {"the name box: put away for now", nullptr, [](Game&) {},
         [](Game& g) {
             EXPECT_FALSE(onScreen(g, "RegesterUserScreen"));
             EXPECT_FALSE(g.active("UIExitWithOutImagePanel"));
         }},
        {"a board: closed", registeredPrefs(),
         [](Game& g) {
             // Without a network the tap would bring up an alert instead of a board.
             g.send("network online");
             g.tap("MoveButtonWithAnimation");
             g.send("run 0.5");
             g.tap("btn_personal");
             g.send("frames 2");
             // Makes sure the board did open, or the check that it is closed would pass for
             // nothing.
             ASSERT_TRUE(onScreen(g, "Personal_LeaderboardPanel"));
         },
         [](Game& g) {
             EXPECT_FALSE(onScreen(g, "Personal_LeaderboardPanel"));
             EXPECT_FALSE(g.active("UIExitWithOutImagePanel"));
         }},
        {"a running match: paused", registeredPrefs(),
         [](Game& g) {
             g.send("start practice");
             g.send("run 1");
         },
         [](Game& g) {
             EXPECT_TRUE(g.active("panel_pause"));
             // Pausing stops game time altogether, and resuming must bring the scale back to 1.
             EXPECT_EQ(g.state()["time_scale"], 0.0);
         }},
        {"paused: resumed", registeredPrefs(),
         [](Game& g) {
             g.send("start practice");
             g.send("run 1");
             g.tap("Pause");
         },
         [](Game& g) {
             EXPECT_FALSE(g.active("panel_pause"));
             EXPECT_EQ(g.state()["time_scale"], 1.0);
         }},
        {"more coins: closed, time runs", registeredPrefs(),
         [](Game& g) {
             g.send("start practice");
             g.send("run 1");
             g.tap("btn_more_coins");
         },
         [](Game& g) {
             EXPECT_FALSE(g.active("panel_moreCoins"));
             EXPECT_EQ(g.state()["time_scale"], 1.0);
             // Closing the coin panel must not also fall through to the match and pause it.
             EXPECT_FALSE(g.active("panel_pause"));
         }},
        {"a rewarded video over more coins: nothing", registeredPrefs(),
         [](Game& g) {
             g.send("start practice");
             g.send("run 1");
             g.tap("btn_more_coins");
             g.send("frames 2");
             g.tap("btn_watch_video_coins");
             ASSERT_TRUE(g.send("video")["showing"].get<bool>());
         },
         [](Game& g) {
             // The video lies on top and ignores the key, so the coin panel beneath stays open and
             // time stays stopped.
             EXPECT_TRUE(g.active("panel_moreCoins"));
             EXPECT_EQ(g.state()["time_scale"], 0.0);
         }},
        {"a won top match: home", registeredPrefs(), winTopMatchOne,
         [](Game& g) { EXPECT_EQ(g.state()["scene"], "MenuScene"); }},
        {"a lost challenge: home", registeredPrefs(), loseChallenge,
         [](Game& g) { EXPECT_EQ(g.state()["scene"], "MenuScene"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case, so no panel, pause or stored value carries over from the one
        // before.
        Game g(c.prefs, easyChases(data));
        g.send("frames 2");
        c.setUp(g);
        back(g);
        c.expect(g);
    }
}

TEST(FrozenInput, AHitPressedWhileTimeStandsStillIsDropped) {
    struct Case {
        const char* name;
        const char* freeze;
        const char* thaw;
    };
    // Both ways to stop time are tried, each with the button that starts it again.
    const Case cases[] = {{"paused", "Pause", "Resume"}, {"more coins", "btn_more_coins", "CloseMoreCoins"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g(registeredPrefs());
        g.send("start practice");
        g.send("run 2.5");  // the first ball is on its way
        g.tap(c.freeze);
        g.send("press Frontfoot");
        g.send("run 0.5");
        // Takes the lines logged so far, so that the search after the thaw sees only what came
        // later.
        g.logLines();
        g.tap(c.thaw);
        g.send("run 0.5");
        EXPECT_FALSE(g.logged("hit is")) << "the bat swung on the thaw";
        EXPECT_FALSE(g.singleton()["hit"].get<bool>());
        // Time moves: a press counts again.
        g.send("press Frontfoot");
        g.send("frames 3");
        // The counterpart of the check above: the same key does log a hit once time runs, so its
        // absence earlier means the press was dropped.
        EXPECT_TRUE(g.logged("hit is False"));
    }
}

TEST(FrozenInput, AKeyPressedWhileASceneLoadsIsDroppedWithTheOldScene) {
    support_test::TempDir data{"cricket-back-key"};
    // The new game starts running, not paused.
    {
        Game g(registeredPrefs());
        g.tap("OpenModeSelection");
        g.tap("obj_mode1");
        g.tap("btn_ipl_next");
        g.tap("OpenWicket1");
        // Sent straight after the tap that starts the match, with no frames in between, so it
        // arrives while the scene is still loading. Kept for the new scene, it would pause the
        // match.
        g.send("press Cancel");
        g.send("frames 3");
        EXPECT_EQ(g.state()["scene"], "GameScene");
        EXPECT_FALSE(g.active("panel_pause"));
        EXPECT_EQ(g.state()["time_scale"], 1.0);
    }
    // The next match's detail stays.
    {
        Game g(registeredPrefs(), easyChases(data));
        winTopMatchOne(g);
        g.tap("btn_next");
        // The same timing on the way back to the menu, where a press that was kept would close the
        // match detail just opened.
        g.send("press Cancel");
        g.send("frames 3");
        EXPECT_EQ(g.state()["scene"], "MenuScene");
        EXPECT_TRUE(g.active("panel_matchDetail"));
    }
}

}  // namespace
