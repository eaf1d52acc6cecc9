// How fair the hitting window is: presses through the hit button with a human-like
// spread (normal, sigma 60 ms, centred on the right moment, drawn from a seeded source)
// meet 75-85 % of the balls; a press within 0.06 s of the right moment always meets and
// one 0.11 s or more off always misses; the timing word fits each press. Prints the
// table of presses by offset.

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>

#include "engine/ui/raycast.hpp"
#include "engine/ui/widgets.hpp"
#include "match/BallMotion.hpp"
#include "match_world.hpp"
#include "scenes/templates/timing.hpp"
#include "scenes/timing_feedback.hpp"

using namespace game_test;

namespace {

struct Press {
    float offset;  // seconds after the right moment (negative: early)
    bool met;
};

// Waits for the next released ball, presses `offset` from the right moment through the
// hit button and returns the actual offset and whether the bat met the ball.
Press pressOne(MatchWorld& g, float offset) {
    // Between balls nothing is timed: big steps (the physics keeps its fixed steps).
    game::BallMotion* ball = nullptr;
    for (int f = 0; f < 20 * 10 && !ball; ++f) {
        g.world.step(0.05);
        auto* latest = game::BallMotion::latest(g.world);
        if (latest && !latest->gameObject().isDestroyed() && latest->elapsed() < 0.1f) ball = latest;
    }
    if (!ball) return {NAN, false};
    // The press lands up to a frame after the aimed moment, and a tap between frames
    // counts from the next frame's physics: on average this much later in all.
    constexpr float kTapLag = 0.027f;
    while (ball->timeToContact() > game::kPressLead - (offset - kTapLag)) g.step();
    engine::GameObject* button = g.world.findByName("btn_hit");
    EXPECT_EQ(engine::click(g.world, engine::canvasRect(*button).center), button);
    // A tap between frames is taken as one in the next frame's input, after its physics:
    // that is when the press counts from, as it does for a player's tap.
    g.step();
    Press p{game::kPressLead - ball->timeToContact(), false};
    auto& s = g.state();
    for (int frames = 0; static_cast<int>(s.score_list.size()) < s.noOfBalls && frames < 600; ++frames) g.step();
    p.met = s.score_list.back() != "0" && s.score_list.back() != "W";
    // The timing word says how the press was.
    auto* word = g.world.findByName("timingText");
    EXPECT_TRUE(word && word->getComponent<engine::Text>()->text == game::TimingFeedback::WordFor(p.offset, p.met))
        << "at " << p.offset << " s, met " << p.met << ": "
        << (word ? word->getComponent<engine::Text>()->text : "none");
    return p;
}

TEST(FairWindow, AJitteredPressMeetsMostButNotAllBalls) {
    MatchWorld g(13);
    g.command("start practice");
    g.step(2);
    std::mt19937 jitter(2024);
    std::normal_distribution<float> human(0.0f, 0.060f);
    constexpr int kBalls = 160;
    std::map<int, std::pair<int, int>> table;  // offset bin (20 ms) -> met, pressed
    int met = 0;
    for (int i = 0; i < kBalls; ++i) {
        Press p = pressOne(g, human(jitter));
        ASSERT_FALSE(std::isnan(p.offset)) << "no ball released";
        auto& row = table[static_cast<int>(std::floor(p.offset / 0.02f))];
        row.first += p.met;
        row.second += 1;
        met += p.met;
        if (std::abs(p.offset) <= 0.06f) {
            EXPECT_TRUE(p.met) << "missed at " << p.offset << " s";
        } else if (std::abs(p.offset) >= 0.11f) {
            EXPECT_FALSE(p.met) << "met at " << p.offset << " s";
        }
    }
    std::printf("press offset (s)      met / pressed\n");
    for (auto& [bin, row] : table)
        std::printf("%+.2f .. %+.2f     %3d / %3d\n", bin * 0.02, (bin + 1) * 0.02, row.first, row.second);
    double rate = static_cast<double>(met) / kBalls;
    std::printf("met %d of %d: %.1f %%\n", met, kBalls, 100 * rate);
    EXPECT_GE(rate, 0.75);
    EXPECT_LE(rate, 0.85);
}

}  // namespace
