// Scenes: builders by name, loads that take effect at the next frame, persistent roots
// and the second copy of a persistent service that removes itself.

#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/single_instance.hpp"
#include "engine/ui/raycast.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

// A persistent service in the usual form: the first copy registers itself and survives
// loads; a later copy removes its own object in awake and finishes its awake.
class Service : public Component {
public:
    // One static serves the whole test program: each copy of the service meets it in awake, and it
    // outlives every test's world.
    static inline Ref<Service> Instance;
    Service(Log& log, std::string label) : log_(&log), label_(std::move(label)) {}
    int coins = 0;

    // For the first copy registerInstance returns true. For a later one it returns false, and the
    // extra line proves that awake carries on after the object was removed.
    void awake() override {
        write("awake");
        if (!registerInstance(*this, Instance)) write("removed itself");
    }
    void onEnable() override { write("onEnable"); }
    void start() override { write("start"); }
    void update() override { write("update"); }
    // Makes a trigger call to a copy that has removed itself visible in the log.
    void onTriggerEnter(GameObject&) override { write("trigger"); }
    void onDisable() override { write("onDisable"); }
    void onDestroy() override { write("onDestroy"); }

private:
    void write(const std::string& call) { log_->push_back(call + ":" + label_); }
    Log* log_;
    std::string label_;
};

// The constructor only registers builders; nothing is built until a test loads a scene and steps
// the world. The listener writes to the same log as the components, which fixes the notification's
// place among their calls.
struct ScenesFixture : ::testing::Test {
    Log log;
    World world{3};
    int menuBuilds = 0;

    ScenesFixture() {
        // The static keeps its value from test to test. Clearing it lets this test's first Svc
        // register instead of removing itself.
        Service::Instance.reset();
        world.registerScene("Menu", [this](World& w) {
            // The number tells one build's objects from the next: a second load of Menu makes Svc2
            // and Other2.
            std::string n = std::to_string(++menuBuilds);
            auto& svc = w.create("Svc");
            svc.addComponent<BoxCollider2D>();  // enabled before the service's awake runs
            svc.addComponent<Service>(log, "Svc" + n);
            auto& other = w.create("Other");
            other.addComponent<Probe>(log, "Other" + n);
            other.addComponent<BoxCollider2D>();  // overlaps the new Svc
        });
        world.registerScene("Game", [this](World& w) { w.create("Pitch").addComponent<Probe>(log, "Pitch"); });
        world.addSceneLoadedListener([this](const std::string& name) { log.push_back("loaded:" + name); });
    }
};

TEST_F(ScenesFixture, LoadBuildsAwakesNotifiesThenStartsBeforeTheFirstUpdate) {
    EXPECT_TRUE(world.hasScene("Menu"));
    EXPECT_FALSE(world.hasScene("Nope"));
    world.loadScene("Menu");
    EXPECT_EQ(world.activeScene(), "");
    EXPECT_EQ(world.pendingScene(), "Menu");
    EXPECT_TRUE(log.empty());

    steps(world, 1);
    EXPECT_EQ(world.activeScene(), "Menu");
    EXPECT_EQ(world.pendingScene(), "");
    // Each object gets awake and onEnable together, in creation order; then come the listeners,
    // the starts and the updates. Frame 1 lasts 1/60 s, less than a 0.02 s physics step, so the
    // overlapping Svc and Other log no trigger yet.
    EXPECT_EQ(log, (Log{"awake:Svc1", "onEnable:Svc1", "awake:Other1", "onEnable:Other1", "loaded:Menu", "start:Svc1",
                        "start:Other1", "update:Svc1", "update:Other1"}));
}

TEST_F(ScenesFixture, SceneContentAwakesAfterTheWholeSceneIsBuilt) {
    GameObject* found = nullptr;
    world.registerScene("Lookup", [&](World& w) {
        // The hook is set after addComponent has returned, which is early enough only because
        // awake waits for the builder to finish. That is also why First can find Last, which is
        // created after it.
        w.create("First").addComponent<Probe>(log, "First").atAwake = [&](Probe&) { found = w.findByName("Last"); };
        w.create("Last");
    });
    world.loadScene("Lookup");
    steps(world, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name(), "Last");
}

TEST_F(ScenesFixture, LoadRequestedInAHandlerTakesEffectAfterItReturns) {
    world.loadScene("Menu");
    steps(world, 1);
    auto* other = world.findByName("Other");
    ASSERT_NE(other, nullptr);
    // A Ref equals null once its object is destroyed, so it can still be asked after the scene
    // change, when the plain pointer must not be used.
    Ref<GameObject> otherRef(other);
    auto& probe = *other->getComponent<Probe>();
    bool checked = false;
    probe.atUpdate = [&](Probe& self) {
        world.loadScene("Game");
        // The handler carries on in the old scene.
        EXPECT_EQ(world.activeScene(), "Menu");
        EXPECT_FALSE(self.gameObject().isDestroyed());
        checked = true;
    };
    steps(world, 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(world.activeScene(), "Menu");
    EXPECT_TRUE(otherRef);  // not destroyed at the end of the requesting frame either

    // The probe is still alive here because the old scene stays until the next step; after that
    // step this reference is dead.
    probe.atUpdate = nullptr;
    steps(world, 1);
    EXPECT_EQ(world.activeScene(), "Game");
    EXPECT_TRUE(otherRef == nullptr);
    EXPECT_NE(world.findByName("Pitch"), nullptr);
}

TEST_F(ScenesFixture, LoadRequestedByAButtonHandlerWaitsForTheNextFrame) {
    world.registerScene("Buttons", [&](World& w) {
        auto& canvas = w.create("Canvas");
        canvas.addComponent<Canvas>();
        auto& button = w.create("Play", &canvas);
        button.size = {200, 80};
        button.addComponent<Image>();
        button.addComponent<Button>().onClick.push_back([&] {
            w.loadScene("Game");
            // Logged after the request, so it records which scene is active while the handler is
            // still running.
            log.push_back("clicked in " + w.activeScene());
        });
    });
    world.loadScene("Buttons");
    steps(world, 1);
    ASSERT_NE(engine::click(world, {0, 0}), nullptr);
    EXPECT_EQ(world.activeScene(), "Buttons");
    EXPECT_NE(world.findByName("Play"), nullptr);
    steps(world, 1);
    EXPECT_EQ(world.activeScene(), "Game");
    EXPECT_EQ(world.findByName("Play"), nullptr);
    EXPECT_EQ(only(log, "clicked"), (Log{"clicked in Buttons"}));
}

TEST_F(ScenesFixture, ASecondRequestInTheSameFrameReplacesTheFirst) {
    int gameBuilds = 0;
    world.registerScene("Game", [&](World&) { ++gameBuilds; });
    world.loadScene("Game");
    world.loadScene("Menu");
    // Two frames, so that a queue of requests would show itself: Game would be built in the first
    // and gameBuilds would be 1.
    steps(world, 2);
    EXPECT_EQ(world.activeScene(), "Menu");
    EXPECT_EQ(gameBuilds, 0);
    EXPECT_EQ(menuBuilds, 1);
}

TEST_F(ScenesFixture, UnknownSceneIsRefusedWithAnError) {
    LogCapture capture;
    world.loadScene("Menu");
    world.loadScene("Nope");
    // A refused name leaves the earlier request in place, so Menu still loads.
    EXPECT_EQ(world.pendingScene(), "Menu");
    EXPECT_EQ(capture.lines, (Log{"error: loadScene: no scene named Nope"}));
    steps(world, 1);
    EXPECT_EQ(world.activeScene(), "Menu");
}

TEST_F(ScenesFixture, PersistentRootsSurviveLoadsAndOthersGo) {
    auto& keeper = world.create("Keeper");
    auto& keptChild = world.create("KeptChild", &keeper);
    world.dontDestroyOnLoad(keptChild);  // marks its root
    auto& loose = world.create("Loose");
    Ref<GameObject> keeperRef(keeper), childRef(keptChild), looseRef(loose);
    EXPECT_TRUE(keeper.isPersistent());

    // Game is loaded twice so that the Pitch of the first load has to go as well; if it stayed,
    // the count below would be 4.
    world.loadScene("Game");
    steps(world, 1);
    world.loadScene("Game");
    steps(world, 1);
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(childRef);
    EXPECT_EQ(keeper.child(0), &keptChild);
    EXPECT_TRUE(looseRef == nullptr);
    EXPECT_EQ(world.findAllWithTag("Untagged").size(), 3u);  // Keeper, KeptChild, Pitch
}

TEST_F(ScenesFixture, SecondCopyOfAPersistentServiceRemovesItself) {
    world.loadScene("Menu");
    steps(world, 1);
    ASSERT_TRUE(Service::Instance);
    Service* original = Service::Instance.get();
    original->coins = 42;
    // At the origin Svc1 would overlap Other2 and log a trigger itself, which would blur the check
    // on the removed copy.
    original->gameObject().localPosition = {100, 0};  // away from the next scene's Other

    log.clear();
    world.loadScene("Menu");
    steps(world, 1);  // frame 2: it has a physics step, so triggers are tested
    // What is absent matters too: Svc2 gets no onEnable, start or update, and the surviving Svc1
    // gets no second awake or start.
    Log expected{
        "onDisable:Other1", "onDestroy:Other1",     // the old scene goes
        "awake:Svc2",       "removed itself:Svc2",  // the copy's awake runs to its end
        "awake:Other2",     "onEnable:Other2",     "loaded:Menu",
        "start:Other2",     "fixedUpdate:Other2",  // no trigger with the removed copy
        "update:Svc1",      "update:Other2",
        "onDestroy:Svc2",  // at the end of the frame
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Service::Instance.get(), original);
    EXPECT_EQ(original->coins, 42);
    int copies = 0;
    for (auto& o : world.objects()) copies += o->name() == "Svc";
    EXPECT_EQ(copies, 1);
}

TEST_F(ScenesFixture, ListenerAddedInAwakeHearsTheLoadThatCreatedIt) {
    // The game state subscribes in its awake and must hear the very first load too.
    std::vector<std::string> heard;
    world.registerScene("First", [&](World& w) {
        auto& state = w.create("State");
        state.addComponent<Probe>(log, "State").atAwake = [&](Probe& self) {
            w.dontDestroyOnLoad(self.gameObject());
            // Hearing the load in progress works because listeners are called after the new
            // scene's awakes.
            w.addSceneLoadedListener([&](const std::string& name) { heard.push_back(name); });
        };
    });
    world.loadScene("First");
    steps(world, 1);
    world.loadScene("Game");
    steps(world, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"First", "Game"}));
}

TEST_F(ScenesFixture, RemovedListenerIsNotCalled) {
    int calls = 0;
    int id = world.addSceneLoadedListener([&](const std::string&) { ++calls; });
    world.loadScene("Game");
    steps(world, 1);
    // The first load has already raised calls to 1, which proves the listener was working; the
    // second load must leave it there.
    world.removeSceneLoadedListener(id);
    world.loadScene("Game");
    steps(world, 1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
