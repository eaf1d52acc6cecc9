// The bowler's stretches follow the delivery: run-up, bound, stride, the release in the
// very frame the ball comes out, follow-through and the walk back to his mark; a pause
// holds him where he is.

#include "scenes/figures/bowler.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "match_world.hpp"

using namespace game_test;
using game::Bowler;

namespace {

// Frame names in the order shown, each once per run of frames.
void note(std::vector<std::string>& shown, const std::string& frame) {
    if (shown.empty() || shown.back() != frame) shown.push_back(frame);
}

}  // namespace

TEST(Bowler, RunsInReleasesWithTheBallAndWalksBack) {
    MatchWorld g;
    g.command("start practice");
    g.step(2);
    auto* bowler = g.world.findObjectOfType<Bowler>();
    ASSERT_NE(bowler, nullptr);
    // Until the first delivery's ball is out.
    std::vector<std::string> before;
    for (int f = 0; f < 60 * 10 && !g.world.findWithTag("Ball"); ++f) {
        g.step();
        if (g.world.findWithTag("Ball")) break;
        if (!std::isnan(bowler->sinceRelease())) {
            note(before, bowler->frameName());
            ASSERT_TRUE(bowler->holdsBall()) << bowler->frameName() << " at " << bowler->sinceRelease();
        }
    }
    ASSERT_NE(g.world.findWithTag("Ball"), nullptr);
    // The frame the ball appears is his release frame, and not a frame earlier.
    EXPECT_EQ(bowler->frameName(), "bowler_release");
    EXPECT_NEAR(bowler->sinceRelease(), 0.0, 1.0 / 60 + 1e-9);
    const std::vector<std::string> runUp{"bowler_run1", "bowler_run2", "bowler_run3",  "bowler_run4",
                                         "bowler_run1", "bowler_run2", "bowler_bound", "bowler_stride"};
    EXPECT_EQ(before, runUp);

    // Follow-through, then walking back facing his mark, and there he turns round.
    std::vector<std::string> after{bowler->frameName()};
    bool walkedBackFacingRight = false;
    for (int i = 0; i < 60 * 6 && bowler->phase() != Bowler::Phase::AtMark; ++i) {
        g.step();
        note(after, bowler->frameName());
        if (bowler->phase() == Bowler::Phase::WalkBack)
            walkedBackFacingRight = bowler->gameObject().getComponent<engine::SpriteRenderer>()->flipX;
        if (bowler->phase() == Bowler::Phase::RunUp) break;  // the next ball came first
    }
    ASSERT_GE(after.size(), 5u);
    EXPECT_EQ((std::vector<std::string>(after.begin(), after.begin() + 5)),
              (std::vector<std::string>{"bowler_release", "bowler_follow1", "bowler_follow2", "bowler_walk1",
                                        "bowler_walk2"}));
    EXPECT_TRUE(walkedBackFacingRight);
}

TEST(Bowler, APauseHoldsHisFrameAndPlace) {
    MatchWorld g;
    g.command("start practice");
    g.step(2);
    auto* bowler = g.world.findObjectOfType<Bowler>();
    ASSERT_NE(bowler, nullptr);
    for (int f = 0; f < 60 * 10 && !(bowler->phase() == Bowler::Phase::RunUp && bowler->sinceRelease() > -0.85); ++f)
        g.step();
    ASSERT_EQ(bowler->phase(), Bowler::Phase::RunUp);
    g.world.setTimeScale(0);
    std::string frame = bowler->frameName();
    engine::Vec2 at = bowler->gameObject().position();
    g.step(90);
    EXPECT_EQ(bowler->frameName(), frame);
    EXPECT_EQ(bowler->gameObject().position(), at);
    g.world.setTimeScale(1);
    g.step(12);
    EXPECT_NE(bowler->frameName(), frame);
}
