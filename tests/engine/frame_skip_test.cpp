// The frame loops visit only components that override update or fixedUpdate; these
// cases check that no component that does is ever left out.

#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

struct Counts {
    int updates = 0;
    int fixed = 0;
};

class CountsUpdates : public Component {
public:
    explicit CountsUpdates(Counts& c) : counts(c) {}
    Counts& counts;
    void update() override { ++counts.updates; }
};
// Inherits the override from its base.
class Derived : public CountsUpdates {
public:
    using CountsUpdates::CountsUpdates;
};
class CountsFixed : public Component {
public:
    explicit CountsFixed(Counts& c) : counts(c) {}
    Counts& counts;
    void fixedUpdate() override { ++counts.fixed; }
};
class Plain : public Component {};

TEST(FrameSkip, EveryOverrideIsCalledWhereverItComesFrom) {
    World world;
    Counts direct, inherited, fixed, late, spawned;
    world.create("direct").addComponent<CountsUpdates>(direct);
    world.create("inherited").addComponent<Derived>(inherited);
    world.create("fixed").addComponent<CountsFixed>(fixed);
    // An object that starts with only a plain component and gains an updating one later.
    auto& later = world.create("later");
    later.addComponent<Plain>();
    steps(world, 3);
    later.addComponent<CountsUpdates>(late);
    // An object created from inside an update.
    bool made = false;
    struct Spawner : Component {
        std::function<void()> fn;
        void update() override { fn(); }
    };
    world.create("spawner").addComponent<Spawner>().fn = [&] {
        if (made) return;
        made = true;
        world.create("spawned").addComponent<CountsUpdates>(spawned);
    };
    steps(world, 6);

    EXPECT_EQ(direct.updates, 9);
    EXPECT_EQ(inherited.updates, 9);
    EXPECT_EQ(fixed.fixed, 7);      // 9 frames of 1/60 s hold 7 physics steps of 0.02 s
    EXPECT_EQ(late.updates, 6);     // added between frames: starts and updates in each of the six
    EXPECT_EQ(spawned.updates, 5);  // created in the first of them: from the second on
}

TEST(FrameSkip, AnimatorStillFollowsStateEntriesAndClipEnds) {
    // Transitions are checked when a state is entered and when its clip ends, not only on setBool.
    World world;
    Animator* animPtr = nullptr;
    auto shortClip = std::make_shared<AnimationClip>();
    shortClip->length = 0.05f;
    auto idle = std::make_shared<AnimationClip>();
    idle->length = 1.0f;
    idle->loop = true;
    world.instantiate(
        [&](World& w) -> GameObject& {
            auto& o = w.create("o");
            auto& anim = o.addComponent<Animator>();
            anim.states = {{"a", shortClip}, {"b", idle}, {"c", idle}};
            anim.defaultState = "a";
            anim.transitions = {{"a", "b", {}, true}, {"b", "c", {{"go", true}}, false}};
            anim.defaultParameters = {{"go", true}};
            animPtr = &anim;
            return o;
        },
        {0, 0});
    Animator& anim = *animPtr;
    EXPECT_EQ(anim.currentState(), "a");
    // a ends after 0.05 s and moves on to b (a looping clip) whose condition already holds: on to c.
    steps(world, 5);
    EXPECT_EQ(anim.currentState(), "c");
}

}  // namespace
