// The object tree, lookups, weak references and end-of-frame destruction.

#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "engine/ref.hpp"
#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

class Marker : public Component {};
class SpecialMarker : public Marker {};

// Root
//   A        (tag "Ball")
//     C
//   B
//   A        (a second child of the same name)
//     D
struct TreeFixture : ::testing::Test {
    World world{7};
    GameObject& root = world.create("Root");
    GameObject& a = world.create("A", &root);
    GameObject& c = world.create("C", &a);
    GameObject& b = world.create("B", &root);
    GameObject& a2 = world.create("A", &root);
    GameObject& d = world.create("D", &a2);
};

TEST_F(TreeFixture, FindWalksDirectChildrenByPath) {
    struct Case {
        const char* path;
        GameObject* expected;
    };
    const Case cases[] = {
        {"A", &a},  // the first of two children of that name
        {"B", &b},         {"A/C", &c},
        {"A/D", nullptr},  // D hangs under the second A, a path follows the first
        {"C", nullptr},    // grandchildren are not direct children
        {"Root", nullptr}, {"A/C/X", nullptr},
        {"X", nullptr},
    };
    for (const auto& k : cases) EXPECT_EQ(root.find(k.path), k.expected) << k.path;
}

TEST_F(TreeFixture, ChildrenByIndexKeepCreationOrder) {
    ASSERT_EQ(root.childCount(), 3u);
    EXPECT_EQ(root.child(0), &a);
    EXPECT_EQ(root.child(1), &b);
    EXPECT_EQ(root.child(2), &a2);
    EXPECT_EQ(root.child(3), nullptr);
    EXPECT_EQ(c.parent(), &a);
    EXPECT_EQ(&c.root(), &root);
    EXPECT_EQ(c.path(), "Root/A/C");

    // Re-parenting moves the object to the end of its new parent's children.
    c.setParent(&b);
    EXPECT_EQ(a.childCount(), 0u);
    EXPECT_EQ(b.child(0), &c);
    EXPECT_EQ(root.find("B/C"), &c);
}

TEST_F(TreeFixture, TagLookupsGoInCreationOrderAndSkipInactiveAndDestroyed) {
    a.tag = "Ball";
    c.tag = "Ball";
    d.tag = "Ball";
    EXPECT_EQ(world.findWithTag("Ball"), &a);
    EXPECT_EQ(world.findAllWithTag("Ball"), (std::vector<GameObject*>{&a, &c, &d}));

    a.setActive(false);  // hides C too
    EXPECT_EQ(world.findWithTag("Ball"), &d);

    a.setActive(true);
    world.destroy(a);  // skipped from the destroy call on, not only at the end of the frame
    EXPECT_EQ(world.findWithTag("Ball"), &d);
    EXPECT_EQ(world.findWithTag("NoSuchTag"), nullptr);
}

TEST(Objects, FindObjectOfTypeReturnsTheFirstCreatedActiveOne) {
    World world;
    auto& first = world.create("First");
    auto& second = world.create("Second");
    auto& third = world.create("Third");
    auto& m3 = third.addComponent<SpecialMarker>();  // created first, on the last object
    auto& m1 = first.addComponent<Marker>();
    auto& m2 = second.addComponent<SpecialMarker>();

    // Object creation order decides, and a derived type counts as its base.
    EXPECT_EQ(world.findObjectOfType<Marker>(), &m1);
    EXPECT_EQ(world.findObjectOfType<SpecialMarker>(), &m2);
    EXPECT_EQ(world.findObjectsOfType<Marker>(), (std::vector<Marker*>{&m1, &m2, &m3}));

    first.setActive(false);
    EXPECT_EQ(world.findObjectOfType<Marker>(), &m2);
    world.destroy(second);
    EXPECT_EQ(world.findObjectOfType<Marker>(), &m3);
    world.step(kFrame);
    EXPECT_EQ(world.findObjectsOfType<Marker>(), (std::vector<Marker*>{&m3}));
    EXPECT_EQ(world.findObjectOfType<Probe>(), nullptr);
}

TEST(Objects, RefsReadNullOnceTheTargetIsGone) {
    World world;
    auto& parent = world.create("Parent");
    auto& child = world.create("Child", &parent);
    auto& marker = child.addComponent<Marker>();
    Ref<GameObject> parentRef = parent.ref();
    Ref<GameObject> childRef(child);
    Ref<Marker> markerRef(marker);
    Ref<Component> asBase = markerRef;
    Ref<GameObject> empty;

    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty == nullptr);
    EXPECT_EQ(childRef.get(), &child);
    EXPECT_EQ(asBase.get(), &marker);

    world.destroy(parent);
    // Still there until the end of the frame: the frame's steps may still read it.
    EXPECT_EQ(childRef.get(), &child);
    EXPECT_TRUE(child.isDestroyed());

    world.step(kFrame);
    EXPECT_TRUE(parentRef == nullptr);
    EXPECT_TRUE(childRef == nullptr);
    EXPECT_TRUE(markerRef == nullptr);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(world.objects().empty());
}

// A callback bound through a Ref reaches its target while it lives and does nothing once
// it is gone; setActive through an empty or stale Ref is a no-op.
TEST(Objects, CallbacksAndSetActiveThroughARefStopWithTheTarget) {
    struct Counter : Component {
        std::string heard;
        void hear(const std::string& word) { heard += word; }
    };
    World world;
    auto& holder = world.create("Holder");
    auto& counter = holder.addComponent<Counter>();
    auto& panel = world.create("Panel");
    auto onWord = callIfAlive(counter, &Counter::hear);
    std::function<void(const std::string&)> stored = onWord;  // fits the usual callback slots
    Ref<GameObject> panelRef(panel), empty;

    stored("a");
    onWord("b");
    EXPECT_EQ(counter.heard, "ab");
    setActive(panelRef, false);
    EXPECT_FALSE(panel.activeSelf());
    setActive(empty, true);

    world.destroy(holder);
    world.destroy(panel);
    world.step(kFrame);
    stored("c");  // under ASan a call into the freed component would stop here
    setActive(panelRef, true);
    EXPECT_TRUE(world.objects().empty());
}

TEST(Objects, DestroyingChildrenInALoopVisitsThemAll) {
    World world;
    Log log;
    auto& panel = world.create("Panel");
    for (const char* name : {"Row1", "Row2", "Row3", "Row4"})
        world.create(name, &panel).addComponent<Probe>(log, name).logFrames = false;

    auto& cleaner = world.create("Cleaner").addComponent<Probe>(log, "Cleaner");
    cleaner.logFrames = false;
    int visited = 0;
    cleaner.atUpdate = [&](Probe&) {
        if (cleaner.updates != 1) return;
        for (std::size_t i = 0; i < panel.childCount(); ++i) {
            world.destroy(panel.child(i));
            ++visited;
        }
        log.push_back("loop done");
    };
    log.clear();
    steps(world, 1);

    EXPECT_EQ(visited, 4);
    EXPECT_EQ(panel.childCount(), 0u);
    EXPECT_EQ(only(log, "loop done").size(), 1u);
    // Rows created before the cleaner update before it; each one ends at the end of the frame.
    Log expected{"start:Row1",     "start:Row2",     "start:Row3",     "start:Row4",     "start:Cleaner",
                 "loop done",      "onDisable:Row1", "onDestroy:Row1", "onDisable:Row2", "onDestroy:Row2",
                 "onDisable:Row3", "onDestroy:Row3", "onDisable:Row4", "onDestroy:Row4"};
    EXPECT_EQ(log, expected);
}

TEST(Objects, AnObjectDestroyedEarlierInTheFrameGetsNoLaterCalls) {
    World world;
    Log log;
    auto& killer = world.create("Killer").addComponent<Probe>(log, "Killer");
    auto& victim = world.create("Victim").addComponent<Probe>(log, "Victim");
    steps(world, 1);
    log.clear();
    killer.atUpdate = [&](Probe&) { world.destroy(victim.gameObject()); };
    steps(world, 1);
    // Frame 2 has a physics step, so both fixed updates run before the destroy call.
    EXPECT_EQ(log, (Log{"fixedUpdate:Killer", "fixedUpdate:Victim", "update:Killer", "onDisable:Victim",
                        "onDestroy:Victim"}));
}

TEST(Objects, ChildAddedUnderAnObjectAlreadyDestroyedGoesWithIt) {
    World world;
    Log log;
    auto& parent = world.create("Parent");
    world.destroy(parent);
    // Created after the destroy call, under the doomed parent: it must not outlive it
    // with a dangling parent.
    auto& late = world.create("Late", &parent);
    late.addComponent<Probe>(log, "Late").logFrames = false;
    Ref<GameObject> lateRef(late);
    auto& moved = world.create("Moved");
    moved.setParent(&parent);
    Ref<GameObject> movedRef(moved);

    world.step(kFrame);
    EXPECT_TRUE(lateRef == nullptr);
    EXPECT_TRUE(movedRef == nullptr);
    EXPECT_TRUE(world.objects().empty());
    EXPECT_EQ(only(log, "onDestroy"), (Log{"onDestroy:Late"}));
}

TEST(Objects, ParentDestroyedFromItsLastChildsOnDestroyKeepsNoFreedChild) {
    World world;
    Log log;
    auto& panel = world.create("Panel");
    auto& panelProbe = panel.addComponent<Probe>(log, "Panel");
    panelProbe.atDestroy = [&](Probe& self) {
        log.push_back("children left " + std::to_string(self.gameObject().childCount()));
        for (auto* c : self.gameObject().children()) log.push_back("child " + c->name());
    };
    auto& row = world.create("Row", &panel);
    row.addComponent<Probe>(log, "Row").atDestroy = [&](Probe&) { world.destroy(panel); };
    steps(world, 1);
    log.clear();
    world.destroy(row);
    steps(world, 1);
    EXPECT_EQ(only(log, "on"), (Log{"onDisable:Row", "onDestroy:Row", "onDisable:Panel", "onDestroy:Panel"}));
    EXPECT_EQ(only(log, "child"), (Log{"children left 0"}));
    EXPECT_TRUE(world.objects().empty());
}

TEST(Objects, InactiveObjectsAwakeWhenFirstActivated) {
    World world;
    Log log;
    auto& holder = world.create("Holder");
    holder.setActive(false);
    auto& child = world.create("Child", &holder);
    child.addComponent<Probe>(log, "Child").logFrames = false;
    steps(world, 2);
    EXPECT_TRUE(log.empty());

    holder.setActive(true);
    EXPECT_EQ(log, (Log{"awake:Child", "onEnable:Child"}));
    steps(world, 1);
    EXPECT_EQ(log.back(), "start:Child");
}

}  // namespace
