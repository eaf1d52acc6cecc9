// The sprite cycle: frame order per mode, the end event, scaled and frozen time, jumps.

#include "engine/sprite/sprite_cycle.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

std::vector<SpriteRef> frames(int n) {
    std::vector<SpriteRef> out;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_shared<Sprite>();
        s->name = "f" + std::to_string(i);
        out.push_back(s);
    }
    return out;
}

struct Cycling {
    World world;
    GameObject& object = world.create("Bowler");
    SpriteRenderer& renderer = object.addComponent<SpriteRenderer>();
    SpriteCycle& cycle = object.addComponent<SpriteCycle>();
    std::vector<int> shown;    // the frame after every world frame in which it changed
    std::vector<double> ends;  // unscaled seconds at which onEnd ran

    Cycling(int count, float fps, CycleMode mode) {
        cycle.frames = frames(count);
        cycle.framesPerSecond = fps;
        cycle.mode = mode;
        cycle.onEnd = [this] { ends.push_back(world.unscaledTime()); };
    }
    void run(int worldFrames) {
        for (int i = 0; i < worldFrames; ++i) {
            int before = shown.empty() ? -1 : shown.back();
            world.step(kFrame);
            // Once shown, the renderer shows the sprite of the current frame.
            if (renderer.sprite) {
                ASSERT_EQ(renderer.sprite, cycle.frames[static_cast<std::size_t>(cycle.frame())]);
            }
            if (cycle.frame() != before) shown.push_back(cycle.frame());
        }
    }
};

}  // namespace

TEST(SpriteCycle, ModesShowFramesInOrderAtTheirRate) {
    struct Case {
        CycleMode mode;
        int count;
        std::vector<int> shown;  // over 1.05 s at 10 frames a second
    };
    const Case cases[] = {
        {CycleMode::Loop, 3, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}},
        {CycleMode::PingPong, 3, {0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2}},
        {CycleMode::PingPong, 1, {0}},
        {CycleMode::Once, 4, {0, 1, 2, 3}},
    };
    for (const Case& k : cases) {
        Cycling c(k.count, 10.0f, k.mode);
        c.run(63);
        EXPECT_EQ(c.shown, k.shown) << static_cast<int>(k.mode) << " with " << k.count;
    }
}

TEST(SpriteCycle, OnceEndsAfterTheLastFrameHadItsTimeOnScaledTime) {
    // Three frames at 10 a second: the last one is shown for 0.1 s from 0.2 s, so the end
    // comes at 0.3 s of game time: 0.3 s of real time at full speed, 0.6 s at half speed.
    for (double scale : {1.0, 0.5}) {
        Cycling c(3, 10.0f, CycleMode::Once);
        c.world.setTimeScale(scale);
        c.run(120);
        ASSERT_EQ(c.ends.size(), 1u) << scale;
        EXPECT_NEAR(c.ends[0], 0.3 / scale, 1e-9) << scale;
        EXPECT_FALSE(c.cycle.playing());
        EXPECT_EQ(c.cycle.frame(), 2);
        // Played again, it runs through and ends once more.
        c.cycle.play();
        c.run(120);
        EXPECT_EQ(c.ends.size(), 2u) << scale;
    }
}

TEST(SpriteCycle, FrozenAtTimeScaleZeroAndHeldByStop) {
    Cycling c(4, 10.0f, CycleMode::Loop);
    c.run(7);  // frame 1 shown from 0.1 s
    ASSERT_EQ(c.cycle.frame(), 1);
    c.world.setTimeScale(0);
    c.run(600);
    EXPECT_EQ(c.cycle.frame(), 1);
    EXPECT_TRUE(c.cycle.playing());
    c.world.setTimeScale(1);
    c.run(6);
    EXPECT_EQ(c.cycle.frame(), 2);
    c.cycle.stop();
    c.run(60);
    EXPECT_EQ(c.cycle.frame(), 2);
    EXPECT_FALSE(c.cycle.playing());
}

TEST(SpriteCycle, JumpToShowsTheFrameAtOnceAndGivesItFullTime) {
    Cycling c(5, 10.0f, CycleMode::Loop);
    c.run(3);  // half-way through frame 0
    c.cycle.jumpTo(3);
    EXPECT_EQ(c.cycle.frame(), 3);
    EXPECT_EQ(c.renderer.sprite, c.cycle.frames[3]);
    c.run(5);
    EXPECT_EQ(c.cycle.frame(), 3);  // 5 of its 6 world frames
    c.run(1);
    EXPECT_EQ(c.cycle.frame(), 4);
    // Out of range is clamped; a stopped cycle stays stopped.
    c.cycle.stop();
    c.cycle.jumpTo(99);
    EXPECT_EQ(c.cycle.frame(), 4);
    c.cycle.jumpTo(-2);
    EXPECT_EQ(c.cycle.frame(), 0);
    c.run(30);
    EXPECT_EQ(c.cycle.frame(), 0);
}

TEST(SpriteCycle, JumpToWithTimeShownKeepsAScheduleStartedLate) {
    // Started 0.05 s late at 10 a second: frame 1 comes 0.05 s (3 world frames) later,
    // and a Once cycle ends on the schedule it would have had.
    Cycling c(3, 10.0f, CycleMode::Once);
    c.cycle.play();
    c.cycle.jumpTo(0, 0.05);
    c.run(2);
    EXPECT_EQ(c.cycle.frame(), 0);
    c.run(1);
    EXPECT_EQ(c.cycle.frame(), 1);
    c.run(6);
    EXPECT_EQ(c.cycle.frame(), 2);
    EXPECT_TRUE(c.ends.empty());
    c.run(6);
    ASSERT_EQ(c.ends.size(), 1u);
    EXPECT_NEAR(c.ends[0], 0.25, 1e-9);
}

TEST(SpriteCycle, StartsPlayingUnlessToldOtherwise) {
    Cycling autoPlay(2, 10.0f, CycleMode::Loop);
    autoPlay.run(1);
    EXPECT_TRUE(autoPlay.cycle.playing());

    Cycling held(3, 10.0f, CycleMode::Loop);
    held.cycle.playOnStart = false;
    held.run(30);
    EXPECT_FALSE(held.cycle.playing());
    EXPECT_EQ(held.renderer.sprite, nullptr);

    Cycling jumped(3, 10.0f, CycleMode::Loop);
    jumped.cycle.jumpTo(2);  // before its start: stays where it was put, not playing
    jumped.run(30);
    EXPECT_EQ(jumped.cycle.frame(), 2);
    EXPECT_FALSE(jumped.cycle.playing());
}
