// The real menu scene built in a world of its own: loading it again leaves one of each
// persistent object, and the game state keeps its values.

#include "scenes/menu_scene.hpp"

#include <gtest/gtest.h>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "leaderboards/CWC_LeaderboardUIManager.hpp"
#include "leaderboards/LeaderBoardManager.hpp"
#include "leaderboards/LeaderBoardUIManager.hpp"
#include "leaderboards/Personal_LeaderboardUIManager.hpp"
#include "match/Singleton.hpp"
#include "menus/InputBox.hpp"
#include "menus/TopMatchSetUp.hpp"
#include "menus/UIHandler.hpp"
#include "menus/UserInput.hpp"
#include "platform/services.hpp"
#include "scenes/game_scene.hpp"
#include "services/LorietManager.hpp"
#include "services/NativeRateUsManager.hpp"
#include "services/PopupManager.hpp"
#include "services/ThirdPartyManager.hpp"
#include "services/TovexVideoAdsManager.hpp"
#include "services/VarnelManager.hpp"
#include "services/inGamePromotion.hpp"
#include "tests/support/driver_process.hpp"

namespace {

// Counts the objects that carry a T and are not marked destroyed; inactive ones count too, so a
// duplicate cannot hide by being switched off.
template <class T>
std::size_t live(const engine::World& w) {
    std::size_t n = 0;
    for (auto& o : w.objects())
        if (!o->isDestroyed() && o->getComponent<T>()) ++n;
    return n;
}

// The menu scene with the platform services on a fresh data directory.
class MenuScene : public ::testing::Test {
protected:
    // The body runs after the members below are built, so the world is ready; the scene is only
    // registered, and each test loads it itself.
    MenuScene() { world.registerScene("MenuScene", game::buildMainMenuScene); }

    static platform::Options quiet(const support_test::TempDir& dir) {
        platform::Options o;
        o.dataDir = dir.path();
        o.logToStderr = false;
        return o;
    }

    // The order matters: services is built from the world and the directory above it, and being
    // declared last it is destroyed before them.
    support_test::TempDir dir{"cricket-menu-scene"};
    engine::World world{3};
    platform::Services services{world, quiet(dir)};
};

TEST_F(MenuScene, ASecondLoadLeavesOneOfEachPersistentObject) {
    world.loadScene("MenuScene");
    world.step(1.0 / 60);
    game::Singleton* first = game::Singleton::instance.get();
    ASSERT_NE(first, nullptr);
    // An arbitrary mark: a later load that replaced or reset the game state would lose the 42.
    first->score = 42;
    ASSERT_NE(first->userNamePanel.get(), nullptr);
    EXPECT_EQ(first->userNamePanel->tag, "UserNamePanel");

    // Two further loads, so the rule is tested beyond the first repeat. Each is given two steps
    // before the counts are taken.
    for (int load = 0; load < 2; ++load) {
        world.loadScene("MenuScene");
        world.step(1.0 / 60);
        world.step(1.0 / 60);
        EXPECT_EQ(game::Singleton::instance.get(), first);
        EXPECT_EQ(first->score, 42);
        EXPECT_EQ(live<game::Singleton>(world), 1u);
        EXPECT_EQ(live<game::InputBox>(world), 1u);
        EXPECT_EQ(live<game::LeaderBoardManager>(world), 1u);
        EXPECT_EQ(live<game::LeaderBoardUIManager>(world), 1u);
        EXPECT_EQ(live<game::CWC_LeaderboardUIManager>(world), 1u);
        EXPECT_EQ(live<game::Personal_LeaderboardUIManager>(world), 1u);
        EXPECT_EQ(live<game::inGamePromotion>(world), 1u);
        EXPECT_EQ(live<game::VarnelManager>(world), 1u);
        EXPECT_EQ(live<game::TovexVideoAdsManager>(world), 1u);
        EXPECT_EQ(live<game::LorietManager>(world), 1u);
        EXPECT_EQ(live<game::ThirdPartyManager>(world), 1u);
        EXPECT_EQ(live<game::NativeRateUsManager>(world), 1u);
        EXPECT_EQ(live<game::PopupManager>(world), 1u);
        // The name panel is the first game state's, still found by its tag.
        EXPECT_EQ(world.findWithTag("UserNamePanel"), first->userNamePanel.get());
        // One primary controller, and it is the first UIHandler a lookup finds.
        std::size_t primaries = 0;
        // Counted by object name and not with live, because other objects may carry a UIHandler
        // that is not the primary one.
        for (auto& obj : world.objects())
            if (!obj->isDestroyed() && obj->name() == "UIHandler") ++primaries;
        EXPECT_EQ(primaries, 1u);
        ASSERT_NE(world.findObjectOfType<game::UIHandler>(), nullptr);
        EXPECT_TRUE(world.findObjectOfType<game::UIHandler>()->isPrimary());
    }
}

TEST_F(MenuScene, PlayingADetailWithNoCatalogueRowOpensTheSchedule) {
    // An empty scene is enough: a wrong start of the match would show in activeScene.
    world.registerScene("GameScene", [](engine::World&) {});
    world.loadScene("MenuScene");
    world.step(1.0 / 60);
    // The second argument lets the search reach inactive objects, which the detail is until the
    // test switches it on.
    engine::GameObject* detail = world.findByName("panel_matchDetail", true);
    ASSERT_NE(detail, nullptr);
    detail->setActive(true);
    // PlayMatch takes the match id from this text, and no catalogue row has the id 99.
    detail->find("matchId")->getComponent<engine::Text>()->text = "99";
    auto* play = detail->find("PlayMatch")->getComponent<game::UserInput>();
    ASSERT_NE(play, nullptr);
    play->PlayMatch();
    world.step(1.0 / 60);
    EXPECT_EQ(world.activeScene(), "MenuScene");
    EXPECT_FALSE(detail->activeInHierarchy());
    EXPECT_TRUE(world.findByName("panel_mode2", true)->activeInHierarchy());
    EXPECT_FALSE(world.findByName("loadingText", true)->activeInHierarchy());
    EXPECT_FALSE(game::Singleton::instance->isThisTopMatch);
}

TEST_F(MenuScene, RestartingATopMatchWithNoCatalogueRowOpensTheSchedule) {
    world.registerScene("GameScene", game::buildGameScene);
    world.loadScene("MenuScene");
    world.step(1.0 / 60);
    game::Singleton& s = *game::Singleton::instance;
    ASSERT_FALSE(s.list.empty());
    // Positions in the list start at 0 while match ids start at 1, so this sets up match 1.
    ASSERT_TRUE(game::TopMatchSetUp(s, 0));
    s.currMatchId = static_cast<int>(s.list.size()) + 5;  // no such row
    world.loadScene("GameScene");
    world.step(1.0 / 60);
    auto* buttons = world.findObjectOfType<game::UIHandler>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_FALSE(buttons->isPrimary());
    // The game scene's own handler is not the primary one; its Restart finds no row for
    // currMatchId and has to fall back to the menu.
    buttons->Restart();
    world.step(1.0 / 60);
    world.step(1.0 / 60);
    EXPECT_EQ(world.activeScene(), "MenuScene");
    // The request to open the schedule has been used up, so a later menu load would not open it
    // again.
    EXPECT_FALSE(game::UserInput::scheduleRequested(world));
    // Without the second argument inactive objects are not found, so a result already means the
    // list is shown, and a null for the detail means it is hidden.
    engine::GameObject* list = world.findByName("panel_mode2");
    ASSERT_NE(list, nullptr) << "the schedule is open";
    EXPECT_TRUE(list->activeInHierarchy());
    EXPECT_EQ(world.findByName("panel_matchDetail"), nullptr) << "no detail is shown";
    EXPECT_EQ(s.score, 0);
}

}  // namespace
