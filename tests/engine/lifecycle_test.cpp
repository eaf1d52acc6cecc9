// The per-component lifecycle: awake, onEnable, start, update, fixedUpdate,
// onTriggerEnter, onDisable, onDestroy, and the start order.

#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

// Both boxes sit at the same place, so the overlap exists before the first physics step but is
// reported in that step, in frame 2. It still holds in frame 3, where no second trigger entry
// appears.
TEST(Lifecycle, OneComponentSeesEveryCallInOrder) {
    World world;
    Log log;
    auto& a = world.create("A");
    auto& probe = a.addComponent<Probe>(log, "A");
    a.addComponent<BoxCollider2D>();
    world.create("B").addComponent<BoxCollider2D>();  // overlaps A from the start

    EXPECT_EQ(log, (Log{"awake:A", "onEnable:A"}));  // created outside a build: at once
    steps(world, 1);                                 // 1/60 s: no physics step yet
    steps(world, 1);                                 // the first physics step: fixedUpdate, then the new overlap
    // The object is destroyed from inside its own component's update. The destruction waits until
    // that update is over, so onDisable and onDestroy close frame 3.
    probe.atUpdate = [&](Probe&) { world.destroy(a); };
    steps(world, 1);
    Log expected{"awake:A",       "onEnable:A",  "start:A",     "update:A",      // frame 1
                 "fixedUpdate:A", "trigger:A<B", "update:A",                     // frame 2
                 "fixedUpdate:A", "update:A",    "onDisable:A", "onDestroy:A"};  // frame 3
    EXPECT_EQ(log, expected);
}

// Lower start orders go first and ties keep creation order. In the mixed case D (-5) leads, B and
// F (both -1) follow as created, then A and C (0), and E (3) comes last.
TEST(Lifecycle, StartsRunByStartOrderThenCreationOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> components;  // label, start order, in creation order
        Log starts;
    };
    const Case cases[] = {
        {"creation order", {{"A", 0}, {"B", 0}, {"C", 0}}, {"start:A", "start:B", "start:C"}},
        {"earlier order first", {{"Bowler", 0}, {"Director", -1}}, {"start:Director", "start:Bowler"}},
        {"mixed",
         {{"A", 0}, {"B", -1}, {"C", 0}, {"D", -5}, {"E", 3}, {"F", -1}},
         {"start:D", "start:B", "start:F", "start:A", "start:C", "start:E"}},
    };
    for (const auto& k : cases) {
        World world;
        Log log;
        for (auto& [label, order] : k.components)
            world.create(label).addComponent<Probe>(log, label, order).logFrames = false;
        steps(world, 1);
        EXPECT_EQ(only(log, "start"), k.starts) << k.name;
    }
}

// Director is added second but starts first because of its -10. Bowling and Other tie at 0 on
// different objects, so creation order decides between them.
TEST(Lifecycle, StartOrderHoldsAcrossComponentsOfOneObjectAndInsideAScene) {
    World world;
    Log log;
    world.registerScene("Game", [&](World& w) {
        auto& o = w.create("Game");
        o.addComponent<Probe>(log, "Bowling").logFrames = false;
        o.addComponent<Probe>(log, "Director", -10).logFrames = false;
        w.create("Other").addComponent<Probe>(log, "Other").logFrames = false;
    });
    world.loadScene("Game");
    steps(world, 1);
    EXPECT_EQ(only(log, "start"), (Log{"start:Director", "start:Bowling", "start:Other"}));
}

// awake and onEnable run at once inside the spawning update, while start waits for the next frame
// and comes before that frame's fixedUpdate calls, those of older components included.
TEST(Lifecycle, ComponentAddedDuringUpdateStartsAndUpdatesNextFrame) {
    World world;
    Log log;
    auto& spawner = world.create("Spawner").addComponent<Probe>(log, "Spawner");
    spawner.atUpdate = [&](Probe& self) {
        // updates already counts the current call when the hook runs, so the value 1 means the
        // first frame and just one object is spawned.
        if (self.updates == 1) world.create("Spawned").addComponent<Probe>(log, "Spawned");
    };
    steps(world, 1);
    EXPECT_EQ(log, (Log{"awake:Spawner", "onEnable:Spawner", "start:Spawner", "update:Spawner", "awake:Spawned",
                        "onEnable:Spawned"}));
    log.clear();
    steps(world, 1);
    EXPECT_EQ(log,
              (Log{"start:Spawned", "fixedUpdate:Spawner", "fixedUpdate:Spawned", "update:Spawner", "update:Spawned"}));
}

// The enable and disable calls come straight from setEnabled and setActive, not from the next
// frame. That is why enabling and then deactivating between two steps logs both onEnable and
// onDisable, although no update runs in between.
TEST(Lifecycle, DisablingAndDeactivatingPairEnableWithDisableAndStartOnlyOnce) {
    World world;
    Log log;
    auto& o = world.create("O");
    auto& probe = o.addComponent<Probe>(log, "O");
    probe.logFrames = false;
    steps(world, 1);

    probe.setEnabled(false);
    steps(world, 1);
    EXPECT_EQ(probe.updates, 1);  // a disabled component gets no update
    probe.setEnabled(true);
    o.setActive(false);
    o.setActive(false);  // no change, no call
    steps(world, 1);
    EXPECT_EQ(probe.updates, 1);
    o.setActive(true);
    steps(world, 1);
    EXPECT_EQ(probe.updates, 2);
    EXPECT_EQ(log, (Log{"awake:O", "onEnable:O", "start:O", "onDisable:O", "onEnable:O", "onDisable:O", "onEnable:O"}));
}

// awake and onEnable have already run when the component is disabled, so enabling it again repeats
// onEnable but not awake. The pending start runs in the first frame that finds it enabled.
TEST(Lifecycle, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
    World world;
    Log log;
    auto& probe = world.create("O").addComponent<Probe>(log, "O");
    probe.logFrames = false;
    probe.setEnabled(false);
    steps(world, 3);
    EXPECT_EQ(only(log, "start").size(), 0u);
    probe.setEnabled(true);
    steps(world, 1);
    EXPECT_EQ(log, (Log{"awake:O", "onEnable:O", "onDisable:O", "onEnable:O", "start:O"}));
}

// awake is held back until the builder returns. If it ran inside addComponent, as it does outside
// a build, find("Bat") would return null, because Bat is created afterwards.
TEST(Lifecycle, TemplateAwakesAfterTheWholeTreeIsBuilt) {
    World world;
    Log log;
    GameObject* seen = nullptr;
    Template batsman = [&](World& w) -> GameObject& {
        auto& root = w.create("Batsman");
        root.addComponent<Probe>(log, "Batsman").atAwake = [&](Probe& self) {
            seen = self.gameObject().find("Bat");  // created after this component was added
        };
        w.create("Bat", &root).addComponent<Probe>(log, "Bat");
        return root;
    };
    auto& parent = world.create("Field");
    parent.localPosition = {1, 0};
    GameObject& made = world.instantiate(batsman, {3, 2}, &parent);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->name(), "Bat");
    EXPECT_EQ(made.parent(), &parent);
    EXPECT_EQ(made.position(), Vec2(3, 2));
    // The position given to instantiate is a world position: (3, 2) under a parent at (1, 0)
    // leaves (2, 2) as the local one.
    EXPECT_EQ(made.localPosition, Vec2(2, 2));
    EXPECT_EQ(log, (Log{"awake:Batsman", "onEnable:Batsman", "awake:Bat", "onEnable:Bat"}));
}

// Components awake in the order they were added during the build, not by the age of their objects:
// Title comes before Handler, although Services is older than the Title object.
TEST(Lifecycle, ComponentAddedDuringABuildToAnOlderObjectAwakesWithTheBuild) {
    World world;
    Log log;
    auto& services = world.create("Services");  // a persistent root from an earlier scene
    // Both builders below hold services by reference, so the object must survive loadScene.
    world.dontDestroyOnLoad(services);
    world.registerScene("Menu", [&](World& w) {
        w.create("Title").addComponent<Probe>(log, "Title").logFrames = false;
        services.addComponent<Probe>(log, "Handler").logFrames = false;
    });
    world.loadScene("Menu");
    steps(world, 1);
    EXPECT_EQ(log, (Log{"awake:Title", "onEnable:Title", "awake:Handler", "onEnable:Handler", "start:Title",
                        "start:Handler"}));

    log.clear();
    // The component goes onto services and not onto the returned Marker, yet it still has to awake
    // with this build. Title and Handler have already started and must not appear again.
    Template marker = [&](World& w) -> GameObject& {
        services.addComponent<Probe>(log, "FromTemplate").logFrames = false;
        return w.create("Marker");
    };
    world.instantiate(marker, {0, 0});
    steps(world, 1);
    EXPECT_EQ(log, (Log{"awake:FromTemplate", "onEnable:FromTemplate", "start:FromTemplate"}));
}

}  // namespace
