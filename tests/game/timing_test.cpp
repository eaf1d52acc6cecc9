// Timing decides whether bat and ball meet: a press at the right moment meets every one
// of the eight deliveries, a press about a quarter of a second early or late misses,
// and a missed ball ends on the stumps (even templates) or with the keeper (odd ones).
// The presses go through the hit button, as a player's tap does.

#include "scenes/templates/timing.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "engine/ui/raycast.hpp"
#include "engine/ui/widgets.hpp"
#include "match/BallBehaviour.hpp"
#include "match/BallMotion.hpp"
#include "match_world.hpp"
#include "scenes/templates/balls.hpp"

using namespace game_test;

namespace {

// Which of the eight templates a released ball came from, by where it pitches.
int templateOf(const game::BallMotion& ball) {
    float markerX = ball.path.at(1).position.x + game::BallBehaviour::kRelease.x;
    for (int c = 0; c < 8; ++c)
        if (std::abs(game::deliveries()[static_cast<std::size_t>(c)].markerX - markerX) < 1e-4f) return c;
    return -1;
}

void tapHit(engine::World& world) {
    engine::GameObject* button = world.findByName("btn_hit");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(engine::click(world, engine::canvasRect(*button).center), button);
}

TEST(Timing, OnTimeMeetsTheBallAQuarterSecondOffMisses) {
    MatchWorld g;
    g.command("start practice");
    g.step(2);
    const float offsets[] = {-0.25f, -0.03f, 0.0f, 0.03f, 0.25f};  // negative: early
    std::map<std::pair<int, int>, std::string> results;            // (template, offset index) -> result
    for (int delivery = 0; delivery < 400 && results.size() < 40; ++delivery) {
        // Wait for the next ball to be released.
        game::BallMotion* ball = nullptr;
        for (int f = 0; f < 60 * 10 && !ball; ++f) {
            g.step();
            auto* latest = game::BallMotion::latest(g.world);
            if (latest && !latest->gameObject().isDestroyed() && latest->elapsed() < 0.1f) ball = latest;
        }
        ASSERT_NE(ball, nullptr) << "no ball released";
        int c = templateOf(*ball);
        ASSERT_GE(c, 0);
        int pick = -1;
        for (int i = 0; i < 5 && pick < 0; ++i)
            if (!results.count({c, i})) pick = i;
        if (pick < 0) pick = 2;
        // Press when the ball is the swing's lead time (plus the offset) from the bat.
        float pressAt = game::kPressLead - offsets[pick];
        while (ball->timeToContact() > pressAt) g.step();
        tapHit(g.world);
        // Settled: its result is the last entry of the over.
        auto& s = g.state();
        int frames = 0;
        while (static_cast<int>(s.score_list.size()) < s.noOfBalls) {
            g.step();
            ASSERT_LT(++frames, 600);
        }
        results[{c, pick}] = s.score_list.back();
    }
    ASSERT_EQ(results.size(), 40u);
    for (auto& [key, result] : results) {
        auto [c, i] = key;
        SCOPED_TRACE("template " + std::to_string(c) + ", press " + std::to_string(offsets[i]) + " s");
        if (std::abs(offsets[i]) < 0.2f)
            EXPECT_TRUE(result != "0" && result != "W") << "missed: " << result;
        else
            EXPECT_EQ(result, c % 2 == 0 ? "W" : "0");
    }
}

TEST(Timing, TheFrontfootButtonHitsAsTheHitButtonDoes) {
    MatchWorld g(9);
    g.command("start practice");
    g.step(2);
    auto& s = g.state();
    for (int delivery = 0; delivery < 8; ++delivery) {
        game::BallMotion* ball = nullptr;
        for (int f = 0; f < 60 * 10 && !ball; ++f) {
            g.step();
            auto* latest = game::BallMotion::latest(g.world);
            if (latest && !latest->gameObject().isDestroyed() && latest->elapsed() < 0.1f) ball = latest;
        }
        ASSERT_NE(ball, nullptr);
        while (ball->timeToContact() > game::kPressLead) g.step();
        g.world.input().press("Frontfoot");
        while (static_cast<int>(s.score_list.size()) < s.noOfBalls) g.step();
        EXPECT_NE(s.score_list.back(), "0");
        EXPECT_NE(s.score_list.back(), "W");
    }
}

TEST(Timing, AutoplayMeetsEveryDelivery) {
    MatchWorld g(21);
    g.command("start practice");
    g.command("autoplay on");
    g.step(60 * 120);
    auto& s = g.state();
    int delivered = s.noOfOvers * 6 + s.noOfBalls;
    EXPECT_GT(delivered, 20);
    EXPECT_EQ(s.wickets, 0);
    for (auto& r : s.score_list) EXPECT_NE(r, "0");
}

}  // namespace
