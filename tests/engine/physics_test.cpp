// 2D trigger colliders: box and circle, one enter per new overlap, in the physics step.

#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

// The cases fill this with positional braces, so field order matters and trailing fields may be
// left out. Giving a scale means writing the offset first, hence the empty {} in {2, 2}, {}, {3,
// 1}.
struct Shape {
    bool circle;
    Vec2 position;
    Vec2 size;  // box size, or {radius, 0} for a circle
    Vec2 offset{};
    Vec2 scale{1, 1};
};

// The probe's label equals the object's name, so both sides of a line such as "trigger:A<B" read
// as body names. Frame lines start switched off; a test that wants them turns them on.
GameObject& makeBody(World& world, Log& log, const std::string& name, const Shape& s) {
    auto& o = world.create(name);
    o.localPosition = s.position;
    o.localScale = s.scale;
    o.addComponent<Probe>(log, name).logFrames = false;
    if (s.circle) {
        auto& c = o.addComponent<CircleCollider2D>();
        // Only size.x counts for a circle; size.y is ignored.
        c.radius = s.size.x;
        c.offset = s.offset;
    } else {
        auto& b = o.addComponent<BoxCollider2D>();
        b.size = s.size;
        b.offset = s.offset;
    }
    return o;
}

TEST(Physics, OverlapOfBoxesAndCircles) {
    struct Case {
        const char* name;
        Shape a, b;
        bool overlap;
    };
    // A box 2 wide reaches 1 from its centre, so centres 2 apart touch, which counts as overlap,
    // and 2.1 apart do not. Scaled by 3 it reaches 3 and meets a box whose left edge is at 2.5. In
    // the corner case the circle's centre is 0.6 from (1, 1) on each axis, about 0.85 away and
    // beyond its 0.8 radius, though its bounding square would overlap.
    const Case cases[] = {
        {"box box overlapping", {false, {0, 0}, {2, 2}}, {false, {1.5f, 0}, {2, 2}}, true},
        {"box box touching", {false, {0, 0}, {2, 2}}, {false, {2, 0}, {2, 2}}, true},
        {"box box apart", {false, {0, 0}, {2, 2}}, {false, {2.1f, 0}, {2, 2}}, false},
        {"box box apart on y only", {false, {0, 0}, {2, 2}}, {false, {0, 2.5f}, {2, 2}}, false},
        {"box scaled reaches", {false, {0, 0}, {2, 2}, {}, {3, 1}}, {false, {3.5f, 0}, {2, 2}}, true},
        {"box offset reaches", {false, {0, 0}, {2, 2}, {2, 0}}, {false, {3.9f, 0}, {2, 2}}, true},
        {"circle circle overlapping", {true, {0, 0}, {1, 0}}, {true, {1.9f, 0}, {1, 0}}, true},
        {"circle circle apart", {true, {0, 0}, {1, 0}}, {true, {2.1f, 0}, {1, 0}}, false},
        {"circle scaled reaches", {true, {0, 0}, {1, 0}, {}, {2, 2}}, {true, {2.9f, 0}, {1, 0}}, true},
        {"box circle side", {false, {0, 0}, {2, 2}}, {true, {1.9f, 0}, {1, 0}}, true},
        {"box circle near corner", {false, {0, 0}, {2, 2}}, {true, {1.6f, 1.6f}, {0.8f, 0}}, false},
        {"circle box corner inside", {true, {1.5f, 1.5f}, {0.8f, 0}}, {false, {0, 0}, {2, 2}}, true},
        {"circle inside box", {true, {0, 0}, {0.1f, 0}}, {false, {0, 0}, {2, 2}}, true},
    };
    for (const auto& k : cases) {
        World world;
        Log log;
        makeBody(world, log, "A", k.a);
        makeBody(world, log, "B", k.b);
        steps(world, 2);  // frame 2 runs the first physics step
        Log expected;
        // One overlap is told to both sides, the body created first hearing first.
        if (k.overlap) expected = {"trigger:A<B", "trigger:B<A"};
        EXPECT_EQ(only(log, "trigger"), expected) << k.name;
    }
}

TEST(Physics, EnterFiresOncePerNewOverlapInThePhysicsStep) {
    World world;
    Log log;
    auto& ball = makeBody(world, log, "Ball", {true, {-5, 0}, {0.5f, 0}});
    makeBody(world, log, "Stumps", {false, {0, 0}, {1, 2}});
    auto& ballProbe = *ball.getComponent<Probe>();
    ballProbe.logFrames = true;
    // The first physics step sees the ball's edge at -4.5 and the stumps' at -0.5, so the later
    // entry is a new overlap.
    steps(world, 2);

    ball.localPosition = {0, 0};
    log.clear();
    steps(world, 1);  // frame 3 has a physics step
    // Trigger calls fall between fixedUpdate and update of the same frame.
    EXPECT_EQ(log, (Log{"fixedUpdate:Ball", "trigger:Ball<Stumps", "trigger:Stumps<Ball", "update:Ball"}));

    ballProbe.logFrames = false;
    steps(world, 30);  // staying inside: no further enter
    EXPECT_EQ(only(log, "trigger").size(), 2u);

    // Three frames last 0.05 s and hold at least two 0.02 s steps. One of them must see the bodies
    // apart, or the return would count as staying inside.
    ball.localPosition = {-5, 0};
    steps(world, 3);
    ball.localPosition = {0.2f, 0};
    steps(world, 3);
    EXPECT_EQ(only(log, "trigger").size(), 4u);  // left and came back: a new overlap
}

TEST(Physics, FramesWithoutAPhysicsStepDetectNothingUntilTheNextStep) {
    World world;
    Log log;
    auto& ball = makeBody(world, log, "Ball", {true, {-5, 0}, {0.5f, 0}});
    makeBody(world, log, "Keeper", {false, {0, 0}, {1, 1}});
    // Six frames make 0.1 s, exactly five steps of 0.02 s. Frame 7 reaches only 0.117 s and gets
    // no step; frame 8 reaches 0.133 s and gets the sixth.
    steps(world, 6);  // frames 1..6; frame 7 is the next one with no physics step
    ball.localPosition = {0, 0};
    steps(world, 1);
    EXPECT_TRUE(only(log, "trigger").empty());
    steps(world, 1);
    EXPECT_EQ(only(log, "trigger").size(), 2u);

    // The ball leaves while steps still run, so a missing trigger afterwards is down to the frozen
    // time alone.
    ball.localPosition = {-5, 0};
    steps(world, 5);
    world.setTimeScale(0);  // no physics steps at all, so no detection
    ball.localPosition = {0, 0};
    steps(world, 30);
    EXPECT_EQ(only(log, "trigger").size(), 2u);
}

TEST(Physics, ChildColliderReportsToItsReceiver) {
    World world;
    Log log;
    auto& batsman = world.create("Batsman");
    batsman.addComponent<Probe>(log, "Batsman").logFrames = false;
    auto& bat = world.create("Bat", &batsman);
    bat.localPosition = {1, 0};
    // The bat has a probe of its own to show that it is passed over: with reportTo set, no
    // "trigger:Bat" line appears.
    bat.addComponent<Probe>(log, "Bat").logFrames = false;
    bat.addComponent<BoxCollider2D>().reportTo = batsman.ref();
    // A second collider on the same receiver never triggers against the bat.
    batsman.addComponent<BoxCollider2D>().size = {3, 3};
    makeBody(world, log, "Ball", {true, {1.2f, 0}, {0.2f, 0}});
    steps(world, 2);
    // The ball overlaps both the bat and the batsman's own box: the receiver hears of
    // each collider; the other side is named by the collider's own object.
    EXPECT_EQ(only(log, "trigger"),
              (Log{"trigger:Batsman<Ball", "trigger:Ball<Bat", "trigger:Batsman<Ball", "trigger:Ball<Batsman"}));
}

TEST(Physics, DisabledInactiveAndDestroyedCollidersDoNotTrigger) {
    enum class Off { DisableCollider, DeactivateObject, DestroyObject, DestroyedByPartner };
    // A and B share one spot, so without the change every case would log both trigger lines.
    for (Off how : {Off::DisableCollider, Off::DeactivateObject, Off::DestroyObject, Off::DestroyedByPartner}) {
        World world;
        Log log;
        auto& a = makeBody(world, log, "A", {false, {0, 0}, {1, 1}});
        auto& b = makeBody(world, log, "B", {false, {0, 0}, {1, 1}});
        switch (how) {
            case Off::DisableCollider: b.getComponent<Collider2D>()->setEnabled(false); break;
            case Off::DeactivateObject: b.setActive(false); break;
            case Off::DestroyObject: world.destroy(b); break;
            case Off::DestroyedByPartner:
                // A hears first and removes B: from that call on B gets no trigger call.
                a.getComponent<Probe>()->atTrigger = [&](Probe&, GameObject& other) { world.destroy(other); };
                break;
        }
        steps(world, 2);
        Log expected;
        // B is still live when the overlap is found, so A is told; B's half of the pair is dropped
        // because B was destroyed in between.
        if (how == Off::DestroyedByPartner) expected = {"trigger:A<B"};
        EXPECT_EQ(only(log, "trigger"), expected) << static_cast<int>(how);
    }
}

TEST(Physics, ReenabledColliderEntersAgain) {
    World world;
    Log log;
    makeBody(world, log, "A", {false, {0, 0}, {1, 1}});
    auto& b = makeBody(world, log, "B", {false, {0, 0}, {1, 1}});
    steps(world, 2);
    auto* collider = b.getComponent<Collider2D>();
    // Nothing moves in this test. The steps run while the collider is off end the overlap, so
    // switching it on again makes a new one, with two more lines.
    collider->setEnabled(false);
    steps(world, 3);
    collider->setEnabled(true);
    steps(world, 3);
    EXPECT_EQ(only(log, "trigger").size(), 4u);
}

}  // namespace
