// The menu components in a world of their own: the top-match set-up, team short names,
// the flat top-match list, the continue for coins and the name box's welcome label.

#include <gtest/gtest.h>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "match/GameData.hpp"
#include "match/Singleton.hpp"
#include "menus/InputBox.hpp"
#include "menus/TeamShortNames.hpp"
#include "menus/TopMatchSetUp.hpp"
#include "menus/TopMatches.hpp"
#include "menus/UIHandler.hpp"
#include "platform/services.hpp"
#include "services/DataGame.hpp"
#include "tests/support/driver_process.hpp"

namespace {

using engine::GameObject;
using game::HistoryData;
using game::Singleton;

// Tests menu parts without a full game, building only the objects each one needs. row() makes
// catalogue rows with fixed teams, score and target, so that a test varies just the balls, wickets
// or lock. The set-up tests work on a local Singleton, while the MenuWorld tests use the one that
// the menu scene creates. Those tests must assign buildMenu before calling load(), because the
// scene builder runs it during the load.
HistoryData row(int id, int remainingBalls, int remainingWickets, int lock = 1) {
    HistoryData r;
    r.matchId = id;
    r.team1_id = 3;
    r.team2_id = 7;
    r.target_score = 170;
    r.curr_score = 120;
    r.remaining_balls = remainingBalls;
    r.remaining_wickets = remainingWickets;
    r.lock_status = lock;
    r.flag = 1;
    r.ground = "Ground " + std::to_string(id);
    r.details = "Details " + std::to_string(id);
    return r;
}

TEST(TopMatchSetUp, JoinsTheTwentyOverInningsWhereTheRowStands) {
    struct Case {
        int remainingBalls, remainingWickets;
        int overs, balls, wickets;
    };
    // Overs and balls come from the 120 balls of the innings: 57 left means 63 bowled, which is 10
    // overs and 3 balls, and 7 wickets left means 3 down. With 1 ball left, 119 are bowled, or 19
    // overs and 5 balls.
    for (const Case& c : {Case{120, 10, 0, 0, 0}, Case{57, 7, 10, 3, 3}, Case{113, 1, 1, 1, 9}, Case{0, 10, 20, 0, 0},
                          Case{1, 10, 19, 5, 0}}) {
        SCOPED_TRACE(c.remainingBalls);
        Singleton s;
        s.list = {row(1, c.remainingBalls, c.remainingWickets)};
        // Set beforehand to show that joining a top match clears the practice flag.
        s.isThisPractise = true;
        ASSERT_TRUE(game::TopMatchSetUp(s, 0));
        EXPECT_EQ(s.noOfOvers, c.overs);
        EXPECT_EQ(s.noOfBalls, c.balls);
        EXPECT_EQ(s.wickets, c.wickets);
        EXPECT_EQ(s.wicket_limit, 10);
        EXPECT_EQ(s.balls_left, c.remainingBalls);
        EXPECT_EQ(s.score, 120);
        EXPECT_EQ(s.target_score, 170);
        EXPECT_EQ(s.selected_team, 7) << "the player bats for the row's second team";
        EXPECT_TRUE(s.isThisTopMatch);
        EXPECT_FALSE(s.isThisPractise);
    }
}

TEST(TopMatchSetUp, APositionOutsideTheCatalogueChangesNothing) {
    Singleton s;
    s.list = {row(1, 60, 5), row(2, 60, 5)};
    // Recognisable values, so that even a partial set-up before the refusal would show.
    s.score = 33;
    s.selected_team = 4;
    // Positions count from 0, so with two rows 2 is the first one past the end.
    for (int position : {-1, 2, 40}) {
        EXPECT_FALSE(game::TopMatchSetUp(s, position)) << position;
        EXPECT_EQ(s.score, 33);
        EXPECT_EQ(s.selected_team, 4);
        EXPECT_FALSE(s.isThisTopMatch);
    }
}

TEST(TeamShortNames, NineNamesAndRrForAnyOtherNumber) {
    // Indexed by team number. The entries at 0 and 10 are the fallback on either side of the nine
    // named teams.
    const char* names[] = {"RR",  "DELHI", "GUJRAT",   "KKR",     "PUNJAB", "MUMBAI",
                           "RCB", "PUNE",  "HYDRABAD", "CHENNAI", "RR"};
    for (int id = 0; id <= 10; ++id) EXPECT_EQ(game::TeamShortName(id), names[id]) << id;
    EXPECT_EQ(game::TeamShortName(-3), "RR");
    EXPECT_EQ(game::TopMatches::ReturnTeams(1) + " VS " + game::TopMatches::ReturnTeams(5), "DELHI VS MUMBAI");
}

// A world with the platform services on a fresh data directory and a game state.
class MenuWorld : public ::testing::Test {
protected:
    MenuWorld() {
        platform::Options o;
        o.dataDir = dir.path();
        o.logToStderr = false;
        services = std::make_unique<platform::Services>(world, o);
        // The lambda reads buildMenu when the scene loads, not when it is registered, so a test
        // can assign it after this constructor. The Singleton is added first, so buildMenu can
        // rely on its object being there.
        world.registerScene("MenuScene", [this](engine::World& w) {
            w.create("Singleton").addComponent<Singleton>();
            if (buildMenu) buildMenu(w);
        });
        world.registerScene("GameScene", [](engine::World&) {});
    }
    void load(const char* scene) {
        world.loadScene(scene);
        // One frame lets the requested scene load and its objects wake before the test goes on.
        world.step(1.0 / 60);
    }

    // Members are destroyed in reverse order: the services go before the world they were built on,
    // and the data directory goes last.
    support_test::TempDir dir{"cricket-menus-unit"};
    engine::World world{7};
    std::unique_ptr<platform::Services> services;
    std::function<void(engine::World&)> buildMenu;
};

TEST_F(MenuWorld, TheFlatListRebuildsOneEntryPerRowEachTimeItShows) {
    GameObject* list = nullptr;
    game::TopMatches* matches = nullptr;
    buildMenu = [&](engine::World& w) {
        auto& canvas = w.create("canvas");
        canvas.addComponent<engine::Canvas>();
        auto& panel = w.create("panel_mode2", &canvas);
        list = &w.create("scrol_list", &panel);
        matches = &panel.addComponent<game::TopMatches>();
        matches->scrol_list = list;
        // The list looks up an entry's parts by these child names, so the template must create
        // each of them.
        matches->entryTemplate = [](engine::World& ww) -> GameObject& {
            auto& e = ww.create("Entry");
            for (const char* c : {"Text", "LockState", "MatchId"}) ww.create(c, &e).addComponent<engine::Text>();
            for (const char* c : {"T1", "T2"}) ww.create(c, &e).addComponent<engine::Image>();
            ww.create("lock", &e);
            e.addComponent<engine::Image>();
            return e;
        };
        // Five logos cover team 3 but not team 7, which must give an empty image rather than a
        // read past the end.
        matches->TeamLogos.resize(5);  // team 7 has no logo: its image stays empty
        // Starts hidden, so that the first visit, like the second, is a real change from hidden to
        // shown.
        panel.setActive(false);
    };
    load("MenuScene");
    // Filled only after the load, since the Singleton does not exist before the scene is built.
    Singleton::instance->list = {row(1, 60, 5, 1), row(2, 60, 5, 0), row(3, 60, 5, 2)};

    for (int visit = 0; visit < 2; ++visit) {
        list->parent()->setActive(true);
        world.step(1.0 / 60);
        // Still three on the second visit: the old entries are gone and not added to, which would
        // make six.
        ASSERT_EQ(list->childCount(), 3u) << "visit " << visit;
        // Only a lock status of exactly 1 counts as open. Both 0 and 2 give "0" and show the lock.
        const char* lockStates[] = {"1", "0", "0"};
        for (std::size_t i = 0; i < 3; ++i) {
            GameObject* e = list->child(i);
            EXPECT_EQ(e->name(), "Entry" + std::to_string(i + 1));
            EXPECT_EQ(e->find("LockState")->getComponent<engine::Text>()->text, lockStates[i]);
            EXPECT_EQ(e->find("MatchId")->getComponent<engine::Text>()->text, std::to_string(i + 1));
            EXPECT_EQ(e->find("Text")->getComponent<engine::Text>()->text, "Ground " + std::to_string(i + 1));
            EXPECT_EQ(e->find("lock")->activeSelf(), i != 0);
            EXPECT_EQ(e->find("T2")->getComponent<engine::Image>()->sprite, nullptr);
        }
        list->parent()->setActive(false);
    }
}

TEST_F(MenuWorld, ContinueForCoinsNeverRunsBelowTheCost) {
    game::UIHandler* handler = nullptr;
    buildMenu = [&](engine::World& w) { handler = &w.create("GameUIHandler").addComponent<game::UIHandler>(); };
    load("MenuScene");
    Singleton& s = *Singleton::instance;
    struct Case {
        int coins;
        int coinsAfter;
        int limitAfter;
    };
    // A continue costs 100 coins and raises the wicket limit by one. With 99 nothing changes,
    // exactly 100 is enough and leaves 0, and 250 leaves 150.
    for (const Case& c : {Case{99, 99, 3}, Case{0, 0, 3}, Case{100, 0, 4}, Case{250, 150, 4}}) {
        SCOPED_TRACE(c.coins);
        // The coins are static and outlast each round, so every case sets them anew, along with
        // the limit and the flag.
        game::GameData::coins = c.coins;
        s.wicket_limit = 3;
        s.game_over = true;
        handler->PayCoins();
        EXPECT_EQ(game::GameData::coins, c.coinsAfter);
        EXPECT_EQ(s.wicket_limit, c.limitAfter);
        // The game resumes only when the continue was paid for; a refused one leaves it over.
        EXPECT_EQ(s.game_over, c.limitAfter == 3);
    }
}

TEST_F(MenuWorld, TheWelcomeLabelIsTitleCasedAndCutInTheMenuOnly) {
    game::InputBox* box = nullptr;
    engine::Text* welcome = nullptr;
    game::DataGame record;
    record.maxNameLength = 8;
    // Runs again at the later menu load and then points box and welcome at the second name box, so
    // neither is used after that.
    buildMenu = [&](engine::World& w) {
        auto& o = w.create("InputBox");
        welcome = &w.create("welcometext", &o).addComponent<engine::Text>();
        box = &o.addComponent<game::InputBox>();
        box->welcometext = welcome;
        box->dataGame = &record;
    };
    load("MenuScene");
    ASSERT_EQ(game::InputBox::Instance.get(), box);
    box->ShowUserName("aldebaran");
    // Nine letters against a limit of 8: eight are kept and the dots come on top. In "blue tiger"
    // the space counts as one of the eight.
    EXPECT_EQ(welcome->text, "Aldebara..");
    box->ShowUserName("bob");
    EXPECT_EQ(welcome->text, "Bob");
    box->ShowUserName("blue tiger");
    EXPECT_EQ(welcome->text, "Blue Tig..");

    load("GameScene");
    ASSERT_EQ(game::InputBox::Instance.get(), box) << "the name box lives across scenes";
    box->ShowUserName("zed");
    // Outside the menu the call leaves the label alone, so the last menu text is still there.
    EXPECT_EQ(welcome->text, "Blue Tig..");

    // A later menu builds a second name box, which removes itself.
    load("MenuScene");
    // A further frame for the second box's removal to take effect before the boxes are counted.
    world.step(1.0 / 60);
    EXPECT_EQ(world.findObjectsOfType<game::InputBox>().size(), 1u);
}

}  // namespace
