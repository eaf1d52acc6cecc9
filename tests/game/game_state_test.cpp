// The game state across scene loads, the coin rule and the stored balance, and the
// director's guards for team numbers and catalogue positions outside their tables.

#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/render/sprite.hpp"
#include "match/GameData.hpp"
#include "match/Hitter.hpp"
#include "match_world.hpp"
#include "menus/TopMatches.hpp"
#include "scenes/teams.hpp"

using namespace game_test;

namespace {

TEST(GameState, OneGameStateSurvivesEveryLoadWithItsValues) {
    MatchWorld g;
    // The address is kept to compare after the loads. Equal values alone could also come from a
    // second object that had copied them.
    game::Singleton* first = game::Singleton::instance.get();
    ASSERT_NE(first, nullptr);
    first->score = 77;
    first->coins_counter = 4;
    engine::GameObject* panel = first->userNamePanel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());

    g.command("start practice");
    g.step(2);
    EXPECT_FALSE(panel->activeInHierarchy()) << "the name panel hides in the game";
    // Loading the scene directly skips the home button, so whatever survives does so through the
    // load itself.
    g.world.loadScene("MenuScene");
    g.step(2);
    EXPECT_EQ(game::Singleton::instance.get(), first);
    // The menu scene must not leave a second game state beside the surviving one.
    EXPECT_EQ(g.world.findObjectsOfType<game::Singleton>().size(), 1u);
    EXPECT_EQ(first->coins_counter, 4);
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_FALSE(first->list.empty()) << "the catalogue is rebuilt by the menu";
}

TEST(GameState, CoinRulePaysAtMostOneCoinPerScoringEventAndStoresIt) {
    struct Case {
        int counter;
        std::vector<int> runs;
        int coins;
        int counterAfter;
    };
    // Runs are added to the counter, and a counter above 5 pays one coin and drops by 5. From 5, a
    // six makes 11, pays once and leaves 6, although 6 is still above 5. The next single makes 7,
    // pays again and leaves 2.
    const Case cases[] = {
        {0, {4}, 0, 4}, {5, {1}, 1, 1}, {5, {6}, 1, 6}, {5, {6, 1}, 2, 2}, {4, {6, 1}, 2, 1}, {0, {6, 6, 6}, 3, 3},
    };
    // One world serves all the cases, so each has to set the balance, the stored value and the
    // counter afresh.
    MatchWorld g;
    for (const Case& c : cases) {
        game::GameData::coins = 10;
        // -1 is a balance the rule cannot produce here. Finding it afterwards shows that nothing
        // was written when no coin was paid.
        g.prefs().setInt("coins", -1);
        g.state().coins_counter = c.counter;
        for (int r : c.runs) game::GameData::EarnFromRuns(r);
        EXPECT_EQ(game::GameData::coins, 10 + c.coins) << "counter " << c.counter;
        EXPECT_EQ(g.state().coins_counter, c.counterAfter) << "counter " << c.counter;
        EXPECT_EQ(g.prefs().getInt("coins", 0), c.coins > 0 ? game::GameData::coins : -1) << "stored as it changes";
    }
}

TEST(GameState, CoinsEarnedInPlaySurviveALoadBeforeAnySavingPoint) {
    MatchWorld g;
    g.command("start practice");
    g.command("autoplay on");
    g.step();
    ASSERT_EQ(game::GameData::coins, 0) << "a fresh install";
    int waited = 0;
    // Stepping frame by frame ends the wait as soon as the first coin is paid, so the load follows
    // with no other event between. The limit is 18000 frames, five minutes of play.
    while (game::GameData::coins == 0) {
        g.step();
        ASSERT_LT(++waited, 60 * 300);
    }
    int earned = game::GameData::coins;
    g.world.loadScene("MenuScene");  // no game over, no home button: straight back
    g.step(2);
    EXPECT_EQ(game::GameData::coins, earned);
}

// The batsman's renderers in hierarchy order.
std::vector<engine::Color> colours(engine::GameObject& player) {
    std::vector<engine::Color> out;
    // Order matters to the caller, which tells kit parts from the rest by their index here.
    for (auto* r : player.getComponentsInChildren<engine::SpriteRenderer>()) out.push_back(r->color);
    return out;
}

TEST(GameState, KitsDressRenderersThreeToSevenAndOutOfRangeTeamsChangeNothing) {
    MatchWorld g;
    g.command("start practice");
    g.step(2);
    auto* director = g.world.findObjectOfType<game::GameData>();
    ASSERT_NE(director, nullptr);
    engine::GameObject& player = *game::GameData::Player;
    // What the batsman wears once practice has begun. It serves as the reference for both the
    // refused teams and the renderers a kit leaves alone.
    const auto plain = colours(player);
    ASSERT_GE(plain.size(), 7u);
    // Teams are numbered from 1 to 29, so these lie just outside both ends and far beyond the
    // upper one.
    for (int n : {-1, 0, 30, 1000}) {
        g.state().selected_team = n;
        // A marker name: if it is still there after the call, the guard returned before touching
        // the name as well as the colours.
        g.state().curr_teamName = "before";
        director->SetTeam(player);
        EXPECT_EQ(colours(player), plain) << "team " << n;
        EXPECT_EQ(g.state().curr_teamName, "before") << "team " << n;
    }
    // Both ends of the valid range and one between. Team n is entry n - 1 of the table.
    for (int n : {1, 11, 29}) {
        g.state().selected_team = n;
        director->SetTeam(player);
        const auto& team = game::teams()[static_cast<std::size_t>(n - 1)];
        auto dressed = colours(player);
        EXPECT_EQ(dressed[0], plain[0]);
        EXPECT_EQ(dressed[1], plain[1]);
        // The five kit colours go to indices 2 to 6, the third to seventh renderers. The two
        // before and those after must keep their colours.
        for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(dressed[j + 2], team.kit[j]) << "team " << n;
        for (std::size_t j = 7; j < dressed.size(); ++j) EXPECT_EQ(dressed[j], plain[j]);
        EXPECT_EQ(g.state().curr_teamName, team.name);
    }
}

TEST(GameState, WinningTheLastRowOrAnUnknownRowUnlocksNothing) {
    MatchWorld g;
    g.command("start practice");
    g.step(2);
    auto* director = g.world.findObjectOfType<game::GameData>();
    auto& s = g.state();
    const int rows = static_cast<int>(s.list.size());
    // Match ids count from 1, so the row after match id sits at list[id]. For the last id that is
    // one past the end, and the other values match no row at all.
    for (int id : {rows, rows + 5, 0, -3}) {
        game::TopMatches::unlockedMatches = 1;
        s.currMatchId = id;
        director->GameWon();
        EXPECT_EQ(game::TopMatches::unlockedMatches, 1) << "match " << id;
        EXPECT_TRUE(director->panel_gameOverTopMatch->activeSelf());
        // Hidden again so that the next pass sees the panel shown by its own GameWon call.
        director->panel_gameOverTopMatch->setActive(false);
    }
    // A row already playable stays so and the count stays.
    s.list[1].lock_status = 1;
    // Match 1 would unlock list[1], which was just set to playable.
    s.currMatchId = 1;
    director->GameWon();
    EXPECT_EQ(game::TopMatches::unlockedMatches, 1);
}

TEST(GameState, AMissedHelicopterSwingDoesNotCarryIntoTheNextContact) {
    MatchWorld g;
    g.command("start practice");
    g.step(2);
    auto& s = g.state();
    auto* hitter = game::GameData::Player->getComponent<game::Hitter>();
    // Exactly one delivery type is left set, and hit is cleared so that the first press is
    // accepted.
    s.type1 = s.type2 = s.type3 = s.type4 = false;
    s.type2 = true;
    s.hit = false;
    s.helicopter_shot = true;  // left over from a helicopter swing that met nothing
    hitter->Hit();
    EXPECT_TRUE(s.hit);
    hitter->Hit();  // a second press of the same delivery does nothing
    // 71 frames are 1.18 s and the two after them make 1.22 s, so the checks stand on either side
    // of the swing's end.
    g.step(71);     // the swing ends 1.2 s after the press
    EXPECT_TRUE(s.helicopter_shot);
    g.step(2);
    EXPECT_FALSE(s.helicopter_shot);
    EXPECT_FALSE(s.plate_shot);
    EXPECT_FALSE(s.scoop_shot);
    EXPECT_FALSE(game::GameData::Player->getComponent<engine::Animator>()->getBool("backfoot"));
}

}  // namespace
